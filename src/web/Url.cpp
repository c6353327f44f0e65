/*
 * Turns a URL string into host, port, TLS flag and request target. SplitUrl drops the fragment,
 * turns backslashes into slashes, matches the scheme without regard to case, and cuts the
 * authority off at the first slash or question mark. It then reads an optional port, checks each
 * host byte, and percent-encodes the unsafe bytes of the path. Error messages carry the input
 * through PeerTextToUtf8, so even bytes that are not UTF-8 read in the message.
 */
#include "web/Url.h"

#include "system/Error.h"
#include "texts/Texts.h"
#include "web/WireText.h"

namespace vel::web {
namespace {

// Refuses controls, blank, DEL, bytes above 0x7E, and also '/', '?' and '@', so "user@host"
// authorities are rejected.
bool IsHostByte(char c) {
    const auto b = static_cast<unsigned char>(c);
    return b > 0x20 && b < 0x7F && c != '/' && c != '?' && c != '@';
}

}  // namespace

Url OverTls(Url url) {
    if (!url.tls && url.port == kHttpPort) url.port = kHttpsPort;
    url.tls = true;
    return url;
}

std::string Url::Path() const { return target.substr(0, target.find('?')); }

Url SplitUrl(std::string_view text) {
    // The fragment is cut before backslashes are replaced, so a backslash after '#' never matters.
    std::string url(text.substr(0, text.find('#')));
    for (char& c : url) {
        if (c == '\\') c = '/';
    }
    Url result;
    const auto startsWith = [&url](std::string_view scheme) {
        return url.size() >= scheme.size() && EqualsNoCase(std::string_view(url).substr(0, scheme.size()), scheme);
    };
    std::string_view rest;
    if (startsWith(kHttpScheme)) {
        rest = std::string_view(url).substr(kHttpScheme.size());
    } else if (startsWith(kHttpsScheme)) {
        rest = std::string_view(url).substr(kHttpsScheme.size());
        result.tls = true;
        result.port = kHttpsPort;
    } else {
        throw Error(Text(TextId::UnsupportedUrl, {PeerTextToUtf8(url)}));
    }
    const std::size_t authorityEnd = rest.find_first_of("/?");
    const std::string_view authority = rest.substr(0, authorityEnd);
    const std::string_view pathAndQuery =
        authorityEnd == std::string_view::npos ? std::string_view{} : rest.substr(authorityEnd);

    std::string_view host = authority;
    const std::size_t colon = authority.rfind(':');
    const bool bracketed = authority.starts_with('[');
    // The last colon splits off a port unless it lies inside brackets: "[::1]:8080" gives host
    // "[::1]" and port 8080, while "[::1]" stays whole.
    if (colon != std::string_view::npos && (!bracketed || authority.rfind(']') < colon)) {
        host = authority.substr(0, colon);
        const std::string_view portText = authority.substr(colon + 1);
        unsigned long port = 0;
        const auto badPort = [&] { return Error(Text(TextId::InvalidUrlPort, {PeerTextToUtf8(authority)})); };
        // At most five digits keeps the sum far from overflow; "99999" passes the digit loop and
        // is then refused by the range check, and "080" is read as 80.
        if (portText.empty() || portText.size() > 5) throw badPort();
        for (const char c : portText) {
            if (c < '0' || c > '9') throw badPort();
            port = port * 10 + static_cast<unsigned long>(c - '0');
        }
        if (port == 0 || port > 65535) throw badPort();
        result.port = static_cast<std::uint16_t>(port);
    }
    if (host.empty()) throw Error(Text(TextId::NoUrlHost, {PeerTextToUtf8(url)}));
    for (const char c : host) {
        if (!IsHostByte(c)) throw Error(Text(TextId::InvalidUrlHost, {PeerTextToUtf8(url)}));
    }
    result.host = std::string(host);

    // An empty or query-only remainder still gets a leading "/".
    if (!pathAndQuery.starts_with('/')) result.target += '/';
    for (const char c : pathAndQuery) {
        const auto b = static_cast<unsigned char>(c);
        // Only bytes that would break the request line are encoded; '%' is kept, so escapes
        // already present pass through unchanged.
        if (b <= 0x20 || b >= 0x7F) {
            result.target += PercentEncode(std::string_view(&c, 1));
        } else {
            result.target += c;
        }
    }
    return result;
}

}  // namespace vel::web
