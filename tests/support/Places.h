#pragma once
// Where the wizard's tests find things: the registry keys that the wizard reads (below the
// sandboxed HKEY_LOCAL_MACHINE, the shell folders also below HKEY_CURRENT_USER) and the
// process's folder for temporary files.

#include <windows.h>

#include <string>

#include "install/InstalledPrograms.h"
#include "settings/Settings.h"

namespace vel::test {

inline const std::wstring kSettingsKey = kSettingsKeyPath;
inline const std::wstring kLegacySettingsKey = kLegacySettingsKeyPath;
inline const std::wstring kLegacyServiceKey = L"SYSTEM\\CurrentControlSet\\services\\KorService";
inline const std::wstring kServiceKey = L"SYSTEM\\CurrentControlSet\\services\\VelService";
inline const std::wstring kInstalledProgramsKey = vel::kInstalledProgramsKey;
inline const std::wstring kShellFoldersKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
inline const std::wstring kUserShellFoldersKey =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";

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
