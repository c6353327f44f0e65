#include "system/WideText.h"

#include <windows.h>

#include <memory>

namespace vel {
namespace {

std::wstring FromCodePage(UINT codePage, std::string_view bytes) {
    if (bytes.empty()) return {};
    const int size = static_cast<int>(bytes.size());
    const int length = MultiByteToWideChar(codePage, 0, bytes.data(), size, nullptr, 0);
    std::wstring text(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(codePage, 0, bytes.data(), size, text.data(), length);
    return text;
}

std::string ToCodePage(UINT codePage, std::wstring_view text) {
    if (text.empty()) return {};
    const int size = static_cast<int>(text.size());
    const int length = WideCharToMultiByte(codePage, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(codePage, 0, text.data(), size, bytes.data(), length, nullptr, nullptr);
    return bytes;
}

// The bytes of text in codePage, or nothing when a character has no exact form there. UTF-8
// (a system set to it) takes neither the flag nor the default-character question: it refuses
// lone surrogates instead. The conversion back catches whatever the flags let through.
std::optional<std::string> ToCodePageExactly(UINT codePage, std::wstring_view text) {
    if (text.empty()) return std::string();
    const int size = static_cast<int>(text.size());
    const bool utf8 = codePage == CP_UTF8;
    const DWORD flags = utf8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
    BOOL usedDefault = FALSE;
    BOOL* const usedDefaultOut = utf8 ? nullptr : &usedDefault;
    const int length = WideCharToMultiByte(codePage, flags, text.data(), size, nullptr, 0, nullptr, usedDefaultOut);
    if (length <= 0 || usedDefault) return std::nullopt;
    std::string bytes(static_cast<size_t>(length), '\0');
    if (WideCharToMultiByte(codePage, flags, text.data(), size, bytes.data(), length, nullptr, usedDefaultOut) !=
            length ||
        usedDefault || FromCodePage(codePage, bytes) != text) {
        return std::nullopt;
    }
    return bytes;
}

}  // namespace

std::wstring Widen(std::string_view utf8) { return FromCodePage(CP_UTF8, utf8); }

std::string SystemErrorText(unsigned long code, bool english) {
    // A system without English texts (a Russian one without its language pack) has none to give
    // in English: then the text in the language the system picks (0: neutral, the thread's, the
    // user's, the system's own, in that order).
    std::wstring text;
    for (const DWORD language : {english ? DWORD{MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US)} : DWORD{0}, DWORD{0}}) {
        wchar_t* buffer = nullptr;
        const DWORD length =
            FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                           nullptr, code, language, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
        const std::unique_ptr<wchar_t, decltype(&LocalFree)> owner(buffer, &LocalFree);
        if (length && buffer) {
            text.assign(buffer, length);
            break;
        }
    }
    while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' ')) text.pop_back();
    return Narrow(text);
}
std::string Narrow(std::wstring_view text) { return ToCodePage(CP_UTF8, text); }
std::optional<std::string> ToOemCodePage(std::wstring_view text) { return ToCodePageExactly(GetOEMCP(), text); }

}  // namespace vel
