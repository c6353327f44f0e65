#pragma once
// The GET request as it goes on the wire.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "web/Conditional.h"
#include "web/Url.h"

namespace vel::web {

inline constexpr std::string_view kAccept = "text/html, */*";
inline constexpr std::string_view kUserAgent = "Mozilla/3.0 (compatible; Indy Library)";

// Connection settings of the client. Texts are UTF-8; user name and password travel in
// Windows-1251, like every other text the wizard sends.
struct ProxySettings {
    std::string host;  // requests go through the proxy whenever this is not empty
    std::int32_t port = 0;
    std::string user;
    std::string password;
    bool basicAuth = false;  // send Proxy-Authorization (only ever to a proxy)

    bool Used() const { return !host.empty(); }
};

// The rest of a body asked for again after its connection broke off: "Range: bytes=<from>-",
// valid only while the body is still the one `validator` (its ETag or Last-Modified) names.
struct RangeRequest {
    std::uint64_t from = 0;
    std::string validator;
};

// Request line, Host, Accept, User-Agent, Proxy-Authorization (basic authentication on and a
// proxy in use), Cookie (when `cookies` is not empty), Range and If-Range (when `range` is
// given), If-None-Match and If-Modified-Since (those of `ifChanged` that are given and fit on a
// header line), empty line. Through a proxy the target is absolute: "http://host:port/path?query";
// an https URL's request goes inside the tunnel to its host (BuildConnectRequest), as the host's
// own: no absolute target, no proxy header. The Host header names a port other than the scheme's.
std::string BuildGetRequest(const Url& url, const ProxySettings& proxy, std::string_view cookies,
                            const std::optional<RangeRequest>& range = std::nullopt, const Validators& ifChanged = {});

}  // namespace vel::web

namespace vel::web {

// What opens a tunnel through the proxy to an https URL's host: "CONNECT host:port HTTP/1.1",
// Host, User-Agent, Proxy-Authorization (basic authentication on), empty line. Nothing of the
// URL's path or query: the proxy learns the host and port alone.
std::string BuildConnectRequest(const Url& url, const ProxySettings& proxy);

// The status code of the proxy's answer to CONNECT, given its head; 0 when the head does not
// begin with an HTTP/1.x status line.
int TunnelAnswerStatus(std::string_view head);

// The first line of a head, without its line end.
std::string_view StatusLineOf(std::string_view head);

}  // namespace vel::web
