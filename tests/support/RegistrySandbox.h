#pragma once
// Redirects HKEY_LOCAL_MACHINE of this process into a fresh key under HKEY_CURRENT_USER,
// so that tests use the real registry without touching the machine's settings.

#include <windows.h>

#include <string>

namespace vel::test {

class RegistrySandbox {
public:
    RegistrySandbox();
    ~RegistrySandbox();
    RegistrySandbox(const RegistrySandbox&) = delete;
    RegistrySandbox& operator=(const RegistrySandbox&) = delete;

    // Path of the redirected HKLM under HKCU.
    const std::wstring& Path() const { return path_; }

    // Plain helpers over the sandbox, addressed by paths below the redirected HKLM. Keys of
    // the settings live in the 32-bit view, the default here; service keys are shared (view 0).
    void SetString(const std::wstring& key, const std::wstring& name, const std::wstring& value,
                   REGSAM view = KEY_WOW64_32KEY);
    void SetDword(const std::wstring& key, const std::wstring& name, DWORD value, REGSAM view = KEY_WOW64_32KEY);
    void SetRaw(const std::wstring& key, const std::wstring& name, DWORD type, const void* data, DWORD size,
                REGSAM view = KEY_WOW64_32KEY);
    std::wstring GetString(const std::wstring& key, const std::wstring& name) const;
    bool ValueExists(const std::wstring& key, const std::wstring& name) const;
    bool KeyExists(const std::wstring& key) const;

    // Creates the key with a security descriptor that allows reading only, as a key of
    // HKLM looks to a user without administrator rights.
    void MakeReadOnly(const std::wstring& key);

private:
    std::wstring path_;
    HKEY root_ = nullptr;
};

// Redirects HKEY_CURRENT_USER of this process into a fresh key (under the real one), so that
// tests can set the user's shell folders without touching the real values.
class UserRegistrySandbox {
public:
    UserRegistrySandbox();
    ~UserRegistrySandbox();
    UserRegistrySandbox(const UserRegistrySandbox&) = delete;
    UserRegistrySandbox& operator=(const UserRegistrySandbox&) = delete;

    // Sets a value below the redirected HKEY_CURRENT_USER (creating the key).
    void SetRaw(const std::wstring& key, const std::wstring& name, DWORD type, const void* data, DWORD size);
    void SetString(const std::wstring& key, const std::wstring& name, const std::wstring& value,
                   DWORD type = REG_SZ);

private:
    std::wstring path_;
    HKEY root_ = nullptr;
};

}  // namespace vel::test
