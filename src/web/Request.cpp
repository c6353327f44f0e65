#include "web/Request.h"

#include "web/WireText.h"

namespace vel::web {

std::string BuildGetRequest(const Url& url, const ProxySettings& proxy, std::string_view cookies,
                            const std::optional<RangeRequest>& range, const Validators& ifChanged) {
    const std::string port = std::to_string(url.port);
    std::string request = "GET ";
    if (proxy.Used()) request += "http://" + url.host + ":" + port;
    request += url.target + " HTTP/1.1\r\n";
    request += "Host: " + url.host;
    if (url.port != 80) request += ":" + port;
    request += "\r\n";
    request += "Accept: " + std::string(kAccept) + "\r\n";
    request += "User-Agent: " + std::string(kUserAgent) + "\r\n";
    if (proxy.Used() && proxy.basicAuth) {
        request +=
            "Proxy-Authorization: Basic " + Base64Encode(Utf8ToCp1251(proxy.user + ":" + proxy.password)) + "\r\n";
    }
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
