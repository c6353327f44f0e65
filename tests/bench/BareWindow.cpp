// The floors of the start-up benchmark, one program built twice:
//   bare_window.exe: a plain Win32 window of the wizard's size with nothing in it: registered,
//     created, shown and painted, then waiting for input;
//   themed_window.exe: the same with what every page of the wizard needs from the system before
//     anything of its own: the common controls of version 6 (taken through the wizard's own
//     manifest) and one themed push button. What velsetup.exe takes beyond this one is the
//     wizard's own start.

#include <windows.h>

#include <commctrl.h>

namespace {

constexpr bool kThemed = VEL_THEMED_FLOOR;

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    if constexpr (kThemed) {
        INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_STANDARD_CLASSES | ICC_PROGRESS_CLASS};
        InitCommonControlsEx(&controls);
    }
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    windowClass.lpszClassName = L"BareWindow";
    RegisterClassExW(&windowClass);
    HWND window = CreateWindowExW(0, L"BareWindow", L"Bare window", WS_POPUP | WS_CAPTION | WS_SYSMENU, 262, 214, 500,
                                  340, nullptr, nullptr, instance, nullptr);
    if constexpr (kThemed) {
        CreateWindowExW(0, L"BUTTON", L"Начать установку", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 376, 280,
                        115, 25, window, nullptr, instance, nullptr);
    }
    ShowWindow(window, SW_SHOW);
    UpdateWindow(window);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (kThemed && IsDialogMessageW(window, &message)) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
}
