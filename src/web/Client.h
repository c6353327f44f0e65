#pragma once
// The wizard's HTTP client: one per window, blocking GET requests over Winsock, HTTP/1.1 with
// keep-alive, optionally inside TLS (the system's own), an optional HTTP proxy, cookies for its
// lifetime and body events for the progress bar. Every failure raises vel::Error with the text the user sees.
// Windows only (the header itself needs no windows.h).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "web/Response.h"
#include "web/BodyWriter.h"
#include "web/Conditional.h"
#include "web/Cookies.h"
#include "web/Request.h"
#include "web/Resume.h"

namespace vel::web {

// The body events (onBodyStart, onBodyProgress, onBodyEnd) fire on the calling thread from
// inside Get.
class Client : public BodyEvents {
public:
    struct Limits {
        int connectMs = 30000;  // connection attempt, per address
        // The waits and caps of every response: the longest wait for the next byte, the waits
        // while a failed response's body drains, the header cap and the failed body's. Its own
        // body cap is replaced by the one for the kind of body asked for (below).
        ResponseLimits response;
        // A peer that keeps a request alive with a byte now and then is given up on as a time-out:
        // after slowWindowMs, the response must have come at minBytesPerSecond on average.
        int slowWindowMs = 60000;
        std::size_t minBytesPerSecond = 1024;
        std::size_t textBodyCap = 1u << 20;       // body returned as text (the login response)
        std::size_t bodyCap = 256u << 20;         // body delivered into a buffer in memory
        std::size_t streamCap = kPackageCeiling;  // body handed on as it arrives (a package to disk)
        int retryPauseMs = kRetryPauseMs;         // before a streamed body is asked for again
    };

    ProxySettings proxy;
    // Every request inside TLS (Tls.h): an "http://" address is asked for as "https://", its
    // port 80 as 443. Through the proxy, inside a tunnel it opens (CONNECT). Never plain HTTP
    // instead: a tunnel refused, a handshake failed or a certificate not trusted raises.
    bool https = false;
    Limits limits;
    // Runs every 100 ms or so while a request waits for the network, so that the caller's
    // window can stay alive during a long download.
    std::function<void()> onWait;
    // Runs when a streamed body that broke off is asked for again from byte `from` (a range
    // request), so that the caller can say the download was resumed.
    std::function<void(std::uint64_t from)> onResume;

    Client();
    ~Client();
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    // GET `url` ("http://host[:port]/path?query", or "https://..."); returns the body of a 2xx response without
    // Location, byte for byte. Any other response raises its status line.
    std::string Get(const std::string& url);
    // The same with the body written into `into` (emptied first).
    void Get(const std::string& url, std::vector<std::uint8_t>& into);
    // The same with the body handed to `into` block by block as it arrives. When the connection
    // breaks off (closed, reset or silent past idleMs) after some of the body, the body is asked
    // for again, up to kMaxBodyRetries times with retryPauseMs before each: its rest by range where
    // the first response offered that (see Resume.h), else whole, `into` restarted. A body larger
    // than streamCap is refused with CeilingText.
    void Get(const std::string& url, BodyWriter& into);

    // What a streamed body's request came to.
    struct Outcome {
        bool unchanged = false;  // 304: the body is still the one the validators asked with name
        Validators validators;   // of the body received (empty when unchanged or none came)
    };
    // The same, asked for only if the body is no longer the one `ifChanged` names (when it is not
    // empty: If-None-Match, If-Modified-Since): a 304 leaves `into` as it was. Only the first
    // request asks so; once a body has begun, its rest and any restart are asked for as above.
    Outcome Get(const std::string& url, BodyWriter& into, const Validators& ifChanged);

private:
    class Connection;

    // The response's status code (304 only when `ifChanged` asks conditionally).
    int Fetch(const std::string& url, BodyWriter& into, const BodyEvents& events, const ResponseLimits& responseLimits,
              const std::optional<RangeRequest>& range = std::nullopt, const HeadCheck& checkHead = {},
              const Validators& ifChanged = {});
    ResponseLimits ResponseLimitsFor(std::size_t bodyCap) const;
    void Pause(int ms) const;

    std::unique_ptr<Connection> connection_;
    CookieJar cookies_;
};

}  // namespace vel::web
