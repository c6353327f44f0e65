#pragma once
// Conversions between the wizard's wide texts and byte texts.

#include <optional>
#include <string>
#include <string_view>

namespace vel {

std::wstring Widen(std::string_view utf8);
std::string Narrow(std::wstring_view text);  // to UTF-8

// To the system's OEM code page (the one the command interpreter reads batch files in), only
// when every character has a byte form there that converts back to the same character: no
// stand-in characters, no "best fit" look-alikes. Nothing when the text cannot be held exactly.
std::optional<std::string> ToOemCodePage(std::wstring_view text);

// The system's text (UTF-8) for an error code, without its line end: in English, or in the
// language of the user's system.
std::string SystemErrorText(unsigned long code, bool english);

}  // namespace vel
