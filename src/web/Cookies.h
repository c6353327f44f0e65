#pragma once
// Cookies that responses set, kept in memory for the life of the client and sent back to the
// hosts and paths they belong to.
//
// Rules: a cookie without a Domain attribute goes back only to the host that set it; with one,
// to that domain and its subdomains, provided the setting host lies in it (otherwise the cookie
// is ignored, as is a Domain without a dot). Path as given, or the folder of the request path.
// Max-Age wins over Expires; an expiry in the past deletes. Secure cookies are never sent over
// this plain-HTTP client. Cookies with control characters or longer than 4096 bytes are
// ignored; at most 300 are kept, the oldest going first.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vel::web {

using CookieTime = std::chrono::sys_seconds;

CookieTime CookieNow();

// A date of an Expires attribute, read the forgiving way browsers read it
// ("Wed, 09 Jun 2021 10:18:14 GMT", "Wednesday, 09-Jun-21 10:18:14 GMT", ...).
std::optional<CookieTime> ParseCookieDate(std::string_view text);

class CookieJar {
public:
    static constexpr std::size_t kMaxCookies = 300;
    static constexpr std::size_t kMaxCookieBytes = 4096;

    // The value of one Set-Cookie header of a response to a request for `host` and `path`.
    void StoreSetCookie(std::string_view value, std::string_view host, std::string_view path, CookieTime now);
    // The value of one Set-Cookie2 header: cookies separated by commas outside quotes.
    void StoreSetCookie2(std::string_view value, std::string_view host, std::string_view path, CookieTime now);

    // "a=1; b=2" for a request to `host` and `path`, longest path first; empty when none match.
    std::string CookieHeader(std::string_view host, std::string_view path, CookieTime now) const;

    std::size_t Size() const { return cookies_.size(); }

private:
    struct Cookie {
        std::string name;
        std::string value;
        std::string domain;  // lower case
        std::string path;
        bool hostOnly = true;
        bool secure = false;
        std::optional<CookieTime> expires;
        std::uint64_t created = 0;
    };

    void Store(std::string_view text, std::string_view host, std::string_view path, CookieTime now);

    std::vector<Cookie> cookies_;
    std::uint64_t nextCreated_ = 0;
};

}  // namespace vel::web
