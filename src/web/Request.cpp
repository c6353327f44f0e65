#include "web/Request.h"

#include "web/WireText.h"

namespace vel::web {
namespace {

// The proxy's basic authentication, when it is on: its header line, or nothing.
std::string ProxyAuthorization(const ProxySettings& proxy) {
    if (!proxy.basicAuth) return {};
    return "Proxy-Authorization: Basic " + Base64Encode(Utf8ToCp1251(proxy.user + ":" + proxy.password)) + "\r\n";
}

}  // namespace

std::string BuildGetRequest(const Url& url, const ProxySettings& proxy, std::string_view cookies,
                            const std::optional<RangeRequest>& range, const Validators& ifChanged) {
    const std::string port = std::to_string(url.port);
    // Inside a tunnel the proxy is not spoken to: the request is the host's own.
    const bool absolute = proxy.Used() && !url.tls;
    std::string request = "GET ";
    if (absolute) request += std::string(kHttpScheme) + url.host + ":" + port;
    request += url.target + " HTTP/1.1\r\n";
    request += "Host: " + url.host;
    if (url.port != url.DefaultPort()) request += ":" + port;
    request += "\r\n";
    request += "Accept: " + std::string(kAccept) + "\r\n";
    request += "User-Agent: " + std::string(kUserAgent) + "\r\n";
    if (absolute) request += ProxyAuthorization(proxy);
    if (!cookies.empty()) request += "Cookie: " + std::string(cookies) + "\r\n";
    if (range) {
        request += "Range: bytes=" + std::to_string(range->from) + "-\r\n";
        request += "If-Range: " + range->validator + "\r\n";
    }
    if (FitsHeaderLine(ifChanged.etag)) request += "If-None-Match: " + ifChanged.etag + "\r\n";
    if (FitsHeaderLine(ifChanged.lastModified)) request += "If-Modified-Since: " + ifChanged.lastModified + "\r\n";
    request += "\r\n";
    return request;
}

}  // namespace vel::web

namespace vel::web {

std::string BuildConnectRequest(const Url& url, const ProxySettings& proxy) {
    const std::string authority = url.host + ":" + std::to_string(url.port);
    std::string request = "CONNECT " + authority + " HTTP/1.1\r\n";
    request += "Host: " + authority + "\r\n";
    request += "User-Agent: " + std::string(kUserAgent) + "\r\n";
    request += ProxyAuthorization(proxy);
    request += "\r\n";
    return request;
}

int TunnelAnswerStatus(std::string_view head) {
    // "HTTP/1.x NNN" and a blank or the line's end after it.
    constexpr std::string_view kVersion = "HTTP/1.";
    if (head.size() < kVersion.size() + 5 || head.substr(0, kVersion.size()) != kVersion) return 0;
    const std::string_view rest = head.substr(kVersion.size() + 1);
    if (rest[0] != ' ') return 0;
    int status = 0;
    for (std::size_t at = 1; at <= 3; ++at) {
        if (at >= rest.size() || rest[at] < '0' || rest[at] > '9') return 0;
        status = status * 10 + (rest[at] - '0');
    }
    if (rest.size() > 4 && rest[4] != ' ' && rest[4] != '\r') return 0;
    return status;
}

std::string_view StatusLineOf(std::string_view head) { return head.substr(0, head.find("\r\n")); }

}  // namespace vel::web
