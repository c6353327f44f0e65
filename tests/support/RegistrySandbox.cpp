#include "support/RegistrySandbox.h"

#include <sddl.h>

#include <atomic>
#include <stdexcept>
#include <vector>

namespace vel::test {

RegistrySandbox::RegistrySandbox(HKEY root)
    : redirected_(root), view_(root == HKEY_LOCAL_MACHINE ? KEY_WOW64_32KEY : 0) {
    static std::atomic<int> counter{0};
    const std::wstring kind = root == HKEY_CURRENT_USER ? L"user-" : L"";
    path_ = L"Software\\VelSetupTests\\" + kind + std::to_wstring(GetCurrentProcessId()) + L"-" +
            std::to_wstring(counter++);
    RegDeleteTreeW(HKEY_CURRENT_USER, path_.c_str());
    if (RegCreateKeyExW(HKEY_CURRENT_USER, path_.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &root_, nullptr) !=
        ERROR_SUCCESS) {
        throw std::runtime_error("sandbox: cannot create root");
    }
    RegOverridePredefKey(redirected_, root_);
}

RegistrySandbox::~RegistrySandbox() {
    RegOverridePredefKey(redirected_, nullptr);
    RegCloseKey(root_);
    RegDeleteTreeW(HKEY_CURRENT_USER, path_.c_str());
}

void RegistrySandbox::CopyFromSystem(const std::wstring& key) {
    RegOverridePredefKey(redirected_, nullptr);
    HKEY source = nullptr;
    const LSTATUS opened = RegOpenKeyExW(redirected_, key.c_str(), 0, KEY_READ, &source);
    RegOverridePredefKey(redirected_, root_);
    if (opened != ERROR_SUCCESS) return;
    if (HKEY target = Create(key, 0)) {
        RegCopyTreeW(source, nullptr, target);
        RegCloseKey(target);
    }
    RegCloseKey(source);
}

HKEY RegistrySandbox::Create(const std::wstring& key, REGSAM view) const {
    HKEY handle = nullptr;
    if (RegCreateKeyExW(root_, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS | view, nullptr, &handle, nullptr) !=
        ERROR_SUCCESS) {
        throw std::runtime_error("sandbox: cannot create key");
    }
    return handle;
}

HKEY RegistrySandbox::OpenForReading(const std::wstring& key) const {
    HKEY handle = nullptr;
    if (RegOpenKeyExW(root_, key.c_str(), 0, KEY_READ | view_, &handle) != ERROR_SUCCESS) return nullptr;
    return handle;
}

void RegistrySandbox::MakeReadOnly(const std::wstring& key) {
    HKEY handle = Create(key, view_);
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    // Everyone may read; nobody may write, create or change the descriptor back.
    ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:P(A;;KR;;;WD)", SDDL_REVISION_1, &descriptor, nullptr);
    const LONG result = RegSetKeySecurity(handle, DACL_SECURITY_INFORMATION, descriptor);
    LocalFree(descriptor);
    RegCloseKey(handle);
    if (result != ERROR_SUCCESS) throw std::runtime_error("sandbox: cannot set key security");
}

void RegistrySandbox::SetRaw(const std::wstring& key, const std::wstring& name, DWORD type, const void* data,
                             DWORD size, std::optional<REGSAM> view) {
    HKEY handle = Create(key, view.value_or(view_));
    RegSetValueExW(handle, name.c_str(), 0, type, static_cast<const BYTE*>(data), size);
    RegCloseKey(handle);
}

void RegistrySandbox::SetString(const std::wstring& key, const std::wstring& name, const std::wstring& value,
                                std::optional<REGSAM> view) {
    SetRaw(key, name, REG_SZ, value.c_str(), DWORD((value.size() + 1) * sizeof(wchar_t)), view);
}

void RegistrySandbox::SetExpandString(const std::wstring& key, const std::wstring& name, const std::wstring& value) {
    SetRaw(key, name, REG_EXPAND_SZ, value.c_str(), DWORD((value.size() + 1) * sizeof(wchar_t)));
}

void RegistrySandbox::SetDword(const std::wstring& key, const std::wstring& name, DWORD value,
                               std::optional<REGSAM> view) {
    SetRaw(key, name, REG_DWORD, &value, sizeof(value), view);
}

std::wstring RegistrySandbox::GetString(const std::wstring& key, const std::wstring& name) const {
    HKEY handle = OpenForReading(key);
    if (!handle) return L"<no key>";
    wchar_t buffer[1024] = {};
    DWORD size = sizeof(buffer) - sizeof(wchar_t);
    DWORD type = 0;
    const LONG result = RegQueryValueExW(handle, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
    RegCloseKey(handle);
    if (result != ERROR_SUCCESS) return L"<missing>";
    return buffer;
}

std::optional<DWORD> RegistrySandbox::GetDword(const std::wstring& key, const std::wstring& name) const {
    HKEY handle = OpenForReading(key);
    if (!handle) return std::nullopt;
    DWORD value = 0, size = sizeof(value), type = 0;
    const LONG result = RegQueryValueExW(handle, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
    RegCloseKey(handle);
    if (result != ERROR_SUCCESS || type != REG_DWORD) return std::nullopt;
    return value;
}

bool RegistrySandbox::ValueExists(const std::wstring& key, const std::wstring& name) const {
    HKEY handle = OpenForReading(key);
    if (!handle) return false;
    const bool exists = RegQueryValueExW(handle, name.c_str(), nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
    RegCloseKey(handle);
    return exists;
}

bool RegistrySandbox::KeyExists(const std::wstring& key) const {
    HKEY handle = OpenForReading(key);
    if (!handle) return false;
    RegCloseKey(handle);
    return true;
}

}  // namespace vel::test
