#pragma once
// Conversions between the wizard's wide texts and byte texts.

#include <string>
#include <string_view>

namespace vel {

std::wstring Widen(std::string_view utf8);
std::string Narrow(std::wstring_view text);           // to UTF-8

// The system's text (UTF-8) for an error code, without its line end: in English, or in the
// language of the user's system.
std::string SystemErrorText(unsigned long code, bool english);

}  // namespace vel
