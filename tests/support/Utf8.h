#pragma once
// Wide text as UTF-8, for the small stand-in programs and libraries of the tests, which link
// nothing of the wizard.

#include <windows.h>

#include <string>

namespace vel::test {

inline std::string Utf8(const std::wstring& text) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
    std::string bytes(size_t(size > 0 ? size : 0), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), bytes.data(), size, nullptr, nullptr);
    return bytes;
}

}  // namespace vel::test
