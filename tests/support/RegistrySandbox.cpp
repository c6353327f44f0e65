#include "support/RegistrySandbox.h"

#include <sddl.h>

#include <atomic>
#include <stdexcept>
#include <vector>

namespace vel::test {
namespace {

constexpr REGSAM kView = KEY_WOW64_32KEY;

HKEY Create(HKEY root, const std::wstring& key, REGSAM view = kView) {
    HKEY handle = nullptr;
    if (RegCreateKeyExW(root, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS | view, nullptr, &handle, nullptr) !=
        ERROR_SUCCESS) {
        throw std::runtime_error("sandbox: cannot create key");
    }
    return handle;
}

}  // namespace

RegistrySandbox::RegistrySandbox() {
    static std::atomic<int> counter{0};
    path_ = L"Software\\VelSetupTests\\" + std::to_wstring(GetCurrentProcessId()) + L"-" +
            std::to_wstring(counter++);
    RegDeleteTreeW(HKEY_CURRENT_USER, path_.c_str());
    if (RegCreateKeyExW(HKEY_CURRENT_USER, path_.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &root_,
                        nullptr) != ERROR_SUCCESS) {
        throw std::runtime_error("sandbox: cannot create root");
    }
    RegOverridePredefKey(HKEY_LOCAL_MACHINE, root_);
}

RegistrySandbox::~RegistrySandbox() {
    RegOverridePredefKey(HKEY_LOCAL_MACHINE, nullptr);
    RegCloseKey(root_);
    RegDeleteTreeW(HKEY_CURRENT_USER, path_.c_str());
}

void RegistrySandbox::MakeReadOnly(const std::wstring& key) {
    HKEY handle = Create(root_, key);
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    // Everyone may read; nobody may write, create or change the descriptor back.
    ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:P(A;;KR;;;WD)", SDDL_REVISION_1, &descriptor, nullptr);
    const LONG result = RegSetKeySecurity(handle, DACL_SECURITY_INFORMATION, descriptor);
    LocalFree(descriptor);
    RegCloseKey(handle);
    if (result != ERROR_SUCCESS) throw std::runtime_error("sandbox: cannot set key security");
}

void RegistrySandbox::SetRaw(const std::wstring& key, const std::wstring& name, DWORD type, const void* data,
                             DWORD size, REGSAM view) {
    HKEY handle = Create(root_, key, view);
    RegSetValueExW(handle, name.c_str(), 0, type, static_cast<const BYTE*>(data), size);
    RegCloseKey(handle);
}

void RegistrySandbox::SetString(const std::wstring& key, const std::wstring& name, const std::wstring& value,
                                REGSAM view) {
    SetRaw(key, name, REG_SZ, value.c_str(), DWORD((value.size() + 1) * sizeof(wchar_t)), view);
}

void RegistrySandbox::SetDword(const std::wstring& key, const std::wstring& name, DWORD value, REGSAM view) {
    SetRaw(key, name, REG_DWORD, &value, sizeof(value), view);
}

std::wstring RegistrySandbox::GetString(const std::wstring& key, const std::wstring& name) const {
    HKEY handle = nullptr;
    if (RegOpenKeyExW(root_, key.c_str(), 0, KEY_READ | kView, &handle) != ERROR_SUCCESS) return L"<no key>";
    wchar_t buffer[1024] = {};
    DWORD size = sizeof(buffer) - sizeof(wchar_t);
    DWORD type = 0;
    const LONG result = RegQueryValueExW(handle, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
    RegCloseKey(handle);
    if (result != ERROR_SUCCESS) return L"<missing>";
    return buffer;
}

bool RegistrySandbox::ValueExists(const std::wstring& key, const std::wstring& name) const {
    HKEY handle = nullptr;
    if (RegOpenKeyExW(root_, key.c_str(), 0, KEY_READ | kView, &handle) != ERROR_SUCCESS) return false;
    const bool exists = RegQueryValueExW(handle, name.c_str(), nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
    RegCloseKey(handle);
    return exists;
}

bool RegistrySandbox::KeyExists(const std::wstring& key) const {
    HKEY handle = nullptr;
    if (RegOpenKeyExW(root_, key.c_str(), 0, KEY_READ | kView, &handle) != ERROR_SUCCESS) return false;
    RegCloseKey(handle);
    return true;
}

namespace {

std::atomic<int> userCounter{0};

}  // namespace

UserRegistrySandbox::UserRegistrySandbox() {
    path_ = L"Software\\VelSetupTests\\user-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
            std::to_wstring(userCounter++);
    RegDeleteTreeW(HKEY_CURRENT_USER, path_.c_str());
    if (RegCreateKeyExW(HKEY_CURRENT_USER, path_.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &root_,
                        nullptr) != ERROR_SUCCESS) {
        throw std::runtime_error("user sandbox: cannot create root");
    }
    RegOverridePredefKey(HKEY_CURRENT_USER, root_);
}

UserRegistrySandbox::~UserRegistrySandbox() {
    RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
    RegCloseKey(root_);
    RegDeleteTreeW(HKEY_CURRENT_USER, path_.c_str());
}

void UserRegistrySandbox::SetRaw(const std::wstring& key, const std::wstring& name, DWORD type, const void* data,
                                 DWORD size) {
    HKEY handle = nullptr;
    if (RegCreateKeyExW(root_, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &handle, nullptr) !=
        ERROR_SUCCESS) {
        throw std::runtime_error("user sandbox: cannot create key");
    }
    RegSetValueExW(handle, name.c_str(), 0, type, static_cast<const BYTE*>(data), size);
    RegCloseKey(handle);
}

void UserRegistrySandbox::SetString(const std::wstring& key, const std::wstring& name, const std::wstring& value,
                                    DWORD type) {
    SetRaw(key, name, type, value.c_str(), DWORD((value.size() + 1) * sizeof(wchar_t)));
}

}  // namespace vel::test
