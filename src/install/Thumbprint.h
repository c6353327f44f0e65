#pragma once
// A certificate's thumbprint as an administrator copies it from the certificate's window or a
// tool's output: 40 (SHA-1) or 64 (SHA-256) hexadecimal digits, spaces and case as they come.
// Plain C++: the switches read it too.

#include <optional>
#include <string>
#include <string_view>

namespace vel {

// The thumbprint in upper case without spaces; none when `given` is not one.
inline std::optional<std::string> NormalizedThumbprint(std::string_view given) {
    std::string digits;
    for (const char ch : given) {
        if (ch == ' ') continue;
        if (ch >= '0' && ch <= '9') {
            digits += ch;
        } else if ((ch >= 'a' && ch <= 'f') || (ch >= 'A' && ch <= 'F')) {
            digits += static_cast<char>(ch & ~0x20);
        } else {
            return std::nullopt;
        }
    }
    if (digits.size() != 40 && digits.size() != 64) return std::nullopt;
    return digits;
}

}  // namespace vel
