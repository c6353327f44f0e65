// The Winsock client against a loopback peer, reached through the proxy settings as a clinic
// behind a proxy would reach the service, or directly by another host.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/LoopbackPeer.h"
#include "support/MessageOf.h"
#include "system/Error.h"
#include "texts/Texts.h"
#include "web/Client.h"
#include "web/ClientTexts.h"
#include "web/Hosts.h"
#include "web/LoginRequest.h"

namespace vel::web {
namespace {

using test::LoopbackPeer;
using test::Raised;
using test::SocketFailure;
using Script = LoopbackPeer::Script;
using ::testing::ElementsAre;

const std::string kLoginUrl = BuildLoginUrl(kWebHost, "12345", "secret");
const std::string kLoginTarget = "http://online.vel-zapis.ru:80/com/online/server.php?mode=login&id=12345&pass=secret";
const std::string kTail = "Accept: text/html, */*\r\nUser-Agent: Mozilla/3.0 (compatible; Indy Library)\r\n";

std::string Ok(const std::string& body) {
    return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// A client that goes through the peer as its proxy, with limits that keep stalls short.
void UseProxy(Client& client, const LoopbackPeer& peer) {
    client.proxy.host = "127.0.0.1";
    client.proxy.port = peer.Port();
    client.limits.connectMs = 5000;
    client.limits.response.idleMs = 1500;
}

std::string ErrorOf(Client& client, const std::string& url) {
    return vel::test::MessageOf([&] { client.Get(url); });
}

using Clock = std::chrono::steady_clock;
long long SecondsSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - start).count();
}

TEST(ClientRequest, ExactBytesOnTheWire) {
    struct Case {
        const char* name;
        ProxySettings proxy;  // host and port are filled with the peer's
        bool viaProxy;
        std::string expected;  // with PORT for the peer's port
    };
    const std::vector<Case> cases = {
        {"through the proxy",
         {"", 0, "", "", false},
         true,
         "GET " + kLoginTarget + " HTTP/1.1\r\nHost: online.vel-zapis.ru\r\n" + kTail + "\r\n"},
        {"through the proxy with basic authentication",
         {"", 0, "clinic", "p@ss:w", true},
         true,
         "GET " + kLoginTarget + " HTTP/1.1\r\nHost: online.vel-zapis.ru\r\n" + kTail +
             "Proxy-Authorization: Basic Y2xpbmljOnBAc3M6dw==\r\n\r\n"},
        {"directly to another host",
         {"", 0, "clinic", "secret", true},
         false,
         "GET /com/online/server.php?mode=login&id=12345&pass=secret HTTP/1.1\r\nHost: 127.0.0.1:PORT\r\n" + kTail +
             "\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackPeer peer({Script().Request().Respond(Ok("1"))});
        Client client;
        client.proxy = c.proxy;
        std::string url = kLoginUrl;
        if (c.viaProxy) {
            client.proxy.host = "127.0.0.1";
            client.proxy.port = peer.Port();
        } else {
            url = "http://127.0.0.1:" + std::to_string(peer.Port()) +
                  "/com/online/server.php?mode=login&id=12345&pass=secret";
        }
        EXPECT_EQ(client.Get(url), "1");
        std::string expected = c.expected;
        if (const auto at = expected.find("PORT"); at != std::string::npos) {
            expected.replace(at, 4, std::to_string(peer.Port()));
        }
        EXPECT_THAT(peer.Requests(), ElementsAre(expected));
    }
}

TEST(ClientRequest, CookiesOfAnEarlierResponseGoBack) {
    LoopbackPeer peer({Script()
                           .Request()
                           .Respond("HTTP/1.1 200 OK\r\nSet-Cookie: sid=42; Path=/\r\nContent-Length: 1\r\n\r\n0")
                           .Request()
                           .Respond(Ok("1"))});
    Client client;
    UseProxy(client, peer);
    EXPECT_EQ(client.Get(kLoginUrl), "0");
    EXPECT_EQ(client.Get(kLoginUrl), "1");
    const auto requests = peer.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].find("Cookie:"), std::string::npos);
    EXPECT_EQ(requests[1],
              "GET " + kLoginTarget + " HTTP/1.1\r\nHost: online.vel-zapis.ru\r\n" + kTail + "Cookie: sid=42\r\n\r\n");
    EXPECT_EQ(peer.Accepted(), 1) << "the second request reused the connection";
}

TEST(ClientRequest, TypedCredentialsArrivePercentEncoded) {
    LoopbackPeer peer({Script().Request().Respond(Ok("1"))});
    Client client;
    UseProxy(client, peer);
    client.Get(BuildLoginUrl(kWebHost, "1 2&3+4#5\\6\r\nИв", "пароль"));
    ASSERT_EQ(peer.Requests().size(), 1u);
    const std::string request = peer.Requests().front();
    EXPECT_EQ(request.substr(0, request.find("\r\n")),
              "GET http://online.vel-zapis.ru:80/com/online/server.php?mode=login"
              "&id=1%202%263%2B4%235%5C6%0D%0A%C8%E2&pass=%EF%E0%F0%EE%EB%FC HTTP/1.1");
}

TEST(ClientResponse, BodiesOfAcceptedResponses) {
    struct Case {
        const char* name;
        std::string response;
        bool closeAfter;  // read-to-close bodies need the peer to close
        std::string body;
    };
    const std::vector<Case> cases = {
        {"one", Ok("1"), false, "1"},
        {"one and a line end", Ok("1\r\n"), false, "1\r\n"},
        {"blank and one", Ok(" 1"), false, " 1"},
        {"zero", Ok("0"), false, "0"},
        {"empty", Ok(""), false, ""},
        {"204", "HTTP/1.1 204 No Content\r\n\r\n", false, ""},
        {"chunked", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n1\r\n1\r\n0\r\n\r\n", false, "1"},
        {"read to close", "HTTP/1.1 200 OK\r\n\r\n1", true, "1"},
        {"interim 100 first", "HTTP/1.1 100 Continue\r\n\r\n" + Ok("1"), false, "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Script script;
        script.Request().Respond(c.response);
        if (c.closeAfter) script.Hangup();
        LoopbackPeer peer({script});
        Client client;
        UseProxy(client, peer);
        EXPECT_EQ(client.Get(kLoginUrl), c.body);
    }
}

TEST(ClientResponse, ResponseInSmallPiecesWithPauses) {
    const std::string body(5000, 'z');
    LoopbackPeer peer({Script().Request().Trickle(Ok(body), 700, 30)});
    Client client;
    UseProxy(client, peer);
    std::vector<std::uint8_t> into = {1, 2, 3};
    client.Get(kLoginUrl, into);
    EXPECT_EQ(std::string(into.begin(), into.end()), body);
}

TEST(ClientResponse, RefusedResponsesRaiseTheStatusLineAndAreNotFollowed) {
    struct Case {
        const char* name;
        std::string response;
        std::string error;
    };
    const std::vector<Case> cases = {
        {"302", "HTTP/1.1 302 Found\r\nLocation: http://127.0.0.1:1/\r\nContent-Length: 3\r\n\r\nabc",
         "HTTP/1.1 302 Found"},
        {"404", "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n", "HTTP/1.1 404 Not Found"},
        {"500", "HTTP/1.1 500 Internal Server Error\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nno\r\n0\r\n\r\n",
         "HTTP/1.1 500 Internal Server Error"},
        {"401", "HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"x\"\r\nContent-Length: 2\r\n\r\nno",
         "HTTP/1.1 401 Unauthorized"},
        {"200 with Location", "HTTP/1.1 200 OK\r\nLocation: /elsewhere\r\nContent-Length: 1\r\n\r\n1",
         "HTTP/1.1 200 OK"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same connection then responds to a second request: the body was drained.
        LoopbackPeer peer({Script().Request().Respond(c.response).Request().Respond(Ok("after"))});
        Client client;
        UseProxy(client, peer);
        EXPECT_EQ(ErrorOf(client, kLoginUrl), c.error);
        EXPECT_EQ(client.Get(kLoginUrl), "after");
        EXPECT_EQ(peer.Requests().size(), 2u);
        EXPECT_EQ(peer.Accepted(), 1);
    }
}

TEST(ClientFailure, BrokenPeers) {
    struct Case {
        const char* name;
        Script script;
        std::string error;
    };
    const std::vector<Case> cases = {
        {"closes before the status line", Script().Request().Hangup(), Raised(TextId::ConnectionClosed)},
        {"closes within the body",
         Script().Request().Respond("HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\nabc").Hangup(),
         Raised(TextId::ConnectionClosed)},
        {"line over the limit",
         Script().Request().Respond("HTTP/1.1 200 OK\r\nX: " + std::string(16382, 'x') + "\r\n\r\n"),
         Raised(TextId::MaxLineExceeded)},
        {"stalls before responding", Script().Request().Stall(), SocketFailure("10060", TextId::WsaConnectionTimedOut)},
        {"stalls within an accepted body",
         Script().Request().Respond("HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\nabc").Stall(),
         SocketFailure("10060", TextId::WsaConnectionTimedOut)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackPeer peer({c.script});
        Client client;
        UseProxy(client, peer);
        const auto start = Clock::now();
        EXPECT_EQ(ErrorOf(client, kLoginUrl), c.error);
        EXPECT_LT(SecondsSince(start), 30) << "did not hang";
    }
}

TEST(ClientFailure, ResetByThePeer) {
    // Windows reports a reset as 10054; Wine turns it into an orderly close. Either way the
    // request fails at once and the read in progress ends.
    const auto resetOrClosed =
        ::testing::AnyOf(SocketFailure("10054", TextId::WsaConnectionResetByPeer), Raised(TextId::ConnectionClosed));
    {
        LoopbackPeer peer({Script().Request().Abort()});
        Client client;
        UseProxy(client, peer);
        EXPECT_THAT(ErrorOf(client, kLoginUrl), resetOrClosed);
    }
    {
        LoopbackPeer peer(
            {Script().Request().Respond("HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\nabc").Wait(100).Abort()});
        Client client;
        UseProxy(client, peer);
        int ends = 0;
        client.onBodyEnd = [&] { ++ends; };
        EXPECT_THAT(ErrorOf(client, kLoginUrl), resetOrClosed);
        EXPECT_EQ(ends, 1);
    }
}

// A peer that keeps the request alive with a byte now and then is given up on once the response
// has come slower than the least rate over its window; a slow but steady one is not.
TEST(ClientFailure, ResponseSlowerThanTheLeastRateTimesOut) {
    const std::string head = "HTTP/1.1 200 OK\r\nContent-Length: 2000\r\n\r\n";
    const struct {
        const char* name;
        std::size_t piece;
        std::string error;
    } cases[] = {
        {"a byte every 100 ms", 1, SocketFailure("10060", TextId::WsaConnectionTimedOut)},
        {"100 bytes every 100 ms", 100, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackPeer peer({Script().Request().Respond(head).Trickle(std::string(2000, 'b'), c.piece, 100).Hangup()});
        Client client;
        UseProxy(client, peer);
        client.limits.slowWindowMs = 1000;
        client.limits.minBytesPerSecond = 500;
        const auto start = Clock::now();
        EXPECT_EQ(ErrorOf(client, kLoginUrl), c.error);
        EXPECT_LT(SecondsSince(start), 5) << "given up on soon after the window";
    }
}

TEST(ClientFailure, HeaderSectionOverItsCap) {
    std::string headers = "HTTP/1.1 200 OK\r\n";
    while (headers.size() < 70000) headers += "X-Filler: " + std::string(100, 'f') + "\r\n";
    LoopbackPeer peer({Script().Request().Respond(headers + "\r\n")});
    Client client;
    UseProxy(client, peer);
    client.limits.response.headerCap = 64 * 1024;
    EXPECT_EQ(ErrorOf(client, kLoginUrl), Raised(TextId::HeaderOverLimit, {"65536"}));
}

TEST(ClientFailure, FailedBodyThatStallsDrainsForTwoSeconds) {
    LoopbackPeer peer({Script().Request().Respond("HTTP/1.1 404 Not Found\r\nContent-Length: 10\r\n\r\nabc").Stall()});
    Client client;
    UseProxy(client, peer);
    client.limits = Client::Limits{};  // the real waits: 2 s for the drain, a minute otherwise
    const auto start = Clock::now();
    EXPECT_EQ(ErrorOf(client, kLoginUrl), Raised(TextId::ReadTimeout));
    EXPECT_LT(SecondsSince(start), 30) << "the drain wait, not the idle one";
}

TEST(ClientFailure, LoginResponseLongerThanItsCap) {
    const std::string big(100 * 1024, 'x');
    // The first connection is dropped when the cap is hit; the second request opens another.
    LoopbackPeer peer({Script().Request().Respond(Ok(big)), Script().Request().Respond(Ok(big))});
    Client client;
    UseProxy(client, peer);
    client.limits.textBodyCap = 64 * 1024;
    EXPECT_EQ(ErrorOf(client, kLoginUrl), Raised(TextId::BodyOverLimit, {"65536"}));
    std::vector<std::uint8_t> into;
    client.Get(kLoginUrl, into);  // a package may be larger
    EXPECT_EQ(into.size(), big.size());
}

// With https through the proxy, the proxy is asked for a tunnel and for nothing else: the CONNECT
// names the host and port alone and carries the proxy's basic authentication. A proxy that does not
// open it, and a peer at the tunnel's end that does not speak TLS, end the request with their
// reason before anything of it went out: the only request the proxy ever reads is the CONNECT.
TEST(ClientTunnel, OnlyTheConnectGoesOutUntilTheTunnelIsSafe) {
    const std::string connect =
        "CONNECT online.vel-zapis.ru:443 HTTP/1.1\r\nHost: online.vel-zapis.ru:443\r\n"
        "User-Agent: Mozilla/3.0 (compatible; Indy Library)\r\nProxy-Authorization: Basic Y2xpbmljOnBAc3M6dw==\r\n\r\n";
    const struct {
        const char* name;
        Script script;
        std::string said;  // in the error's text
    } cases[] = {
        {"authentication refused",
         Script().Request().Respond("HTTP/1.1 407 Proxy Authentication Required\r\nProxy-Authenticate: Basic "
                                    "realm=\"clinic\"\r\nContent-Length: 0\r\n\r\n"),
         "HTTP/1.1 407 Proxy Authentication Required"},
        {"tunnels refused, with a body",
         Script().Request().Respond("HTTP/1.1 403 Forbidden\r\nContent-Length: 5\r\n\r\nnope!"),
         "HTTP/1.1 403 Forbidden"},
        {"closed without an answer", Script().Request().Hangup(), std::string(Text(TextId::ConnectionClosed))},
        {"not an HTTP proxy", Script().Request().Respond("SSH-2.0-OpenSSH_9.2\r\n\r\n"), "SSH-2.0-OpenSSH_9.2"},
        {"no TLS at the tunnel's end",
         Script().Request().Respond("HTTP/1.1 200 Connection established\r\n\r\nHTTP/1.1 200 OK\r\n\r\n").Hangup(),
         Text(TextId::TlsFailed, {"online.vel-zapis.ru", ""})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackPeer peer({c.script});
        Client client;
        UseProxy(client, peer);
        client.proxy.user = "clinic";
        client.proxy.password = "p@ss:w";
        client.proxy.basicAuth = true;
        client.https = true;
        const std::string error = ErrorOf(client, kLoginUrl);
        EXPECT_NE(error.find(c.said), std::string::npos) << error;
        EXPECT_EQ(error.find("secret"), std::string::npos) << error;
        EXPECT_THAT(peer.Requests(), ElementsAre(connect));
    }
}

TEST(ClientConnect, FailuresOfTheConnection) {
    Client client;
    client.limits.connectMs = 5000;
    struct Case {
        const char* name;
        std::string proxyHost;
        std::int32_t proxyPort;
        std::string error;
    };
    const std::vector<Case> cases = {
        {"refused", "127.0.0.1", test::ClosedPort(), SocketFailure("10061", TextId::WsaConnectionRefused)},
        {"unresolvable proxy", "no-such-proxy.invalid", 3128, SocketFailure("11001", TextId::WsaHostNotFound)},
        {"address with a port written into it", "127.0.0.1:3128", 3128,
         SocketFailure("11001", TextId::WsaHostNotFound)},
        {"port out of range", "127.0.0.1", 70000, Raised(TextId::NotAProxyPort, {"70000"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        client.proxy.host = c.proxyHost;
        client.proxy.port = c.proxyPort;
        EXPECT_EQ(ErrorOf(client, kLoginUrl), c.error);
    }
    client.proxy.host.clear();
    EXPECT_EQ(ErrorOf(client, "http://no-such-host.invalid/x"), SocketFailure("11001", TextId::WsaHostNotFound));
}

TEST(ClientConnect, PortZeroFailsWithoutHanging) {
    Client client;
    client.proxy.host = "127.0.0.1";
    client.proxy.port = 0;
    client.limits.connectMs = 5000;
    EXPECT_THAT(ErrorOf(client, kLoginUrl), ::testing::StartsWith(Raised(TextId::SocketError, {""})));
}

TEST(ClientConnect, AttemptThatGetsNoResponseTimesOut) {
    test::SilentListener silent;
    Client client;
    client.proxy.host = "127.0.0.1";
    client.proxy.port = silent.Port();
    client.limits.connectMs = 500;
    const auto start = Clock::now();
    EXPECT_EQ(ErrorOf(client, kLoginUrl), SocketFailure("10060", TextId::WsaConnectionTimedOut));
    EXPECT_LT(SecondsSince(start), 30) << "did not hang";
}

TEST(ClientConnection, KeptOpenReusedAndClosed) {
    // Keep-alive: one connection for two requests.
    {
        LoopbackPeer peer({Script().Request().Respond(Ok("a")).Request().Respond(Ok("b"))});
        Client client;
        UseProxy(client, peer);
        EXPECT_EQ(client.Get(kLoginUrl), "a");
        EXPECT_EQ(client.Get(kLoginUrl), "b");
        EXPECT_EQ(peer.Accepted(), 1);
    }
    // "Connection: close" and "Proxy-Connection: close": a new connection each time.
    for (const std::string header : {"Connection: close", "Proxy-Connection: Close"}) {
        SCOPED_TRACE(header);
        const std::string response = "HTTP/1.1 200 OK\r\n" + header + "\r\nContent-Length: 1\r\n\r\n";
        LoopbackPeer peer({Script().Request().Respond(response + "a"), Script().Request().Respond(response + "b")});
        Client client;
        UseProxy(client, peer);
        EXPECT_EQ(client.Get(kLoginUrl), "a");
        EXPECT_EQ(client.Get(kLoginUrl), "b");
        EXPECT_EQ(peer.Accepted(), 2);
    }
    // The server drops a kept connection while it is idle: the next request opens a new one.
    {
        LoopbackPeer peer({Script().Request().Respond(Ok("a")).Hangup(), Script().Request().Respond(Ok("b"))});
        Client client;
        UseProxy(client, peer);
        EXPECT_EQ(client.Get(kLoginUrl), "a");
        ASSERT_TRUE(peer.WaitFinished(1, 5000));
        EXPECT_EQ(client.Get(kLoginUrl), "b");
        EXPECT_EQ(peer.Accepted(), 2);
    }
    // The server drops a kept connection just as the next request arrives: sent once more.
    {
        LoopbackPeer peer(
            {Script().Request().Respond(Ok("a")).Request().Hangup(), Script().Request().Respond(Ok("b"))});
        Client client;
        UseProxy(client, peer);
        EXPECT_EQ(client.Get(kLoginUrl), "a");
        EXPECT_EQ(client.Get(kLoginUrl), "b");
        EXPECT_EQ(peer.Requests().size(), 3u);
    }
    // A request to another host and port closes the kept connection.
    {
        LoopbackPeer first({Script().Request().Respond(Ok("a"))});
        LoopbackPeer second({Script().Request().Respond(Ok("b"))});
        Client client;
        UseProxy(client, first);
        EXPECT_EQ(client.Get(kLoginUrl), "a");
        UseProxy(client, second);
        EXPECT_EQ(client.Get(kLoginUrl), "b");
        EXPECT_TRUE(first.WaitFinished(1, 5000)) << "the first connection was closed by the client";
    }
}

TEST(ClientConnection, AnyFailureInsideARequestDropsTheConnection) {
    // The progress event's handler fails while the rest of the body is still on its way: the next
    // request must go out on a new connection, never read that rest as its response.
    struct Case {
        const char* name;
        std::function<void()> fail;
    };
    const std::vector<Case> cases = {
        {"the wizard's own error", [] { throw Error("stopped"); }},
        {"another error of the handler", [] { throw std::runtime_error("handler failed"); }},
        {"out of memory", [] { throw std::bad_alloc(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackPeer peer({Script()
                               .Request()
                               .Respond("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc")
                               .Wait(300)
                               .Respond("defghij"),
                           Script().Request().Respond(Ok("second"))});
        Client client;
        UseProxy(client, peer);
        client.onBodyProgress = [&](std::int32_t) { c.fail(); };
        EXPECT_ANY_THROW(client.Get(kLoginUrl));
        client.onBodyProgress = nullptr;
        EXPECT_EQ(ErrorOf(client, kLoginUrl), "");
        EXPECT_EQ(peer.Accepted(), 2);
    }
}

struct EventLog {
    std::vector<std::pair<char, std::int32_t>> events;  // 'b' start, 'w' progress, 'e' end
    void Attach(Client& client) {
        client.onBodyStart = [this](std::int32_t total) { events.emplace_back('b', total); };
        client.onBodyProgress = [this](std::int32_t received) { events.emplace_back('w', received); };
        client.onBodyEnd = [this] { events.emplace_back('e', 0); };
    }
};

// Every read: start(total), running totals rising by at most one block and reaching `length`, end.
void ExpectReads(const std::vector<std::pair<char, std::int32_t>>& events, const std::vector<std::int32_t>& maxima,
                 const std::vector<std::int32_t>& lengths) {
    std::size_t at = 0;
    for (std::size_t read = 0; read < lengths.size(); ++read) {
        SCOPED_TRACE("read " + std::to_string(read));
        ASSERT_LT(at, events.size());
        EXPECT_EQ(events[at], std::make_pair('b', maxima[read]));
        ++at;
        std::int32_t last = 0;
        while (at < events.size() && events[at].first == 'w') {
            EXPECT_GT(events[at].second, last);
            EXPECT_LE(events[at].second - last, 32768);
            last = events[at].second;
            ++at;
        }
        EXPECT_EQ(last, lengths[read]);
        ASSERT_LT(at, events.size());
        EXPECT_EQ(events[at].first, 'e');
        ++at;
    }
    EXPECT_EQ(at, events.size());
}

TEST(ClientBodyEvents, ThreeMegabytesWithContentLength) {
    const std::string body(3 * 1024 * 1024, 'p');
    LoopbackPeer peer({Script().Request().Respond(Ok(body))});
    Client client;
    UseProxy(client, peer);
    EventLog log;
    log.Attach(client);
    std::vector<std::uint8_t> into;
    client.Get("http://" + std::string(kFileHost) + "/upload/vel_client.exe?123", into);
    EXPECT_EQ(into.size(), body.size());
    ExpectReads(log.events, {3 * 1024 * 1024}, {3 * 1024 * 1024});
    EXPECT_GE(log.events.size(), 3u + 96u) << "at least one event per block";
}

TEST(ClientBodyEvents, ChunkedAndReadToClose) {
    LoopbackPeer chunked(
        {Script().Request().Respond("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
                                    "9c40\r\n" +
                                    std::string(40000, 'c') + "\r\n3\r\nabc\r\n0\r\n\r\n")});
    Client client;
    UseProxy(client, chunked);
    EventLog log;
    log.Attach(client);
    EXPECT_EQ(client.Get(kLoginUrl).size(), 40003u);
    ExpectReads(log.events, {40000, 3}, {40000, 3});

    LoopbackPeer toClose({Script().Request().Respond("HTTP/1.1 200 OK\r\n\r\n" + std::string(70000, 'r')).Hangup()});
    UseProxy(client, toClose);
    log.events.clear();
    std::vector<std::uint8_t> into;
    client.Get(kLoginUrl, into);
    EXPECT_EQ(into.size(), 70000u);
    ExpectReads(log.events, {0}, {70000});
}

TEST(ClientBodyEvents, FailedResponsesBodyAndErrorsEndTheRead) {
    LoopbackPeer peer({
        Script().Request().Respond("HTTP/1.1 404 Not Found\r\nContent-Length: 5\r\n\r\nnope!"),
    });
    Client client;
    UseProxy(client, peer);
    EventLog log;
    log.Attach(client);
    EXPECT_EQ(ErrorOf(client, kLoginUrl), "HTTP/1.1 404 Not Found");
    ExpectReads(log.events, {5}, {5});

    LoopbackPeer broken({Script().Request().Respond("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc").Hangup()});
    UseProxy(client, broken);
    log.events.clear();
    EXPECT_EQ(ErrorOf(client, kLoginUrl), Raised(TextId::ConnectionClosed));
    ExpectReads(log.events, {10}, {3});
}

}  // namespace
}  // namespace vel::web
