// vel_client.exe as the local stand-in serves it: a small window that names itself and shows
// the settings it finds under HKEY_LOCAL_MACHINE\Software\VelServer in the 32-bit view, where
// the wizard keeps them. The two passwords are shown as set or not set, never in clear.

#include <windows.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr wchar_t kWindowClass[] = L"VelClientStandIn";
constexpr wchar_t kCaption[] = L"vel_client - Vel client (local stand-in)";
constexpr wchar_t kSettingsKey[] = L"Software\\VelServer";
// GetDlgItem in WM_SIZE finds the edit box by this id, so it must match the HMENU given when the
// box is created.
constexpr int kSettingsId = 100;

// Key closes the registry handle whenever it leaves scope, including on the early returns.
struct KeyCloser {
    void operator()(HKEY key) const { RegCloseKey(key); }
};
using Key = std::unique_ptr<std::remove_pointer_t<HKEY>, KeyCloser>;

struct FontDeleter {
    void operator()(HFONT font) const { DeleteObject(font); }
};
using Font = std::unique_ptr<std::remove_pointer_t<HFONT>, FontDeleter>;

// Compares a lowered copy, so "Pass" and "PROXYPASS" are both hidden.
bool IsSecret(const std::wstring& name) {
    std::wstring lower = name;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](wchar_t c) { return wchar_t(towlower(c)); });
    return lower == L"pass" || lower == L"proxypass";
}

// "name = value" per text value of the settings key, in the key's order.
std::wstring SettingsText() {
    HKEY opened = nullptr;
    // KEY_WOW64_32KEY reads the 32-bit registry view even when this program runs as a 64-bit
    // process.
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kSettingsKey, 0, KEY_READ | KEY_WOW64_32KEY, &opened) != ERROR_SUCCESS) {
        return L"No settings: HKEY_LOCAL_MACHINE\\Software\\VelServer (32-bit view) does not exist.";
    }
    const Key key(opened);
    std::wstring text;
    // The listing ends at the first index the call refuses, which is normally past the last value.
    for (DWORD index = 0;; ++index) {
        wchar_t name[256];
        DWORD nameLength = 256;
        DWORD type = 0;
        DWORD size = 0;
        // With no data buffer, this call only reports the value's type and its size in bytes.
        if (RegEnumValueW(key.get(), index, name, &nameLength, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) break;
        if (type != REG_SZ && type != REG_EXPAND_SZ) continue;
        // One wide character more than the stored size, so a value saved without its terminator
        // still ends inside the buffer. For example, 10 bytes gives room for 6 characters.
        std::wstring value(size / sizeof(wchar_t) + 1, L'\0');
        DWORD valueSize = DWORD(value.size() * sizeof(wchar_t));
        // The first call overwrote nameLength with the name's length, so the second call needs the
        // full buffer size again.
        nameLength = 256;
        if (RegEnumValueW(key.get(), index, name, &nameLength, nullptr, &type, reinterpret_cast<BYTE*>(value.data()),
                          &valueSize) != ERROR_SUCCESS) {
            continue;
        }
        // Cuts at the first null, which drops the stored terminator and the spare character.
        value.resize(wcsnlen(value.c_str(), value.size()));
        if (IsSecret(name)) value = value.empty() ? L"(not set)" : L"(set)";
        text += std::wstring(name) + L" = " + value + L"\r\n";
    }
    // An existing key with no text values gets its own message rather than an empty box.
    return text.empty() ? L"The settings key holds no values." : text;
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_SIZE: {
        RECT client;
        GetClientRect(window, &client);
        // Keeps the edit box 8 px from the sides and bottom and 32 px from the top, below the
        // title. A 504×281 client area gives 488×241. Before the box exists, GetDlgItem finds
        // nothing and the move does nothing.
        MoveWindow(GetDlgItem(window, kSettingsId), 8, 32, client.right - 16, client.bottom - 40, TRUE);
        return 0;
    }
    // Posting WM_QUIT is what ends the message loop in wWinMain.
    case WM_DESTROY: PostQuitMessage(0); return 0;
    default: return DefWindowProcW(window, message, wParam, lParam);
    }
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int showCommand) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    windowClass.lpszClassName = kWindowClass;
    windowClass.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
    RegisterClassExW(&windowClass);

    HWND window = CreateWindowExW(0, kWindowClass, kCaption, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, 520,
                                  320, nullptr, nullptr, instance, nullptr);
    if (!window) return 1;
    // A negative height asks for a 12-pixel character height. The handle is deleted when wWinMain
    // returns, after the loop, so the controls keep it for as long as the window lives.
    const Font font(CreateFontW(-12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, L"Tahoma"));
    HWND title = CreateWindowExW(0, L"STATIC",
                                 L"Vel client, local stand-in. Settings in HKLM\\Software\\VelServer (32-bit view):",
                                 WS_CHILD | WS_VISIBLE, 8, 8, 490, 18, window, nullptr, instance, nullptr);
    // The settings are read once, when the window opens; later registry changes are not shown.
    HWND settings =
        CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", SettingsText().c_str(),
                        WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL, 8, 32, 490,
                        240, window, reinterpret_cast<HMENU>(INT_PTR(kSettingsId)), instance, nullptr);
    // TRUE makes each control redraw with the new font at once.
    for (HWND control : {title, settings}) SendMessageW(control, WM_SETFONT, WPARAM(font.get()), TRUE);

    ShowWindow(window, showCommand);
    UpdateWindow(window);
    MSG message;
    // GetMessageW returns 0 for WM_QUIT and -1 on error; the loop stops on both.
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    // This is the exit code passed to PostQuitMessage, 0 after a normal close.
    return int(message.wParam);
}
