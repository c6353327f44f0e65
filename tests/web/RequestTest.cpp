// URL splitting and the request bytes.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "system/Error.h"
#include "web/Request.h"
#include "web/Url.h"

namespace vel::web {
namespace {

TEST(SplitUrl, PartsOfAccepted) {
    struct Case {
        std::string url;
        std::string host;
        int port;
        std::string target;
        bool tls = false;
    };
    const std::vector<Case> cases = {
        {"http://online.vel-zapis.ru/com/online/server.php?mode=login&id=1&pass=2", "online.vel-zapis.ru", 80,
         "/com/online/server.php?mode=login&id=1&pass=2"},
        {"HTTP://Host.Example:8080/a", "Host.Example", 8080, "/a"},
        {"http://h", "h", 80, "/"},
        {"http://h?q=1", "h", 80, "/?q=1"},
        {"http://h/a\\b\\c?x=\\", "h", 80, "/a/b/c?x=/"},
        {"http:\\\\h\\up", "h", 80, "/up"},
        {"http://h/p?id=1#frag&pass=2", "h", 80, "/p?id=1"},
        {"http://h/p#a#b", "h", 80, "/p"},
        {"http://h/a b\r\n?\xc8", "h", 80, "/a%20b%0D%0A?%C8"},
        {"http://127.0.0.1:65535/", "127.0.0.1", 65535, "/"},
        {"http://[::1]:81/", "[::1]", 81, "/"},
        {"https://files.vel-zapis.ru/upload/x?5", "files.vel-zapis.ru", 443, "/upload/x?5", true},
        {"HTTPS://localhost:8443", "localhost", 8443, "/", true},
        {"https://h:80/", "h", 80, "/", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        const Url url = SplitUrl(c.url);
        EXPECT_EQ(url.host, c.host);
        EXPECT_EQ(url.port, c.port);
        EXPECT_EQ(url.target, c.target);
        EXPECT_EQ(url.tls, c.tls);
    }
    EXPECT_EQ(SplitUrl("http://h/a/b?c=/d").Path(), "/a/b");
}

TEST(SplitUrl, RejectedUrls) {
    for (const std::string url :
         {"httpss://h/", "ftp://h/", "https://", "https://h:0/", "h/path", "http://", "http:///p", "http://h:/",
          "http://h:0/", "http://h:65536/", "http://h:8x/", "http://a b/", "http://#h/", "http://user@h/"}) {
        EXPECT_THROW(SplitUrl(url), Error) << url;
    }
}

TEST(BuildGetRequest, ExactBytes) {
    const Url login = SplitUrl("http://online.vel-zapis.ru/com/online/server.php?mode=login&id=7&pass=x");
    ProxySettings direct;
    ProxySettings proxy{"10.0.0.1", 3128, "", "", false};
    ProxySettings proxyAuth{"10.0.0.1", 3128, "Aladdin", "open sesame", true};
    ProxySettings authWithoutProxy{"", 3128, "Aladdin", "open sesame", true};
    ProxySettings cyrillicAuth{"p", 1, "Иван", "пароль", true};
    const std::string tail = "Accept: text/html, */*\r\nUser-Agent: Mozilla/3.0 (compatible; Indy Library)\r\n";
    struct Case {
        const char* name;
        Url url;
        ProxySettings proxy;
        std::string cookies;
        std::string bytes;
        std::optional<RangeRequest> range = std::nullopt;
    };
    const std::vector<Case> cases = {
        {"direct", login, direct, "",
         "GET /com/online/server.php?mode=login&id=7&pass=x HTTP/1.1\r\nHost: online.vel-zapis.ru\r\n" + tail + "\r\n"},
        {"through a proxy", login, proxy, "",
         "GET http://online.vel-zapis.ru:80/com/online/server.php?mode=login&id=7&pass=x HTTP/1.1\r\n"
         "Host: online.vel-zapis.ru\r\n" +
             tail + "\r\n"},
        {"proxy with basic authentication", login, proxyAuth, "",
         "GET http://online.vel-zapis.ru:80/com/online/server.php?mode=login&id=7&pass=x HTTP/1.1\r\n"
         "Host: online.vel-zapis.ru\r\n" +
             tail + "Proxy-Authorization: Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ==\r\n\r\n"},
        {"credentials never go to the web server", login, authWithoutProxy, "",
         "GET /com/online/server.php?mode=login&id=7&pass=x HTTP/1.1\r\nHost: online.vel-zapis.ru\r\n" + tail + "\r\n"},
        {"credentials in Windows-1251", SplitUrl("http://h/"), cyrillicAuth, "",
         // Base64 of "\xc8\xe2\xe0\xed:\xef\xe0\xf0\xee\xeb\xfc"
         "GET http://h:80/ HTTP/1.1\r\nHost: h\r\n" + tail + "Proxy-Authorization: Basic yOLg7Trv4PDu6/w=\r\n\r\n"},
        {"cookies last", login, proxyAuth, "a=1; b=2",
         "GET http://online.vel-zapis.ru:80/com/online/server.php?mode=login&id=7&pass=x HTTP/1.1\r\n"
         "Host: online.vel-zapis.ru\r\n" +
             tail + "Proxy-Authorization: Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ==\r\nCookie: a=1; b=2\r\n\r\n"},
        {"the rest of a body, after everything else", SplitUrl("http://h/upload/x?5"), proxyAuth, "a=1",
         "GET http://h:80/upload/x?5 HTTP/1.1\r\nHost: h\r\n" + tail +
             "Proxy-Authorization: Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ==\r\nCookie: a=1\r\n"
             "Range: bytes=1048576-\r\nIf-Range: \"5f-3a\"\r\n\r\n",
         RangeRequest{1048576, "\"5f-3a\""}},
        {"other port in Host", SplitUrl("http://127.0.0.1:8081/upload/x?5"), direct, "",
         "GET /upload/x?5 HTTP/1.1\r\nHost: 127.0.0.1:8081\r\n" + tail + "\r\n"},
        {"other port through a proxy", SplitUrl("http://h:8081/x"), proxy, "",
         "GET http://h:8081/x HTTP/1.1\r\nHost: h:8081\r\n" + tail + "\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(BuildGetRequest(c.url, c.proxy, c.cookies, c.range), c.bytes);
    }
}

// An address asked for inside TLS: its port 80 becomes 443, any other stays.
TEST(SplitUrl, OverTlsTakesTheHttpsPort) {
    const struct {
        const char* url;
        int port;
    } cases[] = {{"http://h/a", 443}, {"http://h:8080/a", 8080}, {"https://h/a", 443}, {"https://h:80/a", 80}};
    for (const auto& c : cases) {
        const Url url = OverTls(SplitUrl(c.url));
        EXPECT_TRUE(url.tls) << c.url;
        EXPECT_EQ(url.port, c.port) << c.url;
        EXPECT_EQ(url.target, "/a") << c.url;
    }
}

// Inside the tunnel the request is the host's own: neither the absolute target nor the proxy's
// credentials go in it (they went to the proxy in the CONNECT alone, which names the host and
// port and nothing of the path, where the client's password is).
TEST(BuildGetRequest, InsideTheTunnelTheProxyIsNotSpokenTo) {
    const Url login = SplitUrl("https://online.vel-zapis.ru/com/online/server.php?mode=login&id=7&pass=x");
    const ProxySettings proxyAuth{"10.0.0.1", 3128, "Aladdin", "open sesame", true};
    const std::string tail = "Accept: text/html, */*\r\nUser-Agent: Mozilla/3.0 (compatible; Indy Library)\r\n";
    EXPECT_EQ(
        BuildGetRequest(login, proxyAuth, ""),
        "GET /com/online/server.php?mode=login&id=7&pass=x HTTP/1.1\r\nHost: online.vel-zapis.ru\r\n" + tail + "\r\n");
    EXPECT_EQ(BuildGetRequest(SplitUrl("https://h:8443/x"), ProxySettings{}, ""),
              "GET /x HTTP/1.1\r\nHost: h:8443\r\n" + tail + "\r\n");
    const std::string agent = "User-Agent: Mozilla/3.0 (compatible; Indy Library)\r\n";
    EXPECT_EQ(BuildConnectRequest(login, proxyAuth),
              "CONNECT online.vel-zapis.ru:443 HTTP/1.1\r\nHost: online.vel-zapis.ru:443\r\n" + agent +
                  "Proxy-Authorization: Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ==\r\n\r\n");
    EXPECT_EQ(BuildConnectRequest(SplitUrl("https://h/"), ProxySettings{"p", 1, "", "", false}),
              "CONNECT h:443 HTTP/1.1\r\nHost: h:443\r\n" + agent + "\r\n");
}

TEST(TunnelAnswerStatus, StatusOfTheProxysAnswer) {
    const struct {
        const char* head;
        int status;
    } cases[] = {
        {"HTTP/1.1 200 Connection established\r\n\r\n", 200},
        {"HTTP/1.0 200\r\n\r\n", 200},
        {"HTTP/1.1 407 Proxy Authentication Required\r\nProxy-Authenticate: Basic\r\n\r\n", 407},
        {"HTTP/1.1 2000 x\r\n\r\n", 0},
        {"HTTP/2 200\r\n\r\n", 0},
        {"HTTP/1.1 20\r\n\r\n", 0},
        {"SSH-2.0-OpenSSH_9.2\r\n\r\n", 0},
        {"", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(TunnelAnswerStatus(c.head), c.status) << c.head;
    EXPECT_EQ(StatusLineOf("HTTP/1.1 403 Forbidden\r\nX: y\r\n\r\n"), "HTTP/1.1 403 Forbidden");
}

}  // namespace
}  // namespace vel::web
