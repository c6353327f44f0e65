// Cookie jar: what is kept, and what goes back where.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "web/Cookies.h"

namespace vel::web {
namespace {

using std::chrono::seconds;

const CookieTime kNow = CookieTime(seconds(1'700'000'000));  // 2023-11-14 22:13:20 UTC

struct SetCookie {
    std::string value;
    std::string host = "online.vel-zapis.ru";
    std::string path = "/com/online/server.php";
    bool version2 = false;
};

struct Ask {
    std::string host;
    std::string path;
    std::string header;
};

TEST(CookieJar, MatchingByHostAndPath) {
    struct Case {
        const char* name;
        std::vector<SetCookie> set;
        std::vector<Ask> asks;
    };
    const std::vector<Case> cases = {
        {"host only",
         {{"a=1"}},
         {{"online.vel-zapis.ru", "/com/online/server.php", "a=1"},
          {"ONLINE.vel-zapis.ru", "/com/online/x", "a=1"},
          {"sub.online.vel-zapis.ru", "/com/online/x", ""},
          {"files.vel-zapis.ru", "/com/online/x", ""}}},
        {"default path is the request's folder",
         {{"a=1"}},
         {{"online.vel-zapis.ru", "/com/online", "a=1"},
          {"online.vel-zapis.ru", "/com/onlinex", ""},
          {"online.vel-zapis.ru", "/com", ""}}},
        {"domain attribute",
         {{"a=1; Domain=.vel-zapis.ru; Path=/"}},
         {{"files.vel-zapis.ru", "/upload/x", "a=1"}, {"vel-zapis.ru", "/", "a=1"}, {"evil-vel-zapis.ru", "/", ""}}},
        {"foreign domain ignored",
         {{"a=1; Domain=other.ru; Path=/"}},
         {{"online.vel-zapis.ru", "/", ""}, {"other.ru", "/", ""}}},
        {"top-level domain ignored", {{"a=1; Domain=ru; Path=/"}}, {{"online.vel-zapis.ru", "/", ""}}},
        {"path attribute",
         {{"a=1; path=/com"}},
         {{"online.vel-zapis.ru", "/com", "a=1"},
          {"online.vel-zapis.ru", "/com/x", "a=1"},
          {"online.vel-zapis.ru", "/comx", ""},
          {"online.vel-zapis.ru", "/", ""}}},
        {"relative path attribute means the default",
         {{"a=1; Path=x"}},
         {{"online.vel-zapis.ru", "/com/online/y", "a=1"}, {"online.vel-zapis.ru", "/com", ""}}},
        {"ip address host", {{"a=1; Path=/", "127.0.0.1", "/"}}, {{"127.0.0.1", "/", "a=1"}, {"1.127.0.0.1", "/", ""}}},
        {"longest path first, then oldest",
         {{"a=1; Path=/"}, {"b=2; Path=/com/online"}, {"c=3; Path=/"}},
         {{"online.vel-zapis.ru", "/com/online/server.php", "b=2; a=1; c=3"}}},
        {"same name, domain and path replaces",
         {{"a=1; Path=/"}, {"b=2; Path=/"}, {"a=9; Path=/"}},
         {{"online.vel-zapis.ru", "/", "a=9; b=2"}}},
        {"same name, other path is another cookie",
         {{"a=1; Path=/"}, {"a=2; Path=/com"}},
         {{"online.vel-zapis.ru", "/com/x", "a=2; a=1"}}},
        {"secure cookies never go over plain http", {{"a=1; Secure; Path=/"}}, {{"online.vel-zapis.ru", "/", ""}}},
        {"blanks trimmed, value kept whole",
         {{"  a = x=y \"q\" ; Path=/ ; HttpOnly"}},
         {{"online.vel-zapis.ru", "/", "a=x=y \"q\""}}},
        {"malformed ones ignored",
         {{"novalue; Path=/"}, {"=1; Path=/"}, {"a=1\rX: y; Path=/"}, {"b=\x01; Path=/"}},
         {{"online.vel-zapis.ru", "/", ""}}},
        {"set-cookie2 list",
         {{"a=\"1,2\"; Version=1; Path=/, b=2; Port=\"80,81\"; Path=/", "online.vel-zapis.ru", "/", true}},
         {{"online.vel-zapis.ru", "/", "a=\"1,2\"; b=2"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CookieJar jar;
        for (const SetCookie& s : c.set) {
            if (s.version2)
                jar.StoreSetCookie2(s.value, s.host, s.path, kNow);
            else
                jar.StoreSetCookie(s.value, s.host, s.path, kNow);
        }
        for (const Ask& ask : c.asks) {
            EXPECT_EQ(jar.CookieHeader(ask.host, ask.path, kNow), ask.header) << ask.host << ask.path;
        }
    }
}

TEST(CookieJar, ExpiryAndDeletion) {
    CookieJar jar;
    const auto store = [&](const std::string& value) { jar.StoreSetCookie(value, "h.ru", "/", kNow); };
    const auto header = [&](CookieTime at) { return jar.CookieHeader("h.ru", "/", at); };
    store("keep=1");
    store("short=1; Max-Age=60");
    store("dated=1; Expires=Wed, 15 Nov 2023 00:00:00 GMT");
    store("maxagewins=1; Max-Age=60; Expires=Thu, 01 Jan 2099 00:00:00 GMT");
    store("past=1; Expires=Thu, 01 Jan 1970 00:00:00 GMT");
    EXPECT_EQ(header(kNow), "keep=1; short=1; dated=1; maxagewins=1");
    EXPECT_EQ(header(kNow + seconds(61)), "keep=1; dated=1");
    EXPECT_EQ(header(kNow + seconds(86400)), "keep=1");

    store("keep=2; Max-Age=0");
    store("dated=1; Max-Age=-5");
    EXPECT_EQ(header(kNow), "short=1; maxagewins=1");
    store("short=1; expires=Sun, 06 Nov 1994 08:49:37 GMT");
    EXPECT_EQ(header(kNow), "maxagewins=1");
}

TEST(CookieJar, KeepsAtMostItsCapOldestGoingFirst) {
    CookieJar jar;
    for (std::size_t i = 0; i <= CookieJar::kMaxCookies; ++i) {
        jar.StoreSetCookie("c" + std::to_string(i) + "=1; Path=/", "h.ru", "/", kNow);
    }
    EXPECT_EQ(jar.Size(), CookieJar::kMaxCookies);
    const std::string header = jar.CookieHeader("h.ru", "/", kNow);
    EXPECT_EQ(header.find("c0="), std::string::npos);
    EXPECT_EQ(header.substr(0, 5), "c1=1;");
    jar.StoreSetCookie("big=" + std::string(CookieJar::kMaxCookieBytes, 'x'), "h.ru", "/", kNow);
    EXPECT_EQ(jar.CookieHeader("h.ru", "/", kNow).find("big="), std::string::npos);
}

TEST(CookieDate, FormsServersUse) {
    const auto at = [](int days, int secs) { return CookieTime(seconds(std::int64_t{days} * 86400 + secs)); };
    struct Case {
        std::string text;
        std::optional<CookieTime> time;
    };
    const std::vector<Case> cases = {
        {"Sun, 06 Nov 1994 08:49:37 GMT", at(9075, 31777)},
        {"Sunday, 06-Nov-94 08:49:37 GMT", at(9075, 31777)},
        {"Sun Nov  6 08:49:37 1994", at(9075, 31777)},
        {"Thu, 01 Jan 1970 00:00:00 GMT", at(0, 0)},
        {"Wed, 29 Feb 2024 23:59:59 GMT", at(19782, 86399)},
        {"Fri, 31 Dec 9999 23:59:59 GMT", at(2932896, 86399)},
        {"01 jan 05 1:2:3", at(12784, 3723)},
        {"", std::nullopt},
        {"Sun, 06 Nov 1994", std::nullopt},
        {"Sun, 32 Nov 1994 08:49:37 GMT", std::nullopt},
        {"Sun, 06 Foo 1994 08:49:37 GMT", std::nullopt},
        {"Sun, 06 Nov 1994 24:00:00 GMT", std::nullopt},
        {"Sun, 06 Nov 1600 08:49:37 GMT", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseCookieDate(c.text), c.time) << c.text;
}

}  // namespace
}  // namespace vel::web
