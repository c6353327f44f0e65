#pragma once
// What the stand-in reads of a request: the request line, the headers it needs, where the
// request goes (its own folder or, through it as a proxy, one of the service's hosts) and
// the proxy credentials. Plain C++, no sockets.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace standin {

struct Request {
    std::string line;  // the request line as received, for the log
    std::string method;
    std::string target;  // as received
    std::string version;
    std::vector<std::pair<std::string, std::string>> headers;

    // From the target: absolute form ("http://host[:port]/path?query") marks a proxy request;
    // CONNECT's authority form ("host:port") asks the proxy for a tunnel.
    bool absolute = false;
    bool connect = false;
    std::string host;  // absolute and authority form only, without brackets or port
    int port = 80;
    std::string path;   // "/..." without the query
    std::string query;  // after "?", without it

    const std::string* Header(std::string_view name) const;
    bool WantsClose() const;
};

// Parses the head of a request (request line and headers, without the empty line).
// nullopt when it is not an HTTP/1.x request this stand-in understands.
std::optional<Request> ParseRequest(std::string_view head);

// The value of `key` in a query string ("a=1&b=2"), percent-decoded byte for byte.
std::optional<std::string> QueryValue(std::string_view query, std::string_view key);

std::string PercentDecode(std::string_view text);

// Standard Base64 decoding; nullopt for anything that is not.
std::optional<std::string> Base64Decode(std::string_view text);

// User name and password of a "Basic" Proxy-Authorization value (bytes as sent).
std::optional<std::pair<std::string, std::string>> BasicCredentials(std::string_view headerValue);

// UTF-8 text in the Windows-1251 code page that the wizard sends its texts in. Only ASCII and
// the Russian letters are known; nullopt for anything else.
std::optional<std::string> Utf8ToCp1251(std::string_view utf8);

bool EqualsNoCase(std::string_view a, std::string_view b);

}  // namespace standin
