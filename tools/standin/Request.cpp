/*
 * Turns a request head into a Request and decodes the pieces that the server checks. ParseRequest
 * splits the request line, copies each header in order, and then sorts the target into one of
 * three forms: an absolute proxy target, a CONNECT authority, or a plain path. SplitAuthority does
 * the host and port work for the first two forms. The other functions decode values taken from a
 * parsed request: a query value, a Basic proxy login, and UTF-8 text turned into Windows-1251 so
 * it can be compared byte for byte with what the client sends.
 */
#include "Request.h"

#include <cctype>
#include <cstdint>

namespace standin {
namespace {

// Removes only spaces and tabs, the whitespace allowed around header values; other bytes stay.
std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// Returns -1 for anything that is not a hex digit, so callers can reject a bad escape before using
// the value.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "host", "host:port", "[v6]" or "[v6]:port" of an absolute target; without a port, `port` is
// `defaultPort`, and a default of 0 makes the port one that must be given.
bool SplitAuthority(std::string_view authority, std::string& host, int& port, int defaultPort) {
    // For "[::1]:8080", host becomes "::1" and portText "8080"; for "example:81", host is
    // "example" and portText "81".
    std::string_view portText;
    if (authority.starts_with('[')) {
        const auto close = authority.find(']');
        if (close == std::string_view::npos) return false;
        host = authority.substr(1, close - 1);
        const std::string_view rest = authority.substr(close + 1);
        if (!rest.empty()) {
            if (rest.front() != ':') return false;
            portText = rest.substr(1);
        }
    } else {
        const auto colon = authority.find(':');
        host = authority.substr(0, colon);
        if (colon != std::string_view::npos) portText = authority.substr(colon + 1);
    }
    port = defaultPort;
    if (!portText.empty()) {
        // Rejecting more than five digits first keeps the loop below from overflowing: the largest
        // value it can build is 99999, which is then refused above 65535.
        if (portText.size() > 5) return false;
        port = 0;
        for (const char c : portText) {
            if (c < '0' || c > '9') return false;
            port = port * 10 + (c - '0');
        }
        if (port > 65535) return false;
    }
    // With a default of 0, an authority without a port, or with port "0", is rejected.
    return !host.empty() && (defaultPort != 0 || port != 0);
}

}  // namespace

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // The cast to unsigned char keeps bytes above 0x7F from reaching tolower as negative
        // values.
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

const std::string* Request::Header(std::string_view name) const {
    // Names match without regard to case, and the first of several headers with the same name
    // wins.
    for (const auto& [key, value] : headers) {
        if (EqualsNoCase(key, name)) return &value;
    }
    return nullptr;
}

bool Request::WantsClose() const {
    for (const char* name : {"Connection", "Proxy-Connection"}) {
        if (const std::string* value = Header(name); value && EqualsNoCase(Trim(*value), "close")) return true;
    }
    // HTTP/1.0 always closes here, even when it asks to keep the connection alive.
    return version == "HTTP/1.0";
}

std::optional<Request> ParseRequest(std::string_view head) {
    Request request;
    const auto lineEnd = head.find("\r\n");
    request.line = head.substr(0, lineEnd);
    const std::string_view line = request.line;
    // The target is whatever lies between the first and the last blank, so a target that contains
    // blanks stays whole.
    const auto firstBlank = line.find(' ');
    const auto lastBlank = line.rfind(' ');
    if (firstBlank == std::string_view::npos || lastBlank == firstBlank) return std::nullopt;
    request.method = line.substr(0, firstBlank);
    request.target = line.substr(firstBlank + 1, lastBlank - firstBlank - 1);
    request.version = line.substr(lastBlank + 1);
    if (request.version != "HTTP/1.1" && request.version != "HTTP/1.0") return std::nullopt;
    if (request.method.empty() || request.target.empty()) return std::nullopt;

    // A head with no line end has no headers, so the loop below does nothing.
    std::string_view rest = lineEnd == std::string_view::npos ? std::string_view{} : head.substr(lineEnd + 2);
    while (!rest.empty()) {
        const auto end = rest.find("\r\n");
        const std::string_view header = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 2);
        const auto colon = header.find(':');
        // Each header line needs a name before its colon; the value is trimmed but the name is
        // kept as sent.
        if (colon == std::string_view::npos || colon == 0) return std::nullopt;
        request.headers.emplace_back(std::string(header.substr(0, colon)), std::string(Trim(header.substr(colon + 1))));
    }

    std::string_view target = request.target;
    if (target.size() > 7 && EqualsNoCase(target.substr(0, 7), "http://")) {
        request.absolute = true;
        target.remove_prefix(7);
        const auto pathStart = target.find_first_of("/?");
        if (!SplitAuthority(target.substr(0, pathStart), request.host, request.port, 80)) return std::nullopt;
        target = pathStart == std::string_view::npos ? std::string_view{"/"} : target.substr(pathStart);
    } else if (request.method == "CONNECT") {
        // The authority form, "host:port" (the port is not optional): a tunnel's far end.
        request.connect = true;
        if (!SplitAuthority(target, request.host, request.port, 0)) return std::nullopt;
        // A CONNECT returns here, so its path and query stay empty.
        return request;
    } else if (!target.starts_with('/')) {
        return std::nullopt;  // "*", other schemes
    }
    const auto question = target.find('?');
    request.path = target.substr(0, question);
    if (request.path.empty()) request.path.push_back('/');
    if (question != std::string_view::npos) request.query = target.substr(question + 1);
    return request;
}

std::string PercentDecode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // An escape needs two hex digits after '%'; "%4" or "%zz" is copied unchanged, and '+' is
        // never turned into a blank.
        if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0) {
            out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Keys are compared raw and with case, and the first matching pair wins; "a" with no '=' yields an
// empty value rather than nullopt.
std::optional<std::string> QueryValue(std::string_view query, std::string_view key) {
    while (!query.empty()) {
        const auto amp = query.find('&');
        const std::string_view pair = query.substr(0, amp);
        query = amp == std::string_view::npos ? std::string_view{} : query.substr(amp + 1);
        const auto equals = pair.find('=');
        if (pair.substr(0, equals) != key) continue;
        return PercentDecode(equals == std::string_view::npos ? std::string_view{} : pair.substr(equals + 1));
    }
    return std::nullopt;
}

std::optional<std::string> Base64Decode(std::string_view text) {
    auto value = [](char c) -> int {
        if (c >= 'A' && c <= 'Z') return c - 'A';
        if (c >= 'a' && c <= 'z') return c - 'a' + 26;
        if (c >= '0' && c <= '9') return c - '0' + 52;
        if (c == '+') return 62;
        if (c == '/') return 63;
        return -1;
    };
    // Only padded input is accepted, in groups of four characters, each giving 24 bits.
    if (text.size() % 4 != 0) return std::nullopt;
    std::string out;
    for (std::size_t i = 0; i < text.size(); i += 4) {
        std::uint32_t bits = 0;
        int padding = 0;
        for (std::size_t j = 0; j < 4; ++j) {
            const char c = text[i + j];
            if (c == '=') {
                // '=' may appear only in the last group and only in its third or fourth place, so
                // "A===" fails.
                if (i + 4 != text.size() || j < 2) return std::nullopt;
                ++padding;
                bits <<= 6;
                continue;
            }
            // Once a '=' is seen, no data character may follow it.
            if (padding > 0) return std::nullopt;
            const int v = value(c);
            if (v < 0) return std::nullopt;
            bits = (bits << 6) | static_cast<std::uint32_t>(v);
        }
        // Each '=' removes one byte from the group's output: a group with one '=' gives two bytes,
        // and a group with two gives one.
        out += static_cast<char>((bits >> 16) & 0xFF);
        if (padding < 2) out += static_cast<char>((bits >> 8) & 0xFF);
        if (padding < 1) out += static_cast<char>(bits & 0xFF);
    }
    return out;
}

std::optional<std::pair<std::string, std::string>> BasicCredentials(std::string_view headerValue) {
    headerValue = Trim(headerValue);
    const auto blank = headerValue.find(' ');
    // The scheme name is compared without case, as in "basic dXNl...".
    if (blank == std::string_view::npos || !EqualsNoCase(headerValue.substr(0, blank), "Basic")) return std::nullopt;
    const std::optional<std::string> decoded = Base64Decode(Trim(headerValue.substr(blank + 1)));
    if (!decoded) return std::nullopt;
    const auto colon = decoded->find(':');
    // The split is at the first colon, so the password may contain colons but the user name
    // cannot.
    if (colon == std::string::npos) return std::nullopt;
    return std::make_pair(decoded->substr(0, colon), decoded->substr(colon + 1));
}

std::optional<std::string> Utf8ToCp1251(std::string_view utf8) {
    std::string out;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto byte = static_cast<unsigned char>(utf8[i]);
        if (byte < 0x80) {
            out += static_cast<char>(byte);
            ++i;
            continue;
        }
        // Only one- and two-byte sequences are accepted; any lead byte outside 0xC0–0xDF fails.
        if ((byte & 0xE0) != 0xC0 || i + 1 >= utf8.size()) return std::nullopt;
        const auto next = static_cast<unsigned char>(utf8[i + 1]);
        if ((next & 0xC0) != 0x80) return std::nullopt;
        const unsigned code = ((byte & 0x1Fu) << 6) | (next & 0x3Fu);
        if (code >= 0x410 && code <= 0x44F) {
            // The letters U+0410 through U+044F map in order onto 0xC0 through 0xFF; for example
            // U+0410 gives 0xC0 and U+044F gives 0xC0+0x3F = 0xFF.
            out += static_cast<char>(0xC0 + (code - 0x410));
        } else if (code == 0x401) {
            out += static_cast<char>(0xA8);
        } else if (code == 0x451) {
            out += static_cast<char>(0xB8);
        } else {
            // An overlong form such as 0xC0 0x80 decodes to code 0, which is in no range here and
            // so fails.
            return std::nullopt;
        }
        i += 2;
    }
    return out;
}

}  // namespace standin
