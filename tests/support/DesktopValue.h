#pragma once
// The user's desktop folder as the shell folders name it ("Desktop" under HKEY_CURRENT_USER),
// pointed by a test into a folder of its own and put back afterwards. Both values are set: the
// shell writes the one under "Shell Folders" again from the one under "User Shell Folders"
// whenever a program asks it for the known folders (as the install folder's check does).

#include <windows.h>

#include <string>

#include "support/Places.h"

namespace vel::test {

class DesktopValue {
public:
    DesktopValue() : shellFolders_(kShellFoldersKey), userShellFolders_(kUserShellFoldersKey) {}
    void Set(const std::wstring& folder) {
        shellFolders_.Set(folder);
        userShellFolders_.Set(folder);
    }

private:
    // One key's "Desktop" value, put back as it was when the object goes.
    class Value {
    public:
        explicit Value(const std::wstring& keyName) {
            RegCreateKeyExW(HKEY_CURRENT_USER, keyName.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key_, nullptr);
            wchar_t buffer[MAX_PATH * 2] = {};
            DWORD size = sizeof(buffer) - sizeof(wchar_t);
            had_ = RegQueryValueExW(key_, L"Desktop", nullptr, &type_, reinterpret_cast<BYTE*>(buffer), &size) ==
                   ERROR_SUCCESS;
            old_ = buffer;
        }
        ~Value() {
            if (had_)
                Write(old_, type_);
            else
                RegDeleteValueW(key_, L"Desktop");
            RegCloseKey(key_);
        }
        Value(const Value&) = delete;
        Value& operator=(const Value&) = delete;
        void Set(const std::wstring& folder) { Write(folder, REG_SZ); }

    private:
        void Write(const std::wstring& text, DWORD type) {
            RegSetValueExW(key_, L"Desktop", 0, type, reinterpret_cast<const BYTE*>(text.c_str()),
                           DWORD((text.size() + 1) * sizeof(wchar_t)));
        }
        HKEY key_ = nullptr;
        bool had_ = false;
        DWORD type_ = REG_SZ;
        std::wstring old_;
    };
    Value shellFolders_, userShellFolders_;
};

}  // namespace vel::test
