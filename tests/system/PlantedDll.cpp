// A library planted beside a program, as a file left in Downloads would be: when the system
// loads it, it adds "<its own path> in <the program's path>" (UTF-8) to the file that
// VEL_PLANT_RECORD names. Built as msimg32.dll (its one function handed on to the system's
// own) and as uxtheme.dll.

#include <windows.h>

#include <string>

#include "support/Utf8.h"

namespace {

using vel::test::Utf8;

std::wstring ModulePath(HMODULE module) {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(module, path, MAX_PATH);
    return path;
}

}  // namespace

BOOL WINAPI DllMain(HINSTANCE self, DWORD reason, LPVOID) {
    if (reason != DLL_PROCESS_ATTACH) return TRUE;
    wchar_t file[MAX_PATH] = {};
    if (!GetEnvironmentVariableW(L"VEL_PLANT_RECORD", file, MAX_PATH)) return TRUE;
    const std::string line = Utf8(ModulePath(self)) + " in " + Utf8(ModulePath(nullptr)) + "\r\n";
    const HANDLE out =
        CreateFileW(file, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS, 0, nullptr);
    if (out == INVALID_HANDLE_VALUE) return TRUE;
    DWORD written = 0;
    WriteFile(out, line.data(), DWORD(line.size()), &written, nullptr);
    CloseHandle(out);
    return TRUE;
}
