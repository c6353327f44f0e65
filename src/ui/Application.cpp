#include "ui/Application.h"

#include <commctrl.h>

#include <stdexcept>

#include "system/WideText.h"
#include "ui/ErrorText.h"

namespace vel::ui {
namespace {

constexpr wchar_t kWindowClass[] = L"VelSetupApplication";

// The application window stands for the program on the taskbar; what the user does to that
// entry goes to the window the user works in.
LRESULT CALLBACK ApplicationProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_ACTIVATE:
        if (LOWORD(wParam) != WA_INACTIVE) {
            HWND popup = GetLastActivePopup(window);
            if (popup && popup != window) SetActiveWindow(popup);
            return 0;
        }
        break;
    case WM_CLOSE: {
        HWND popup = GetLastActivePopup(window);
        if (popup && popup != window) PostMessageW(popup, WM_SYSCOMMAND, SC_CLOSE, 0);
        return 0;  // the application window itself goes with the program
    }
    default: break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

Application::Application(int icon, std::unique_ptr<Dialogs> dialogs) : dialogs_(std::move(dialogs)) {
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_STANDARD_CLASSES | ICC_PROGRESS_CLASS};
    InitCommonControlsEx(&controls);

    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = ApplicationProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = kWindowClass;
    if (icon) {
        // Both sizes from the resource, shared with the form's class: loaded once.
        windowClass.hIcon = static_cast<HICON>(
            LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(icon), IMAGE_ICON, 32, 32, LR_SHARED));
        windowClass.hIconSm = static_cast<HICON>(
            LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(icon), IMAGE_ICON, 16, 16, LR_SHARED));
    }
    RegisterClassExW(&windowClass);
    // Shown without a size once the event loop runs: it carries the title on the taskbar and
    // owns the wizard window, which therefore has no taskbar entry of its own.
    window_ = CreateWindowExW(0, kWindowClass, L"", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, 0, 0, 0, 0,
                              nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    current_ = this;
}

Application::~Application() {
    if (window_) DestroyWindow(window_);
    if (current_ == this) current_ = nullptr;
}

Application& Application::Current() {
    if (!current_) throw std::logic_error("no application object");
    return *current_;
}

void Application::SetTitle(const std::wstring& title) {
    title_ = title;
    SetWindowTextW(window_, title_.c_str());
}

void Application::FormCreated(HWND window) {
    if (!mainWindow_) mainWindow_ = window;
}

void Application::FormDestroyed(HWND window) noexcept {
    if (current_ && current_->mainWindow_ == window) current_->mainWindow_ = nullptr;
}

void Application::Run() {
    running_ = true;
    ShowWindow(window_, SW_SHOWNOACTIVATE);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        HWND root = GetAncestor(message.hwnd, GA_ROOT);
        if (root && IsDialogMessageW(root, &message)) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

void Application::MainWindowClosed() {
    if (running_) PostQuitMessage(0);
    running_ = false;
}

void Application::Guard(const std::function<void()>& handler) {
    try {
        handler();
    } catch (const std::exception& error) {
        ShowException(error);
    }
}

void Application::ShowException(const std::exception& error) { dialogs_->ShowError(Widen(ErrorBoxText(error.what()))); }

}  // namespace vel::ui
