// console_probe.exe <process id>: prints, as UTF-8 lines, what the console of that process
// shows, from its first line to the cursor's line. The end-to-end driver starts it without a
// console of its own, since a process reads another's console only by joining it.

#include <windows.h>

#include <cwchar>
#include <string>

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) return 2;
    const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);  // kept: joining a console replaces it
    const DWORD process = std::wcstoul(argv[1], nullptr, 10);
    FreeConsole();
    if (!AttachConsole(process)) return 1;
    const HANDLE screen = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      nullptr, OPEN_EXISTING, 0, nullptr);
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (screen == INVALID_HANDLE_VALUE || !GetConsoleScreenBufferInfo(screen, &info)) return 1;
    std::string text;
    for (SHORT row = 0; row <= info.dwCursorPosition.Y; ++row) {
        std::wstring line(std::size_t(info.dwSize.X), L' ');
        DWORD read = 0;
        ReadConsoleOutputCharacterW(screen, line.data(), DWORD(line.size()), COORD{0, row}, &read);
        line.resize(read);
        line += L'\n';
        const int size = WideCharToMultiByte(CP_UTF8, 0, line.data(), int(line.size()), nullptr, 0, nullptr, nullptr);
        std::string bytes(std::size_t(size), '\0');
        WideCharToMultiByte(CP_UTF8, 0, line.data(), int(line.size()), bytes.data(), size, nullptr, nullptr);
        text += bytes;
    }
    CloseHandle(screen);
    FreeConsole();
    DWORD written = 0;
    WriteFile(out, text.data(), DWORD(text.size()), &written, nullptr);
    return 0;
}
