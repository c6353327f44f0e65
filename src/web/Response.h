#pragma once
// Reading one HTTP/1.1 response from a connection: status line and headers, the cookies they
// set, the body by its framing, the body events, and the errors the user sees. Works on any
// ByteSource, so the whole response handling runs the same over a socket, in tests and under the
// fuzzer.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "web/BodyWriter.h"
#include "web/Cookies.h"

namespace vel::web {

inline constexpr std::size_t kMaxLineLength = 16384;      // characters, without the line end
inline constexpr std::size_t kProgressBlock = 32768;      // bytes per onBodyProgress at most
inline constexpr std::size_t kReceiveBlock = 256u << 10;  // bytes asked of the source at once

// Progress of body reads, for the progress bar. A read is a Content-Length body, a body read up
// to the closing of the connection, or one chunk of a chunked body. onBodyStart gets the read's
// length (0 for a read up to the closing); onBodyProgress gets the running total of the read:
// once for the bytes that came with the preceding lines, then once per received block of at most
// kProgressBlock bytes. onBodyEnd fires also when the read fails. Counts above the 32-bit range
// stay at its maximum.
struct BodyEvents {
    std::function<void(std::int32_t total)> onBodyStart;
    std::function<void(std::int32_t received)> onBodyProgress;
    std::function<void()> onBodyEnd;
};

class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Waits at most `timeoutMs` for bytes and stores up to into.size() of them. Returns how many
    // (0: the peer closed the connection), or nullopt when the wait ran out. Raises vel::Error
    // for a failure of the network.
    virtual std::optional<std::size_t> Receive(std::span<std::uint8_t> into, int timeoutMs) = 0;
};

struct ResponseLimits {
    int idleMs = 60000;                // longest wait for a byte
    int failedBodyMs = 2000;           // longest wait while a failed response's body drains
    std::size_t headerCap = 1u << 20;  // status line and headers, interim responses included
    // The body caps count a chunked body whole: its data, chunk-size lines, extensions, trailers.
    std::size_t bodyCap = 256u << 20;  // body of a 2xx response
    std::size_t drainCap = 1u << 20;   // body of a failed response read before giving up on it
    // The error of a body past bodyCap; empty: "The body of the answer exceeds the limit of N bytes."
    std::string bodyCapText;
};

struct ResponseHead {
    std::string statusLine;  // as received, without its line end
    int status = 0;
    int versionMajor = 1;
    int versionMinor = 1;
    std::vector<std::pair<std::string, std::string>> headers;

    const std::string* Find(std::string_view name) const;
    std::vector<std::string_view> FindAll(std::string_view name) const;
    // The elements of a comma-separated header over all its lines, in order, without blanks
    // around them; empty elements do not count.
    std::vector<std::string_view> ListElements(std::string_view name) const;
    // Whether a comma-separated header carries `token` (any letter case).
    bool HasToken(std::string_view name, std::string_view token) const;
};

// Where the request went, for the cookies of the response.
struct RequestOrigin {
    std::string_view host;
    std::string_view path;  // without the query
};

// Sees the final response's head before its body is read; may raise to leave the body unread.
using HeadCheck = std::function<void(const ResponseHead& head)>;

// Reads one response. Interim 1xx responses are skipped. The cookies it sets go into `cookies`;
// then `checkHead`, when given, sees the head.
// A 2xx response without Location hands its body to `body` as it arrives and returns its status
// code; so does a 304 (Not Modified, no body) when `notModifiedAccepted` (the request was conditional). Any other response has its body read and dropped (each wait limits.failedBodyMs), then
// raises vel::Error with the status line. `reusable` tells afterwards, also after an error,
// whether the connection may carry the next request. Errors: TextId::ConnectionClosed,
// ReadTimeout, MaxLineExceeded, the Windows Sockets time-out text, cap and framing errors with
// their own texts, and whatever the source raises.
int ReceiveResponse(ByteSource& source, const ResponseLimits& limits, const BodyEvents& events, CookieJar& cookies,
                    const RequestOrigin& origin, BodyWriter& body, bool& reusable, const HeadCheck& checkHead = {},
                    bool notModifiedAccepted = false);
// The same with the body kept in `body` (cleared first).
int ReceiveResponse(ByteSource& source, const ResponseLimits& limits, const BodyEvents& events, CookieJar& cookies,
                    const RequestOrigin& origin, std::vector<std::uint8_t>& body, bool& reusable);

}  // namespace vel::web
