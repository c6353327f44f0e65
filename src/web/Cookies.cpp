#include "web/Cookies.h"

#include <algorithm>
#include <array>

#include "web/WireText.h"

namespace vel::web {
namespace {

bool HasControl(std::string_view s) {
    return std::any_of(s.begin(), s.end(), [](char c) {
        const auto b = static_cast<unsigned char>(c);
        return (b < 0x20 && c != '\t') || b == 0x7F;
    });
}

bool IsIpAddress(std::string_view host) {
    if (host.find(':') != std::string_view::npos || host.starts_with('[')) return true;
    return !host.empty() &&
           std::all_of(host.begin(), host.end(), [](char c) { return (c >= '0' && c <= '9') || c == '.'; });
}

bool DomainMatches(std::string_view host, std::string_view domain) {
    if (host == domain) return true;
    return host.size() > domain.size() && host.ends_with(domain) && host[host.size() - domain.size() - 1] == '.' &&
           !IsIpAddress(host);
}

bool PathMatches(std::string_view requestPath, std::string_view cookiePath) {
    if (requestPath == cookiePath) return true;
    if (!requestPath.starts_with(cookiePath)) return false;
    return cookiePath.ends_with('/') || requestPath[cookiePath.size()] == '/';
}

std::string DefaultPath(std::string_view requestPath) {
    if (!requestPath.starts_with('/')) return "/";
    const std::size_t slash = requestPath.rfind('/');
    return slash == 0 ? "/" : std::string(requestPath.substr(0, slash));
}

bool IsDateDelimiter(char c) {
    const auto b = static_cast<unsigned char>(c);
    return b == 0x09 || (b >= 0x20 && b <= 0x2F) || (b >= 0x3B && b <= 0x40) || (b >= 0x5B && b <= 0x60) ||
           (b >= 0x7B && b <= 0x7E);
}

// Reads 1..maxDigits digits at the start of `s`; the digits must be followed by a non-digit or
// the end. Returns the count read, 0 if the form does not fit.
std::size_t LeadingNumber(std::string_view s, std::size_t minDigits, std::size_t maxDigits, int& value) {
    std::size_t n = 0;
    value = 0;
    while (n < s.size() && IsAsciiDigit(s[n])) {
        if (n == maxDigits) return 0;
        value = value * 10 + (s[n] - '0');
        ++n;
    }
    return n >= minDigits ? n : 0;
}

bool ParseTime(std::string_view token, int& h, int& m, int& s) {
    std::size_t n = LeadingNumber(token, 1, 2, h);
    if (n == 0 || n >= token.size() || token[n] != ':') return false;
    token.remove_prefix(n + 1);
    n = LeadingNumber(token, 1, 2, m);
    if (n == 0 || n >= token.size() || token[n] != ':') return false;
    token.remove_prefix(n + 1);
    return LeadingNumber(token, 1, 2, s) != 0;
}

// Days since 1970-01-01 of a civil date (proleptic Gregorian).
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

}  // namespace

CookieTime CookieNow() { return std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now()); }

std::optional<CookieTime> ParseCookieDate(std::string_view text) {
    static constexpr std::array<std::string_view, 12> kMonths = {"jan", "feb", "mar", "apr", "may", "jun",
                                                                 "jul", "aug", "sep", "oct", "nov", "dec"};
    bool haveTime = false, haveDay = false, haveMonth = false, haveYear = false;
    int hour = 0, minute = 0, second = 0, day = 0, month = 0, year = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        while (pos < text.size() && IsDateDelimiter(text[pos])) ++pos;
        const std::size_t start = pos;
        while (pos < text.size() && !IsDateDelimiter(text[pos])) ++pos;
        const std::string_view token = text.substr(start, pos - start);
        if (token.empty()) continue;
        int value = 0;
        if (!haveTime && ParseTime(token, hour, minute, second)) {
            haveTime = true;
        } else if (!haveDay && LeadingNumber(token, 1, 2, value)) {
            haveDay = true, day = value;
        } else if (!haveMonth && token.size() >= 3) {
            const std::string prefix = AsciiLower(token.substr(0, 3));
            const auto it = std::find(kMonths.begin(), kMonths.end(), prefix);
            if (it != kMonths.end())
                haveMonth = true, month = static_cast<int>(it - kMonths.begin()) + 1;
            else if (!haveYear && LeadingNumber(token, 2, 4, value))
                haveYear = true, year = value;
        } else if (!haveYear && LeadingNumber(token, 2, 4, value)) {
            haveYear = true, year = value;
        }
    }
    if (haveYear && year >= 70 && year <= 99) year += 1900;
    if (haveYear && year >= 0 && year <= 69) year += 2000;
    if (!haveTime || !haveDay || !haveMonth || !haveYear) return std::nullopt;
    if (day < 1 || day > 31 || year < 1601 || hour > 23 || minute > 59 || second > 59) {
        return std::nullopt;
    }
    const std::int64_t days = DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
    return CookieTime(std::chrono::seconds(days * 86400 + hour * 3600 + minute * 60 + second));
}

void CookieJar::StoreSetCookie(std::string_view value, std::string_view host, std::string_view path, CookieTime now) {
    Store(value, host, path, now);
}

void CookieJar::StoreSetCookie2(std::string_view value, std::string_view host, std::string_view path, CookieTime now) {
    bool quoted = false;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= value.size(); ++i) {
        if (i < value.size() && value[i] == '"') quoted = !quoted;
        if (i == value.size() || (value[i] == ',' && !quoted)) {
            Store(value.substr(start, i - start), host, path, now);
            start = i + 1;
        }
    }
}

void CookieJar::Store(std::string_view text, std::string_view requestHost, std::string_view requestPath,
                      CookieTime now) {
    if (text.size() > kMaxCookieBytes || HasControl(text)) return;
    const std::string host = AsciiLower(requestHost);
    std::size_t semicolon = text.find(';');
    const std::string_view pair = text.substr(0, semicolon);
    const std::size_t equals = pair.find('=');
    if (equals == std::string_view::npos) return;
    Cookie cookie;
    cookie.name = std::string(TrimBlanks(pair.substr(0, equals)));
    cookie.value = std::string(TrimBlanks(pair.substr(equals + 1)));
    if (cookie.name.empty()) return;
    cookie.domain = host;
    cookie.path = DefaultPath(requestPath);

    std::optional<CookieTime> expires;
    std::optional<CookieTime> maxAgeExpiry;
    while (semicolon != std::string_view::npos) {
        const std::size_t next = text.find(';', semicolon + 1);
        const std::string_view attribute =
            text.substr(semicolon + 1, next == std::string_view::npos ? std::string_view::npos : next - semicolon - 1);
        semicolon = next;
        const std::size_t eq = attribute.find('=');
        const std::string name = AsciiLower(TrimBlanks(attribute.substr(0, eq)));
        const std::string_view arg =
            eq == std::string_view::npos ? std::string_view{} : TrimBlanks(attribute.substr(eq + 1));
        if (name == "expires") {
            if (const auto date = ParseCookieDate(arg)) expires = date;
        } else if (name == "max-age") {
            const bool negative = arg.starts_with('-');
            const std::string_view digits = negative ? arg.substr(1) : arg;
            if (digits.empty() || !std::all_of(digits.begin(), digits.end(), IsAsciiDigit)) continue;
            // Ten years is as good as for ever for a wizard run, and cannot overflow.
            constexpr std::int64_t kLongest = 10LL * 366 * 86400;
            std::int64_t seconds = 0;
            for (const char c : digits) seconds = std::min(kLongest, seconds * 10 + (c - '0'));
            maxAgeExpiry = negative || seconds == 0 ? CookieTime{} : now + std::chrono::seconds(seconds);
        } else if (name == "domain") {
            std::string_view domain = arg;
            if (domain.starts_with('.')) domain.remove_prefix(1);
            if (domain.empty()) continue;
            const std::string lower = AsciiLower(domain);
            if (!DomainMatches(host, lower)) return;
            if (lower.find('.') == std::string::npos && lower != host) return;
            cookie.domain = lower;
            cookie.hostOnly = false;
        } else if (name == "path") {
            cookie.path = arg.starts_with('/') ? std::string(arg) : DefaultPath(requestPath);
        } else if (name == "secure") {
            cookie.secure = true;
        }
    }
    cookie.expires = maxAgeExpiry ? maxAgeExpiry : expires;

    const auto same = std::find_if(cookies_.begin(), cookies_.end(), [&](const Cookie& c) {
        return c.name == cookie.name && c.domain == cookie.domain && c.path == cookie.path;
    });
    const bool expired = cookie.expires && *cookie.expires <= now;
    if (same != cookies_.end()) {
        if (expired) {
            cookies_.erase(same);
        } else {
            cookie.created = same->created;
            *same = std::move(cookie);
        }
        return;
    }
    if (expired) return;
    cookie.created = nextCreated_++;
    cookies_.push_back(std::move(cookie));
    std::erase_if(cookies_, [&](const Cookie& c) { return c.expires && *c.expires <= now; });
    if (cookies_.size() > kMaxCookies) {
        cookies_.erase(std::min_element(cookies_.begin(), cookies_.end(),
                                        [](const Cookie& a, const Cookie& b) { return a.created < b.created; }));
    }
}

std::string CookieJar::CookieHeader(std::string_view requestHost, std::string_view requestPath, CookieTime now) const {
    const std::string host = AsciiLower(requestHost);
    std::vector<const Cookie*> matching;
    for (const Cookie& cookie : cookies_) {
        if (cookie.secure || (cookie.expires && *cookie.expires <= now)) continue;
        const bool hostOk = cookie.hostOnly ? host == cookie.domain : DomainMatches(host, cookie.domain);
        if (hostOk && PathMatches(requestPath, cookie.path)) matching.push_back(&cookie);
    }
    std::stable_sort(matching.begin(), matching.end(), [](const Cookie* a, const Cookie* b) {
        if (a->path.size() != b->path.size()) return a->path.size() > b->path.size();
        return a->created < b->created;
    });
    std::string header;
    for (const Cookie* cookie : matching) {
        if (!header.empty()) header += "; ";
        header += cookie->name + "=" + cookie->value;
    }
    return header;
}

}  // namespace vel::web
