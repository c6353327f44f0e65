#pragma once
// Splitting an http or https URL into what goes on the wire.

#include <cstdint>
#include <string>
#include <string_view>

namespace vel::web {

inline constexpr std::string_view kHttpScheme = "http://";
inline constexpr std::string_view kHttpsScheme = "https://";
inline constexpr std::uint16_t kHttpPort = 80;
inline constexpr std::uint16_t kHttpsPort = 443;

struct Url {
    std::string host;  // as written (no case change)
    std::uint16_t port = kHttpPort;
    bool tls = false;          // https: the request goes inside TLS with `host`
    std::string target;        // path and query, "/" at least; never a fragment
    std::string Path() const;  // target without its query
    std::uint16_t DefaultPort() const { return tls ? kHttpsPort : kHttpPort; }
};

// "http://host[:port][/path][?query][#fragment]", or "https://" the same (port 443 unless given). Every backslash becomes "/" and the first
// "#" and everything after it are dropped before the URL is split. Bytes of the path and query
// that would break the request line (controls, blank, DEL and bytes above 0x7F) are
// percent-encoded. Raises vel::Error for another scheme, an empty or malformed host, or a bad
// port.
Url SplitUrl(std::string_view url);

// The same address asked for inside TLS: an http URL becomes https, its port 80 becomes 443 (any
// other port stays as given).
Url OverTls(Url url);

}  // namespace vel::web
