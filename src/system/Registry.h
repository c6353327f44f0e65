#pragma once
// A registry key handle: a root, at most one open key, and the few operations the
// wizard needs. Opening never reports failure to the caller: a handle without a key
// reads every value as empty text and raises on every write.

#include <windows.h>

#include <string>
#include <utility>

namespace vel {

// The view of the registry a handle opens, creates and deletes keys in: the system's own, or
// the 32-bit view, where the keys shared with the 32-bit programs of the service lie.
enum class RegistryView { Native, Shared32Bit };

class Registry {
public:
    explicit Registry(RegistryView view = RegistryView::Native);
    ~Registry();
    Registry(const Registry&) = delete;
    Registry& operator=(const Registry&) = delete;
    Registry(Registry&& other) noexcept
        : root(other.root), access_(other.access_), key_(std::exchange(other.key_, nullptr)) {}

    HKEY root = HKEY_CURRENT_USER;

    // A path with a leading backslash starts at the root, any other at the open key
    // (or the root when none is open). Returns success; a failure leaves the handle as it was.
    bool OpenKey(const std::wstring& path, bool create);
    void CloseKey();
    bool HasKey() const { return key_ != nullptr; }

    std::wstring ReadString(const std::wstring& name) const;
    void WriteString(const std::wstring& name, const std::wstring& value);
    // A REG_DWORD value; raises as WriteString does.
    void WriteNumber(const std::wstring& name, unsigned long value);
    // Whether the open key holds a value of that name (of any type).
    bool HasValue(const std::wstring& name) const;
    // Deletes the value; true when it is gone afterwards.
    bool DeleteValue(const std::wstring& name);

    // Deletes the key with everything below it, deepest first. Path rule as for OpenKey; a path
    // that names no key below the base (empty, or only backslashes) deletes nothing.
    bool DeleteKey(const std::wstring& path);

private:
    HKEY BaseFor(const std::wstring& path, std::wstring& relative) const;

    REGSAM access_;
    HKEY key_ = nullptr;
};

}  // namespace vel
