#include "web/Response.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <utility>

#include "system/Error.h"
#include "texts/Texts.h"
#include "web/Conditional.h"
#include "web/SocketErrors.h"
#include "web/WireText.h"

namespace vel::web {
namespace {

// Signals inside the reader; mapped to user-visible errors by ReceiveResponse, never leaving it.
struct PeerClosed {};
struct WaitExpired {};
struct DrainCapReached {};

std::int32_t Clamp32(std::uint64_t value) {
    constexpr auto kMax = static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max());
    return static_cast<std::int32_t>(std::min(value, kMax));
}

std::string CapText(TextId what, std::size_t cap) { return Text(what, {std::to_string(cap)}); }

std::string BodyCapText(const ResponseLimits& limits) {
    return limits.bodyCapText.empty() ? CapText(TextId::BodyOverLimit, limits.bodyCap) : limits.bodyCapText;
}

// What the bytes of lines are counted against: the header section's budget, or the cap of the
// body whose framing the lines belong to. Spend raises when n is more than what is left.
class Meter {
public:
    virtual std::size_t Left() const = 0;
    virtual void Spend(std::size_t n) = 0;

protected:
    ~Meter() = default;
};

class HeaderBudget final : public Meter {
public:
    explicit HeaderBudget(std::size_t cap) : cap_(cap), left_(cap) {}
    std::size_t Left() const override { return left_; }
    void Spend(std::size_t n) override {
        if (n > left_) throw Error(CapText(TextId::HeaderOverLimit, cap_));
        left_ -= n;
    }

private:
    std::size_t cap_;
    std::size_t left_;
};

// Buffered reading of one response from a source.
class Input {
public:
    // The buffer starts at the size of a line block and grows only for a long body.
    Input(ByteSource& source, int waitMs)
        : source_(source),
          buffer_(std::make_unique_for_overwrite<std::uint8_t[]>(kProgressBlock)),
          size_(kProgressBlock),
          waitMs_(waitMs) {}

    void SetWait(int waitMs) { waitMs_ = waitMs; }
    std::size_t Buffered() const { return end_ - begin_; }

    // One line without its LF and a CR before it; a CR anywhere else in it reads as a blank
    // (RFC 9112 section 2.2). Every byte of it, line end included, is counted against `meter`;
    // a line still coming is charged as soon as it is too long for it.
    std::string ReadLine(Meter& meter) {
        std::size_t scanned = 0;
        for (;;) {
            const auto* start = buffer_.get() + begin_;
            const auto* lf = static_cast<const std::uint8_t*>(std::memchr(start + scanned, '\n', Buffered() - scanned));
            if (lf != nullptr) {
                const auto used = static_cast<std::size_t>(lf - start) + 1;
                meter.Spend(used);
                std::string line(reinterpret_cast<const char*>(start), used - 1);
                begin_ += used;
                if (!line.empty() && line.back() == '\r') line.pop_back();
                std::replace(line.begin(), line.end(), '\r', ' ');  // a bare CR ends nothing: a blank
                if (line.size() > kMaxLineLength) throw Error(std::string(Text(TextId::MaxLineExceeded)));
                return line;
            }
            scanned = Buffered();
            // A CR may still precede the line end, so one byte more than the limit may wait.
            if (scanned > kMaxLineLength + 1) throw Error(std::string(Text(TextId::MaxLineExceeded)));
            if (scanned > meter.Left()) meter.Spend(scanned);
            Fill();
        }
    }

    // Buffered bytes, at most `max`, handed out and consumed.
    std::span<const std::uint8_t> TakeBuffered(std::uint64_t max) {
        const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(Buffered(), max));
        const std::span<const std::uint8_t> bytes(buffer_.get() + begin_, n);
        begin_ += n;
        return bytes;
    }

    // With nothing buffered: receives one block of at most `max` bytes and hands it out.
    // An empty block means the peer closed the connection.
    std::span<const std::uint8_t> ReceiveBlock(std::uint64_t max) {
        begin_ = end_ = 0;
        if (max > size_ && size_ < kReceiveBlock) {
            buffer_ = std::make_unique_for_overwrite<std::uint8_t[]>(kReceiveBlock);
            size_ = kReceiveBlock;
        }
        const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(size_, max));
        return {buffer_.get(), Receive(std::span(buffer_.get(), n))};
    }

private:
    void Fill() {
        if (begin_ > 0) {
            std::memmove(buffer_.get(), buffer_.get() + begin_, Buffered());
            end_ -= begin_;
            begin_ = 0;
        }
        // Lines come in blocks of kProgressBlock, so that the body bytes that arrive with them
        // make one such block at most.
        const std::size_t room = std::min(size_ - end_, kProgressBlock);
        const std::size_t n = Receive(std::span(buffer_.get() + end_, room));
        if (n == 0) throw PeerClosed{};
        end_ += n;
    }

    std::size_t Receive(std::span<std::uint8_t> into) {
        const std::optional<std::size_t> n = source_.Receive(into, waitMs_);
        if (!n) throw WaitExpired{};
        return std::min(*n, into.size());
    }

    ByteSource& source_;
    std::unique_ptr<std::uint8_t[]> buffer_;
    std::size_t size_;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    int waitMs_;
};

// Body bytes go to a writer up to a cap, or are counted and dropped. The framing of a chunked
// body (chunk-size lines with their extensions, line ends, trailers) counts against the same cap.
class Sink final : public Meter {
public:
    Sink(BodyWriter* keep, std::size_t cap, std::string capText)
        : keep_(keep), cap_(cap), capText_(std::move(capText)) {}

    std::size_t Left() const override { return cap_ - count_; }
    void Spend(std::size_t n) override {
        if (n > cap_ - count_) {
            if (keep_ == nullptr) throw DrainCapReached{};
            throw Error(capText_);
        }
        count_ += n;
    }

    void Put(std::span<const std::uint8_t> bytes) {
        Spend(bytes.size());
        if (keep_ != nullptr) keep_->Write(bytes);
    }

private:
    BodyWriter* keep_;
    std::size_t cap_;
    std::string capText_;
    std::size_t count_ = 0;
};

// One read as the body events report it: `length` bytes, or up to the closing when it is not given.
void ReadCounted(Input& in, std::optional<std::uint64_t> length, Sink& sink, const BodyEvents& events) {
    if (events.onBodyStart) events.onBodyStart(Clamp32(length.value_or(0)));
    try {
        std::uint64_t total = 0;
        const std::uint64_t unlimited = std::numeric_limits<std::uint64_t>::max();
        if (const auto early = in.TakeBuffered(length.value_or(unlimited)); !early.empty()) {
            sink.Put(early);
            total += early.size();
            if (events.onBodyProgress) events.onBodyProgress(Clamp32(total));
        }
        while (!length || total < *length) {
            // Never more than the cap lets through, plus the byte that shows it was passed.
            const std::uint64_t allowed = sink.Left() < unlimited ? std::uint64_t(sink.Left()) + 1 : unlimited;
            const std::uint64_t wanted = std::min<std::uint64_t>(length ? *length - total : unlimited, allowed);
            const auto block = in.ReceiveBlock(wanted);
            if (block.empty()) {
                if (!length) break;
                throw PeerClosed{};
            }
            // One receive may bring several blocks of kProgressBlock: written at once, announced
            // block by block.
            sink.Put(block);
            for (std::size_t done = 0; done < block.size();) {
                const std::size_t piece = std::min(block.size() - done, kProgressBlock);
                done += piece;
                total += piece;
                if (events.onBodyProgress) events.onBodyProgress(Clamp32(total));
            }
        }
    } catch (...) {
        if (events.onBodyEnd) events.onBodyEnd();
        throw;
    }
    if (events.onBodyEnd) events.onBodyEnd();
}

// Hexadecimal digits, then blanks and extensions after ";". Leading zeros are skipped; the
// value may have at most 15 digits of its own.
std::uint64_t ParseChunkSize(std::string_view line) {
    std::size_t at = line.find_first_not_of('0');
    if (at == std::string_view::npos) at = line.size();
    const bool leadingZeros = at > 0;
    std::uint64_t size = 0;
    std::size_t significant = 0;
    for (; at < line.size(); ++at) {
        const int value = DigitValue(line[at], 16);
        if (value < 0) break;
        if (++significant > 15) throw Error(std::string(Text(TextId::InvalidChunkSize)));
        size = size * 16 + static_cast<std::uint64_t>(value);
    }
    const std::string_view rest = TrimBlanks(line.substr(at));
    if ((!leadingZeros && significant == 0) || (!rest.empty() && !rest.starts_with(';'))) {
        throw Error(std::string(Text(TextId::InvalidChunkSize)));
    }
    return size;
}

enum class Framing { None, Length, Chunked, ToClose };

struct BodyPlan {
    Framing framing = Framing::None;
    std::uint64_t length = 0;
};

BodyPlan PlanBody(const ResponseHead& head) {
    if ((head.status >= 100 && head.status < 200) || head.status == 204 || head.status == 304) {
        return {};
    }
    // The request sends no TE, so chunked is the only coding a response may use, and once: the
    // bytes under any other coding are not the body, and a download would store them as if they
    // were. A Transfer-Encoding that lists no coding at all frames nothing.
    if (const auto codings = head.ListElements("Transfer-Encoding"); !codings.empty()) {
        if (codings.size() != 1 || !EqualsNoCase(codings.front(), "chunked")) {
            throw Error(std::string(Text(TextId::UnsupportedTransferEncoding)));
        }
        return {Framing::Chunked, 0};
    }
    std::optional<std::uint64_t> length;
    for (const std::string_view value : head.FindAll("Content-Length")) {
        std::size_t start = 0;
        for (;;) {
            const std::size_t comma = value.find(',', start);
            const std::string_view item =
                TrimBlanks(value.substr(start, comma == std::string_view::npos ? comma : comma - start));
            std::uint64_t n = 0;
            if (item.empty() || item.size() > 18 ||
                !std::all_of(item.begin(), item.end(), [](char c) { return c >= '0' && c <= '9'; })) {
                throw Error(std::string(Text(TextId::InvalidContentLength)));
            }
            for (const char c : item) n = n * 10 + static_cast<std::uint64_t>(c - '0');
            if (length && *length != n) throw Error(std::string(Text(TextId::InvalidContentLength)));
            length = n;
            if (comma == std::string_view::npos) break;
            start = comma + 1;
        }
    }
    if (length) return {Framing::Length, *length};
    return {Framing::ToClose, 0};
}

void ReadBody(Input& in, const BodyPlan& plan, Sink& sink, const BodyEvents& events) {
    switch (plan.framing) {
    case Framing::None: return;
    case Framing::Length: ReadCounted(in, plan.length, sink, events); return;
    case Framing::ToClose: ReadCounted(in, std::nullopt, sink, events); return;
    case Framing::Chunked:
        for (;;) {
            const std::uint64_t size = ParseChunkSize(in.ReadLine(sink));
            if (size == 0) break;
            ReadCounted(in, size, sink, events);
            if (!in.ReadLine(sink).empty()) throw Error(std::string(Text(TextId::InvalidChunkedFraming)));
        }
        while (!in.ReadLine(sink).empty()) {  // trailers, up to the empty line
        }
        return;
    }
}

ResponseHead ParseStatusLine(std::string line) {
    // "HTTP/<digit>.<digit> <3 digits>[ <reason>]", the code from 100 to 599
    const std::string_view text = line;
    const bool ok = text.size() >= 12 && text.starts_with("HTTP/") && IsAsciiDigit(text[5]) && text[6] == '.' &&
                    IsAsciiDigit(text[7]) && text[8] == ' ' && text[9] >= '1' && text[9] <= '5' &&
                    IsAsciiDigit(text[10]) && IsAsciiDigit(text[11]) && (text.size() == 12 || text[12] == ' ');
    if (!ok) {
        constexpr std::size_t kShown = 80;
        std::string shown(text.substr(0, kShown));
        for (char& c : shown) {
            if (static_cast<unsigned char>(c) < 0x20) c = ' ';
        }
        std::string shownText = PeerTextToUtf8(shown);
        if (text.size() > kShown) shownText += "...";
        throw Error(Text(TextId::InvalidResponse, {shownText}));
    }
    ResponseHead head;
    head.versionMajor = text[5] - '0';
    head.versionMinor = text[7] - '0';
    head.status = (text[9] - '0') * 100 + (text[10] - '0') * 10 + (text[11] - '0');
    head.statusLine = std::move(line);
    return head;
}

ResponseHead ReadHead(Input& in, std::size_t cap) {
    HeaderBudget budget(cap);
    for (;;) {
        std::string line;
        do {
            line = in.ReadLine(budget);
        } while (line.empty());
        ResponseHead head = ParseStatusLine(std::move(line));
        for (;;) {
            line = in.ReadLine(budget);
            if (line.empty()) break;
            if (line.front() == ' ' || line.front() == '\t') {
                if (!head.headers.empty()) {
                    auto& value = head.headers.back().second;
                    const std::string_view more = TrimBlanks(line);
                    if (!more.empty() && !value.empty()) value += ' ';
                    value += more;
                }
                continue;
            }
            const std::size_t colon = line.find(':');
            if (colon == std::string::npos || colon == 0) continue;
            head.headers.emplace_back(std::string(TrimBlanks(std::string_view(line).substr(0, colon))),
                                      std::string(TrimBlanks(std::string_view(line).substr(colon + 1))));
        }
        if (head.status >= 200) return head;
    }
}

void StoreCookies(const ResponseHead& head, CookieJar& cookies, const RequestOrigin& origin) {
    const CookieTime now = CookieNow();
    for (const auto& [name, value] : head.headers) {
        if (EqualsNoCase(name, "Set-Cookie"))
            cookies.StoreSetCookie(value, origin.host, origin.path, now);
        else if (EqualsNoCase(name, "Set-Cookie2"))
            cookies.StoreSetCookie2(value, origin.host, origin.path, now);
    }
}

// HTTP/1.1 or a later HTTP/1 minor version. A response of another major version on an HTTP/1.1
// connection keeps it only when it says so, as HTTP/1.0 does.
bool IsHttp11(const ResponseHead& head) { return head.versionMajor == 1 && head.versionMinor >= 1; }

// Framing that the two ends may read differently: a transfer coding beside a length, or in an
// HTTP/1.0 response. The body is read as the coding says, but the connection is never reused,
// since whatever follows may belong to this response.
bool FramingIsSuspect(const ResponseHead& head) {
    return head.Find("Transfer-Encoding") != nullptr && (head.Find("Content-Length") != nullptr || !IsHttp11(head));
}

bool KeepsConnection(const ResponseHead& head) {
    if (head.HasToken("Connection", "close") || head.HasToken("Proxy-Connection", "close")) return false;
    if (FramingIsSuspect(head)) return false;
    return IsHttp11(head) || head.HasToken("Connection", "keep-alive") ||
           head.HasToken("Proxy-Connection", "keep-alive");
}

}  // namespace

const std::string* ResponseHead::Find(std::string_view name) const {
    for (const auto& [key, value] : headers) {
        if (EqualsNoCase(key, name)) return &value;
    }
    return nullptr;
}

std::vector<std::string_view> ResponseHead::FindAll(std::string_view name) const {
    std::vector<std::string_view> values;
    for (const auto& [key, value] : headers) {
        if (EqualsNoCase(key, name)) values.emplace_back(value);
    }
    return values;
}

std::vector<std::string_view> ResponseHead::ListElements(std::string_view name) const {
    std::vector<std::string_view> elements;
    for (const std::string_view value : FindAll(name)) {
        std::size_t start = 0;
        for (;;) {
            const std::size_t comma = value.find(',', start);
            const std::string_view element =
                TrimBlanks(value.substr(start, comma == std::string_view::npos ? comma : comma - start));
            if (!element.empty()) elements.push_back(element);
            if (comma == std::string_view::npos) break;
            start = comma + 1;
        }
    }
    return elements;
}

bool ResponseHead::HasToken(std::string_view name, std::string_view token) const {
    const auto elements = ListElements(name);
    return std::any_of(elements.begin(), elements.end(), [&](std::string_view e) { return EqualsNoCase(e, token); });
}

int ReceiveResponse(ByteSource& source, const ResponseLimits& limits, const BodyEvents& events, CookieJar& cookies,
                    const RequestOrigin& origin, BodyWriter& body, bool& reusable, const HeadCheck& checkHead,
                    bool notModifiedAccepted) {
    reusable = false;
    Input in(source, limits.idleMs);
    ResponseHead head;
    try {
        head = ReadHead(in, limits.headerCap);
    } catch (const PeerClosed&) {
        throw Error(std::string(Text(TextId::ConnectionClosed)));
    } catch (const WaitExpired&) {
        throw Error(SocketErrorText(kWsaTimedOut));
    }
    StoreCookies(head, cookies, origin);
    if (checkHead) checkHead(head);

    // The body is still the one the request named: the response has none, whatever it announces.
    if (notModifiedAccepted && head.status == kNotModified) {
        reusable = KeepsConnection(head) && in.Buffered() == 0;
        return head.status;
    }
    const bool success = head.status >= 200 && head.status < 300 && head.Find("Location") == nullptr;
    if (success) {
        const BodyPlan plan = PlanBody(head);
        if (plan.framing == Framing::Length && plan.length > limits.bodyCap) {
            throw Error(BodyCapText(limits));
        }
        if (plan.framing == Framing::Length) body.Expect(plan.length);
        Sink sink(&body, limits.bodyCap, BodyCapText(limits));
        try {
            ReadBody(in, plan, sink, events);
        } catch (const PeerClosed&) {
            throw Error(std::string(Text(TextId::ConnectionClosed)));
        } catch (const WaitExpired&) {
            throw Error(SocketErrorText(kWsaTimedOut));
        }
        reusable = KeepsConnection(head) && plan.framing != Framing::ToClose && in.Buffered() == 0;
        return head.status;
    }

    // A failed response: its body is read only to keep the connection usable; the status line is
    // the news. A body that breaks off, is malformed, too long or in a transfer coding we do not
    // read just ends the reading (and the connection); only a stalled one changes the error.
    in.SetWait(limits.failedBodyMs);
    bool drained = false;
    try {
        const BodyPlan plan = PlanBody(head);
        Sink sink(nullptr, limits.drainCap, {});
        ReadBody(in, plan, sink, events);
        drained = plan.framing != Framing::ToClose;
    } catch (const WaitExpired&) {
        throw Error(std::string(Text(TextId::ReadTimeout)));
    } catch (const PeerClosed&) {
    } catch (const DrainCapReached&) {
    } catch (const Error&) {}
    reusable = drained && KeepsConnection(head) && in.Buffered() == 0;
    throw Error(PeerTextToUtf8(head.statusLine));
}

int ReceiveResponse(ByteSource& source, const ResponseLimits& limits, const BodyEvents& events, CookieJar& cookies,
                    const RequestOrigin& origin, std::vector<std::uint8_t>& body, bool& reusable) {
    VectorWriter writer(body);
    return ReceiveResponse(source, limits, events, cookies, origin, writer, reusable);
}

}  // namespace vel::web
