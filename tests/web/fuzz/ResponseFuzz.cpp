// libFuzzer target of the response side: status line, headers, body framing, cookies, the work
// events, and the small text helpers that see peer bytes.
//
// Input: byte 0 chooses how the bytes arrive (bits 0-5: piece size, 0 for all at once; bit 6:
// a stalled wait after piece number byte 1; bit 7: small caps), byte 1 the stall position, the
// rest is what the peer sends. Up to three responses are read while the connection stays usable.
// Besides crashes and sanitizer reports, broken invariants abort: body events out of order,
// a body larger than its cap, non-UTF-8 message text.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "system/Error.h"
#include "web/Response.h"
#include "web/Cookies.h"
#include "web/ProxyPort.h"
#include "web/Url.h"
#include "web/WireText.h"

namespace {

using namespace vel::web;

void Check(bool condition) {
    if (!condition) std::abort();
}

class FuzzSource : public ByteSource {
public:
    FuzzSource(std::string_view bytes, std::size_t piece, std::optional<std::size_t> stallAt)
        : bytes_(bytes), piece_(piece), stallAt_(stallAt) {}

    std::optional<std::size_t> Receive(std::span<std::uint8_t> into, int) override {
        if (stallAt_ && calls_++ == *stallAt_) return std::nullopt;
        std::size_t n = std::min(into.size(), bytes_.size());
        if (piece_ > 0) n = std::min(n, piece_);
        std::copy_n(bytes_.begin(), n, into.begin());
        bytes_.remove_prefix(n);
        return n;
    }

private:
    std::string_view bytes_;
    std::size_t piece_;
    std::optional<std::size_t> stallAt_;
    std::size_t calls_ = 0;
};

// Body events must come as start, rising totals by at most one block, end.
struct EventChecker {
    bool open = false;
    std::int32_t max = 0;
    std::int32_t last = 0;

    BodyEvents Events() {
        BodyEvents events;
        events.onBodyStart = [this](std::int32_t total) {
            Check(!open && total >= 0);
            open = true, max = total, last = 0;
        };
        events.onBodyProgress = [this](std::int32_t received) {
            Check(open && received > last);
            Check(static_cast<std::size_t>(received - last) <= kProgressBlock);
            Check(max == 0 || received <= max);
            last = received;
        };
        events.onBodyEnd = [this] {
            Check(open);
            open = false;
        };
        return events;
    }
};

void FuzzResponses(std::string_view bytes, std::uint8_t mode, std::uint8_t stall) {
    const std::size_t piece = mode & 0x3F;
    const std::optional<std::size_t> stallAt = (mode & 0x40) ? std::optional<std::size_t>(stall) : std::nullopt;
    ResponseLimits limits;
    if (mode & 0x80) {
        limits.headerCap = 4096;
        limits.bodyCap = 1024;
        limits.drainCap = 512;
    }
    FuzzSource source(bytes, piece, stallAt);
    CookieJar cookies;
    EventChecker checker;
    const BodyEvents events = checker.Events();
    for (int response = 0; response < 3; ++response) {
        std::vector<std::uint8_t> body;
        bool reusable = false;
        try {
            ReceiveResponse(source, limits, events, cookies, {"online.vel-zapis.ru", "/com/online/server.php"}, body,
                            reusable);
            Check(body.size() <= limits.bodyCap);
        } catch (const vel::Error& e) {
            Check(IsValidUtf8(e.Message()) && !e.Message().empty());
        }
        Check(!checker.open);
        if (!reusable) break;
    }
    const CookieTime now = CookieNow();
    for (const std::string_view host : {"online.vel-zapis.ru", "files.vel-zapis.ru", "vel-zapis.ru"}) {
        for (const std::string_view path : {"/", "/com/online/server.php", "/upload/x"}) {
            const std::string header = cookies.CookieHeader(host, path, now);
            Check(header.find_first_of("\r\n") == std::string::npos);
        }
    }
    Check(cookies.Size() <= CookieJar::kMaxCookies);
}

void FuzzText(std::string_view bytes) {
    Check(Utf8ToCp1251(bytes).size() <= bytes.size());
    Check(IsValidUtf8(PeerTextToUtf8(bytes)));
    Check(IsValidUtf8(Cp1251ToUtf8(bytes)));
    try {
        ParseTypedInteger(bytes.substr(0, 40));
    } catch (const vel::Error&) {}
    try {
        const Url url = SplitUrl(bytes);
        Check(url.target.starts_with('/') && url.target.find_first_of(" \r\n#") == std::string::npos);
    } catch (const vel::Error& e) {
        Check(IsValidUtf8(e.Message()));
    }
    (void)ParseCookieDate(bytes.substr(0, 200));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 2, size - 2);
    FuzzResponses(bytes, data[0], data[1]);
    FuzzText(bytes);
    return 0;
}
