#include "ui/Form.h"

#include "ui/Application.h"
#include "ui/Busy.h"

namespace vel::ui {

Form::Form(std::string name, const FormFrame& frame)
    : Panel(TopLevel{}, std::move(name), Box{0, 0, frame.width, frame.height}, Look{}) {
    text_ = frame.caption;
    // Single fixed border, the system menu and the close box only.
    const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
    window_ = CreateWindowExW(WS_EX_CONTROLPARENT, WindowClass(), frame.caption.c_str(), style, 0, 0, box_.width,
                              box_.height, Application::Current().Handle(), nullptr,
                              GetModuleHandleW(nullptr), static_cast<WinControl*>(this));
    HINSTANCE instance = GetModuleHandleW(nullptr);
    if (frame.icon) {
        auto icon = [&](int size) {
            return reinterpret_cast<LPARAM>(
                LoadImageW(instance, MAKEINTRESOURCEW(frame.icon), IMAGE_ICON, size, size, LR_SHARED));
        };
        SendMessageW(window_, WM_SETICON, ICON_SMALL, icon(16));
        SendMessageW(window_, WM_SETICON, ICON_BIG, icon(32));
    }
    SendMessageW(window_, WM_SETFONT, reinterpret_cast<WPARAM>(GetFont(FontKind::Window)), FALSE);
    Application::Current().FormCreated(window_);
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
    box_.width = width;
    box_.height = height;
    SetWindowPos(window_, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

Box Form::ClientBox() const {
    RECT client;
    GetClientRect(window_, &client);
    return {0, 0, client.right, client.bottom};
}

void Form::ShowForm() {
    if (onShow) Application::Current().Guard(onShow);
    if (closed_) return;
    // Centred on the area that spans all monitors, halved toward zero, never negative.
    RECT outer;
    GetWindowRect(window_, &outer);
    const int width = outer.right - outer.left;
    const int height = outer.bottom - outer.top;
    const int left = std::max(0, (GetSystemMetrics(SM_CXVIRTUALSCREEN) - width) / 2);
    const int top = std::max(0, (GetSystemMetrics(SM_CYVIRTUALSCREEN) - height) / 2);
    SetWindowPos(window_, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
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
        } else if (WinControl* had = FromHandle(focusWhenInactive_); had && IsChild(window_, focusWhenInactive_) &&
                                                                      !IsIconic(window_)) {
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
    if (message == WM_NCDESTROY) {
        // The last message of the form's window; every child window went before it.
        const LRESULT result = Panel::HandleMessage(message, wParam, lParam);
        ForgetHandles();
        return result;
    }
    return Panel::HandleMessage(message, wParam, lParam);
}

}  // namespace vel::ui
