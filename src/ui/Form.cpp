#include "ui/Form.h"

#include <map>
#include <string>
#include <vector>

#include "ui/Application.h"
#include "ui/Busy.h"
#include "ui/Dpi.h"

namespace vel::ui {
namespace {

// Single fixed border, the system menu and the close box only.
constexpr DWORD kFormStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
constexpr DWORD kFormExStyle = WS_EX_CONTROLPARENT;

int FrameWidth(const RECT& frame) { return frame.right - frame.left; }
int FrameHeight(const RECT& frame) { return frame.bottom - frame.top; }

}  // namespace

Form::Form(std::string name, const FormFrame& frame)
    : Panel(TopLevel{}, std::move(name), Box{0, 0, frame.width, frame.height}, Look{}) {
    text_ = frame.caption;
    icon_ = frame.icon;
    window_ = CreateWindowExW(kFormExStyle, FormClass(icon_), frame.caption.c_str(), kFormStyle, 0, 0, box_.width,
                              box_.height, Application::Current().Handle(), nullptr, GetModuleHandleW(nullptr),
                              static_cast<WinControl*>(this));
    // Everything made on the form from now on takes its scale.
    dpi_ = WindowDpi(window_);
    if (dpi_ != kDesignDpi) {
        SetOuterSize(frame.width, frame.height);
        SetScaledIcons();  // at the design scale the class's icons are the ones shown
    }
    SetScaledFont();
    Application::Current().FormCreated(window_);
}

HICON Form::Icon(int icon, int size, int dpi) {
    const int pixels = ScaleEdge(size, dpi);
    return static_cast<HICON>(
        LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(icon), IMAGE_ICON, pixels, pixels, LR_SHARED));
}

const wchar_t* Form::FormClass(int icon) {
    // A window made with its icons hands them to the system's window manager once; each one
    // set afterwards is handed over again, with the other, which costs the start its time.
    static std::map<int, std::wstring> classes;
    auto [entry, added] = classes.try_emplace(icon, L"VelSetupForm" + std::to_wstring(icon));
    if (added) {
        RegisterWindowClass(entry->second.c_str(), icon ? Icon(icon, 32, kDesignDpi) : nullptr,
                            icon ? Icon(icon, 16, kDesignDpi) : nullptr);
    }
    return entry->second.c_str();
}

void Form::SetScaledIcons() {
    if (!icon_) return;
    SendMessageW(window_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(Icon(icon_, 16, dpi_)));
    SendMessageW(window_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(Icon(icon_, 32, dpi_)));
}

void Form::SetScaledFont() {
    SendMessageW(window_, WM_SETFONT, reinterpret_cast<WPARAM>(GetFont(FontKind::Window, dpi_)), FALSE);
}

Box Form::OuterBoxAt(int width, int height, int dpi) {
    if (dpi == kDesignDpi) return {0, 0, width, height};
    // The client area is what the layout scales; the frame is the system's at that scale.
    const RECT designFrame = FrameAt(kFormStyle, kFormExStyle, kDesignDpi);
    const RECT frame = FrameAt(kFormStyle, kFormExStyle, dpi);
    return {0, 0, ScaleEdge(width - FrameWidth(designFrame), dpi) + FrameWidth(frame),
            ScaleEdge(height - FrameHeight(designFrame), dpi) + FrameHeight(frame)};
}

void Form::Rescale(int dpi) {
    // What filled the client area (the pages) fills it still, whatever the frame comes to.
    const Box oldClient = ClientBox();
    std::vector<Control*> filling;
    for (const auto& child : Children()) {
        if (child->Bounds() == oldClient) filling.push_back(child.get());
    }
    dpi_ = dpi;
    box_ = OuterBoxAt(design_.width, design_.height, dpi);
    SetScaledIcons();
    SetScaledFont();
    for (const auto& child : Children()) child->Rescale(dpi);
    SetWindowPos(window_, nullptr, 0, 0, box_.width, box_.height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    for (Control* child : filling) child->SetBounds(ClientBox());
}

Form::~Form() {
    if (window_) {
        SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
        Application::FormDestroyed(window_);
        DestroyWindow(window_);
        ForgetHandles();
    }
}

void Form::ForgetHandles() {
    for (const auto& [name, control] : byName_) {
        if (auto* windowed = dynamic_cast<WinControl*>(control)) windowed->ForgetHandle();
    }
    ForgetHandle();
}

void Form::SetOuterSize(int width, int height) {
    design_.width = width;
    design_.height = height;
    const Box outer = OuterBoxAt(width, height, dpi_);
    box_.width = outer.width;
    box_.height = outer.height;
    // A window already of that size is left alone: moving a top-level window costs the start.
    RECT now;
    GetWindowRect(window_, &now);
    if (FrameWidth(now) == box_.width && FrameHeight(now) == box_.height) return;
    SetWindowPos(window_, nullptr, 0, 0, box_.width, box_.height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

Box Form::ClientBox() const {
    RECT client;
    GetClientRect(window_, &client);
    return {0, 0, client.right, client.bottom};
}

void Form::ShowForm() {
    if (onShow) Application::Current().Guard(onShow);
    if (closed_) return;
    // Centred on the area that spans all monitors.
    RECT outer;
    GetWindowRect(window_, &outer);
    const Box area{GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN),
                   GetSystemMetrics(SM_CXVIRTUALSCREEN), GetSystemMetrics(SM_CYVIRTUALSCREEN)};
    const Box at = CentredOn(area, outer.right - outer.left, outer.bottom - outer.top);
    SetWindowPos(window_, nullptr, at.left, at.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    ShowWindow(window_, SW_SHOW);
    // The keyboard starts on the first control in keyboard order, as in a dialog.
    if (HWND first = GetNextDlgTabItem(window_, nullptr, FALSE)) SetFocus(first);
    UpdateWindow(window_);
}

void Form::Close() {
    if (closed_) return;
    DestroyWindow(window_);
}

LRESULT Form::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    // A handler at work (a download) is never pulled out from under itself.
    if (message == WM_CLOSE && BusyScope::Active()) return 0;
    if (message == WM_ACTIVATE) {
        if (LOWORD(wParam) == WA_INACTIVE) {
            const HWND focus = GetFocus();
            focusWhenInactive_ = focus && IsChild(window_, focus) ? focus : nullptr;
        } else if (WinControl* had = FromHandle(focusWhenInactive_);
                   had && IsChild(window_, focusWhenInactive_) && !IsIconic(window_)) {
            had->FocusHereOrNext();
            return 0;
        }
    }
    if (message == WM_DESTROY) {
        closed_ = true;
        Application::FormDestroyed(window_);
        Application::Current().MainWindowClosed();
        return 0;
    }
    if (message == kDpiChangedMessage) {
        // Moved onto a monitor of another scale: laid out again, at the place the system suggests
        // (its size is the rule's, which the system's suggestion may round otherwise).
        Rescale(LOWORD(wParam));
        const RECT& suggested = *reinterpret_cast<const RECT*>(lParam);
        SetWindowPos(window_, nullptr, suggested.left, suggested.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        InvalidateRect(window_, nullptr, TRUE);
        return 0;
    }
    if (message == WM_NCDESTROY) {
        // The last message of the form's window; every child window went before it.
        const LRESULT result = Panel::HandleMessage(message, wParam, lParam);
        ForgetHandles();
        return result;
    }
    return Panel::HandleMessage(message, wParam, lParam);
}

}  // namespace vel::ui
