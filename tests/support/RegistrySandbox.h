#pragma once
// Redirects one predefined key of this process (HKEY_LOCAL_MACHINE or HKEY_CURRENT_USER) into
// a fresh key under HKEY_CURRENT_USER, so that tests use the real registry without touching the
// machine's settings or the user's shell folders.

#include <windows.h>

#include <optional>
#include <string>

namespace vel::test {

class RegistrySandbox {
public:
    explicit RegistrySandbox(HKEY root);
    ~RegistrySandbox();
    RegistrySandbox(const RegistrySandbox&) = delete;
    RegistrySandbox& operator=(const RegistrySandbox&) = delete;

    // Path of the redirected key under HKCU.
    const std::wstring& Path() const { return path_; }

    // Plain helpers over the sandbox, addressed by paths below the redirected key. Without a
    // view they use the root's own: under HKEY_LOCAL_MACHINE the 32-bit view, where the keys of
    // the settings live (service keys are shared: view 0); under HKEY_CURRENT_USER none.
    void SetString(const std::wstring& key, const std::wstring& name, const std::wstring& value,
                   std::optional<REGSAM> view = std::nullopt);
    // A REG_EXPAND_SZ value, in the root's own view.
    void SetExpandString(const std::wstring& key, const std::wstring& name, const std::wstring& value);
    void SetDword(const std::wstring& key, const std::wstring& name, DWORD value,
                  std::optional<REGSAM> view = std::nullopt);
    void SetRaw(const std::wstring& key, const std::wstring& name, DWORD type, const void* data, DWORD size,
                std::optional<REGSAM> view = std::nullopt);
    std::wstring GetString(const std::wstring& key, const std::wstring& name) const;
    bool ValueExists(const std::wstring& key, const std::wstring& name) const;
    // A REG_DWORD value; nothing when the key or the value is missing or of another type.
    std::optional<DWORD> GetDword(const std::wstring& key, const std::wstring& name) const;
    bool KeyExists(const std::wstring& key) const;

    // The system's own key of that path (its natural view) copied into the sandbox with all below
    // it: what system libraries look up there (the signature checks' providers) as the machine has it.
    void CopyFromSystem(const std::wstring& key);
    // Creates the key with a security descriptor that allows reading only, as a key of
    // HKLM looks to a user without administrator rights.
    void MakeReadOnly(const std::wstring& key);

private:
    HKEY Create(const std::wstring& key, REGSAM view) const;
    HKEY OpenForReading(const std::wstring& key) const;  // nullptr when the key is missing

    HKEY redirected_;
    REGSAM view_;
    std::wstring path_;
    HKEY root_ = nullptr;
};

}  // namespace vel::test
