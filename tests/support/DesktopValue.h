#pragma once
// The user's desktop folder as the shell folders name it ("Desktop" under HKEY_CURRENT_USER),
// pointed by a test into a folder of its own and put back afterwards.

#include <windows.h>

#include <string>

namespace vel::test {

inline const std::wstring kShellFolders = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

class DesktopValue {
public:
    DesktopValue() {
        RegCreateKeyExW(HKEY_CURRENT_USER, kShellFolders.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key_, nullptr);
        wchar_t buffer[MAX_PATH * 2] = {};
        DWORD size = sizeof(buffer) - sizeof(wchar_t);
        DWORD type = 0;
        had_ = RegQueryValueExW(key_, L"Desktop", nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size) == ERROR_SUCCESS;
        old_ = buffer;
    }
    ~DesktopValue() {
        if (had_) Set(old_);
        else RegDeleteValueW(key_, L"Desktop");
        RegCloseKey(key_);
    }
    void Set(const std::wstring& folder) {
        RegSetValueExW(key_, L"Desktop", 0, REG_SZ, reinterpret_cast<const BYTE*>(folder.c_str()),
                       DWORD((folder.size() + 1) * sizeof(wchar_t)));
    }

private:
    HKEY key_ = nullptr;
    bool had_ = false;
    std::wstring old_;
};

}  // namespace vel::test
