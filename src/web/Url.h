#pragma once
// Splitting an http URL into what goes on the wire.

#include <cstdint>
#include <string>
#include <string_view>

namespace vel::web {

struct Url {
    std::string host;  // as written (no case change)
    std::uint16_t port = 80;
    std::string target;        // path and query, "/" at least; never a fragment
    std::string Path() const;  // target without its query
};

// "http://host[:port][/path][?query][#fragment]". Every backslash becomes "/" and the first
// "#" and everything after it are dropped before the URL is split. Bytes of the path and query
// that would break the request line (controls, blank, DEL and bytes above 0x7F) are
// percent-encoded. Raises vel::Error for another scheme, an empty or malformed host, or a bad
// port.
Url SplitUrl(std::string_view url);

}  // namespace vel::web
