#include "system/Registry.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <vector>

#include "system/Error.h"
#include "system/WideText.h"
#include "texts/Texts.h"

namespace vel {
namespace {

[[noreturn]] void Raise(TextId text, const std::wstring& name) { throw Error(Text(text, {Narrow(name)})); }

// Deletes every sub-key of key, from the highest enumeration index down, then key itself.
bool DeleteTree(HKEY parent, const std::wstring& name, REGSAM access) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(parent, name.c_str(), 0, access, &key) != ERROR_SUCCESS) return false;
    DWORD count = 0;
    RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &count, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                     nullptr);
    for (DWORD index = count; index-- > 0;) {
        wchar_t child[256];  // the longest key name, 255 characters, and its terminator
        DWORD childLength = 256;
        if (RegEnumKeyExW(key, index, child, &childLength, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS) {
            DeleteTree(key, std::wstring(child, std::min<DWORD>(childLength, 255)), access);
        }
    }
    RegCloseKey(key);
    return RegDeleteKeyExW(parent, name.c_str(), access & KEY_WOW64_RES, 0) == ERROR_SUCCESS;
}

// The text of a string value's bytes: whole characters only, up to the first NUL among them.
std::wstring TextOfValue(std::span<const BYTE> bytes) {
    std::wstring text(bytes.size() / sizeof(wchar_t), L'\0');
    std::memcpy(text.data(), bytes.data(), text.size() * sizeof(wchar_t));
    if (const std::size_t end = text.find(L'\0'); end != std::wstring::npos) text.resize(end);
    return text;
}

}  // namespace

Registry::Registry(RegistryView view)
    : access_(KEY_ALL_ACCESS | (view == RegistryView::Shared32Bit ? KEY_WOW64_32KEY : 0)) {}

Registry::~Registry() { CloseKey(); }

HKEY Registry::BaseFor(const std::wstring& path, std::wstring& relative) const {
    if (!path.empty() && path.front() == L'\\') {
        relative = path.substr(1);
        return root;
    }
    relative = path;
    return key_ ? key_ : root;
}

bool Registry::OpenKey(const std::wstring& path, bool create) {
    std::wstring relative;
    HKEY base = BaseFor(path, relative);
    HKEY opened = nullptr;
    LONG result;
    if (create) {
        result = RegCreateKeyExW(base, relative.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, access_, nullptr, &opened,
                                 nullptr);
    } else {
        result = RegOpenKeyExW(base, relative.c_str(), 0, access_, &opened);
    }
    if (result != ERROR_SUCCESS) return false;
    CloseKey();
    key_ = opened;
    return true;
}

void Registry::CloseKey() {
    if (key_) RegCloseKey(key_);
    key_ = nullptr;
}

std::wstring Registry::ReadString(const std::wstring& name) const {
    if (!key_) return {};
    DWORD type = 0;
    DWORD size = 0;
    if (RegQueryValueExW(key_, name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS || size == 0) {
        return {};
    }
    if (type != REG_SZ && type != REG_EXPAND_SZ) Raise(TextId::RegistryValueWrongType, name);
    // Exactly the value's own bytes: it may lack a terminator, or end in half a character.
    std::vector<BYTE> data;
    LONG result = ERROR_MORE_DATA;
    for (int attempt = 0; attempt < 3 && result == ERROR_MORE_DATA; ++attempt) {
        data.resize(size);  // another program may make the value longer in between
        result = RegQueryValueExW(key_, name.c_str(), nullptr, &type, data.data(), &size);
    }
    if (result != ERROR_SUCCESS) Raise(TextId::RegistryValueNotRead, name);
    if (type != REG_SZ && type != REG_EXPAND_SZ) Raise(TextId::RegistryValueWrongType, name);
    return TextOfValue(std::span(data.data(), std::min<std::size_t>(size, data.size())));
}

void Registry::WriteString(const std::wstring& name, const std::wstring& value) {
    const DWORD size = static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t));
    if (!key_ || RegSetValueExW(key_, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()), size) !=
                     ERROR_SUCCESS) {
        Raise(TextId::RegistryValueNotWritten, name);
    }
}

void Registry::WriteNumber(const std::wstring& name, unsigned long value) {
    const DWORD number = value;
    if (!key_ || RegSetValueExW(key_, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number),
                                sizeof(number)) != ERROR_SUCCESS) {
        Raise(TextId::RegistryValueNotWritten, name);
    }
}

bool Registry::HasValue(const std::wstring& name) const {
    return key_ && RegQueryValueExW(key_, name.c_str(), nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
}

bool Registry::DeleteValue(const std::wstring& name) {
    if (!key_) return false;
    const LONG result = RegDeleteValueW(key_, name.c_str());
    return result == ERROR_SUCCESS || result == ERROR_FILE_NOT_FOUND;
}

bool Registry::DeleteKey(const std::wstring& path) {
    std::wstring relative;
    HKEY base = BaseFor(path, relative);
    // A path of nothing but backslashes names the base itself: never deleted this way.
    if (relative.find_first_not_of(L'\\') == std::wstring::npos) return false;
    return DeleteTree(base, relative, access_);
}

}  // namespace vel
