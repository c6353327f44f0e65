#pragma once
// The HTTP client's failure texts as the tests expect them, taken from the table of texts.

#include <initializer_list>
#include <string>
#include <string_view>

#include "texts/Texts.h"

namespace vel::web::test {

// A text of the table as the client raises it, its parts filled in.
inline std::string Raised(TextId id, std::initializer_list<std::string_view> parts = {}) { return Text(id, parts); }

// "Socket Error # <code>", CR LF, then the text of the Windows Sockets code.
inline std::string SocketFailure(std::string_view code, TextId text) {
    return Text(TextId::SocketErrorWithText, {code, Text(text)});
}

}  // namespace vel::web::test
