#pragma once
// The proxy port as typed on the connection page or given to an unattended run: the integer
// forms the field accepts, the range of a TCP port, and the error texts the user sees.

#include <cstdint>
#include <string_view>

namespace vel::web {

// Leading blanks, an optional "+" or "-", then decimal digits, or hexadecimal digits after
// "$", "x" or "0x" (either letter case). Anything else, trailing blanks included, and any value
// outside the 32-bit signed range raise vel::Error("'<text>' is not a valid integer value").
std::int32_t ParseTypedInteger(std::string_view text);

// ParseTypedInteger plus the range of a TCP port: a value outside 0..65535 raises
// vel::Error("'<text>' is not a valid proxy port (0 to 65535)").
std::int32_t ParseProxyPort(std::string_view text);

// Raises that same error, naming `text`, when `port` lies outside 0..65535.
void CheckProxyPort(std::int32_t port, std::string_view text);

}  // namespace vel::web
