#pragma once
// Byte-level text helpers of the HTTP client: the Windows-1251 code page that the service
// expects, percent-encoding of query values, Base64 for proxy credentials.

#include <cstdint>
#include <string>
#include <string_view>

namespace vel::web {

// UTF-8 text to Windows-1251 bytes. Characters the code page lacks and malformed UTF-8
// sequences become "?".
std::string Utf8ToCp1251(std::string_view utf8);

// UTF-16 text to Windows-1251 bytes. Characters the code page lacks and unpaired surrogates
// become "?".
std::string Utf16ToCp1251(std::u16string_view utf16);

// Windows-1251 bytes to UTF-8 (0x98, unassigned in the code page, becomes U+FFFD).
std::string Cp1251ToUtf8(std::string_view cp1251);

bool IsValidUtf8(std::string_view bytes);

// Bytes received from a peer as message text: kept when they are valid UTF-8, otherwise read
// as Windows-1251 (the code page of the service's own pages).
std::string PeerTextToUtf8(std::string_view bytes);

// Every byte outside A-Z a-z 0-9 - . _ ~ becomes %XX (upper-case hex digits).
std::string PercentEncode(std::string_view bytes);

// Standard Base64 (MIME alphabet, "=" padding, no line breaks).
std::string Base64Encode(std::string_view bytes);

// The value of an ASCII digit of the base (up to 16, either case), or -1 when it is none.
int DigitValue(char c, int base);

// ASCII-only case folding and comparison, for header names and tokens.
char AsciiLower(char c);
std::string AsciiLower(std::string_view text);
bool EqualsNoCase(std::string_view a, std::string_view b);

// Without leading and trailing blanks and tabs, as header values and cookie parts are read.
std::string_view TrimBlanks(std::string_view text);
inline bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace vel::web
