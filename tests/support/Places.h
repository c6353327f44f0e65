#pragma once
// Where the wizard's tests find things: the registry keys that the wizard reads (below the
// sandboxed HKEY_LOCAL_MACHINE) and the process's folder for temporary files.

#include <windows.h>

#include <string>

namespace vel::test {

inline const std::wstring kSettingsKey = L"Software\\VelServer";
inline const std::wstring kLegacySettingsKey = L"Software\\KorServer";
inline const std::wstring kLegacyServiceKey = L"SYSTEM\\CurrentControlSet\\services\\KorService";
inline const std::wstring kServiceKey = L"SYSTEM\\CurrentControlSet\\services\\VelService";
inline const std::wstring kInstalledProgramsKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\VelSetup";

// The temporary folder, ending in a backslash.
inline std::wstring TempFolder() {
    wchar_t buffer[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH + 1, buffer);
    return buffer;
}

// The test program's own file.
inline std::wstring ProgramPath() {
    wchar_t buffer[MAX_PATH * 4] = {};
    GetModuleFileNameW(nullptr, buffer, MAX_PATH * 4);
    return buffer;
}

}  // namespace vel::test
