#include "web/Client.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <span>

#include "system/Clock.h"
#include "system/Error.h"
#include "texts/Texts.h"
#include "web/Connect.h"
#include "web/ProxyPort.h"
#include "web/Tls.h"
#include "web/Url.h"
#include "web/WireText.h"

namespace vel::web {
namespace {

bool IsPeerGone(int code) {
    return code == WSAECONNRESET || code == WSAECONNABORTED || code == WSAESHUTDOWN || code == WSAENETRESET;
}

// Where a request goes: to the peer (its host, or the proxy), through a tunnel that the proxy
// opens to the host when `tunnelRequest` is given, inside TLS with `tlsHost` when that is given.
struct Route {
    std::string peerHost;
    std::uint16_t peerPort = 0;
    std::string tunnelRequest;
    std::string tlsHost;

    bool operator==(const Route&) const = default;
};

}  // namespace

// The open connection (if any) with the route it takes.
class Client::Connection : public ByteSource, private RawChannel {
public:
    // Makes sure a connection along the route is open, its tunnel and TLS session made. True when
    // an open one is reused.
    bool Open(const Route& route, int connectMs, int waitMs, std::size_t headCap) {
        peerGone_ = false;
        timedOut_ = false;
        if (socket_.Valid() && route == route_ && IsIdle()) return true;
        Close();
        try {
            socket_ = Connect(route.peerHost, route.peerPort, connectMs, onWait);
            route_ = route;
            if (!route.tunnelRequest.empty()) OpenTunnel(waitMs, headCap);
            if (!route.tlsHost.empty()) {
                RawChannel& wire = *this;
                tls_ = std::make_unique<TlsSession>(wire, route.tlsHost, waitMs);
            }
        } catch (...) {
            Close();
            throw;
        }
        return false;
    }

    void Close() {
        tls_.reset();
        socket_.Reset();
        route_ = {};
    }

    void BeginExchange(int slowWindowMs, std::size_t minBytesPerSecond) {
        received_ = 0;
        peerGone_ = false;
        timedOut_ = false;
        started_ = GetTickCount64();
        slowWindowMs_ = slowWindowMs;
        minBytesPerSecond_ = minBytesPerSecond;
    }
    std::size_t Received() const { return received_; }
    bool PeerGone() const { return peerGone_; }
    // Whether the exchange broke off: the peer closed or reset the connection, or went silent.
    bool BrokeOff() const { return peerGone_ || timedOut_; }

    void Send(const std::string& bytes, int waitMs) {
        if (tls_) {
            tls_->Send(bytes, waitMs);
        } else {
            SendRaw(bytes, waitMs);
        }
    }

    std::optional<std::size_t> Receive(std::span<std::uint8_t> into, int timeoutMs) override {
        if (!tls_) return ReceiveRaw(into, timeoutMs);
        const std::optional<std::size_t> got = tls_->Receive(into, timeoutMs);
        if (got == std::optional<std::size_t>(0)) peerGone_ = true;
        return got;
    }

    // The client's own onWait, run between slices of every wait.
    std::function<void()> onWait;

private:
    void SendRaw(std::string_view bytes, int waitMs) override {
        std::size_t sent = 0;
        while (sent < bytes.size()) {
            const int chunk = static_cast<int>(std::min<std::size_t>(bytes.size() - sent, 1u << 20));
            const int n = send(socket_.Get(), bytes.data() + sent, chunk, 0);
            if (n != SOCKET_ERROR) {
                sent += static_cast<std::size_t>(n);
                continue;
            }
            const int code = WSAGetLastError();
            if (code != WSAEWOULDBLOCK) Fail(code);
            if (!Await(Wait::Write, waitMs)) RaiseSocketError(WSAETIMEDOUT);
        }
    }

    // Takes what has arrived at once, and waits (in slices, see Client::onWait) only when
    // nothing has: a wait per receive would cost more than the receive itself. The least rate
    // counts the bytes on the wire, so that a peer dripping a TLS record is given up on too.
    std::optional<std::size_t> ReceiveRaw(std::span<std::uint8_t> into, int timeoutMs) override {
        const int capacity = static_cast<int>(std::min<std::size_t>(into.size(), 1u << 30));
        for (;;) {
            if (TooSlow()) return TimedOut();
            const int n = recv(socket_.Get(), reinterpret_cast<char*>(into.data()), capacity, 0);
            if (n > 0) {
                received_ += static_cast<std::size_t>(n);
                return static_cast<std::size_t>(n);
            }
            if (n == 0) {
                peerGone_ = true;
                return 0;
            }
            if (const int code = WSAGetLastError(); code != WSAEWOULDBLOCK) Fail(code);
            if (!Await(Wait::Read, timeoutMs)) return TimedOut();
        }
    }

    // Asks the proxy for the tunnel and reads its answer's head (a byte at a time: what follows
    // it is the host's). Anything but a 2xx ends here, with the proxy's status line.
    void OpenTunnel(int waitMs, std::size_t headCap) {
        SendRaw(route_.tunnelRequest, waitMs);
        const std::string target = route_.tlsHost;
        std::string head;
        while (!head.ends_with("\r\n\r\n")) {
            if (head.size() >= headCap) throw Error(Text(TextId::HeaderOverLimit, {std::to_string(headCap)}));
            std::uint8_t byte = 0;
            const std::optional<std::size_t> got = ReceiveRaw({&byte, 1}, waitMs);
            if (!got) throw Error(Text(TextId::TunnelRefused, {target, std::string(Text(TextId::ReadTimeout))}));
            if (*got == 0) {
                throw Error(Text(TextId::TunnelRefused, {target, std::string(Text(TextId::ConnectionClosed))}));
            }
            head += static_cast<char>(byte);
        }
        if (const int status = TunnelAnswerStatus(head); status < 200 || status > 299) {
            throw Error(Text(TextId::TunnelRefused, {target, PeerTextToUtf8(StatusLineOf(head))}));
        }
    }

    std::nullopt_t TimedOut() {
        timedOut_ = true;
        return std::nullopt;
    }

    // Whether the response so far has come slower than the least rate, once its window is over.
    bool TooSlow() const {
        const std::uint64_t elapsed = GetTickCount64() - started_;
        if (slowWindowMs_ <= 0 || elapsed < static_cast<std::uint64_t>(slowWindowMs_)) return false;
        return received_ < elapsed * minBytesPerSecond_ / 1000;
    }

    // Waits up to `ms` for the socket, with the caller's work between slices of the wait.
    bool Await(Wait wait, int ms) { return WaitFor(socket_.Get(), wait, ms, onWait); }

    [[noreturn]] void Fail(int code) {
        peerGone_ = IsPeerGone(code);
        RaiseSocketError(code);
    }

    // A kept connection is fit for the next request only when nothing is waiting on it: bytes
    // or a close that arrived in between mean the server gave up on it.
    bool IsIdle() const {
        if (tls_ && tls_->HasPending()) return false;
        return !WaitFor(socket_.Get(), Wait::Read, 0);
    }

    WinsockInit winsock_;
    Socket socket_;
    Route route_;
    std::unique_ptr<TlsSession> tls_;  // after the socket: ends before it
    std::size_t received_ = 0;
    bool peerGone_ = false;
    bool timedOut_ = false;
    std::uint64_t started_ = 0;
    int slowWindowMs_ = 0;
    std::size_t minBytesPerSecond_ = 0;
};

// Winsock is started with the first request: a window that never asks anything never loads it.
Client::Client() = default;

Client::~Client() = default;

ResponseLimits Client::ResponseLimitsFor(std::size_t bodyCap) const {
    ResponseLimits responseLimits = limits.response;
    responseLimits.bodyCap = bodyCap;
    return responseLimits;
}

std::string Client::Get(const std::string& url) {
    std::vector<std::uint8_t> body;
    VectorWriter writer(body);
    Fetch(url, writer, *this, ResponseLimitsFor(limits.textBodyCap));
    return std::string(body.begin(), body.end());
}

void Client::Get(const std::string& url, std::vector<std::uint8_t>& into) {
    VectorWriter writer(into);
    Fetch(url, writer, *this, ResponseLimitsFor(limits.bodyCap));
}

void Client::Get(const std::string& url, BodyWriter& into) { Get(url, into, Validators{}); }

Client::Outcome Client::Get(const std::string& url, BodyWriter& into, const Validators& ifChanged) {
    ResponseLimits responseLimits = ResponseLimitsFor(limits.streamCap);
    responseLimits.bodyCapText = CeilingText(limits.streamCap);
    BodyTransfer transfer(into, *this, limits.streamCap);
    Outcome outcome;
    const HeadCheck checkHead = [&transfer, &outcome](const ResponseHead& head) {
        transfer.CheckHead(head);
        // Only a 2xx head gets past the transfer's check with its body: a resumed one (206) is of
        // the same body as the one that began it, or it would not have been taken.
        if (head.status >= 200 && head.status < 300) outcome.validators = ValidatorsOf(head);
    };
    std::string lastBreak;  // the error of the last exchange that broke off
    for (int retry = 0;; ++retry) {
        const std::optional<RangeRequest> range = transfer.NextRange();
        if (range && onResume) onResume(range->from);
        transfer.BeginRequest(range);
        try {
            const Validators asked = retry == 0 ? ifChanged : Validators{};
            if (Fetch(url, transfer.Writer(), transfer.Events(), responseLimits, range, checkHead, asked) ==
                kNotModified) {
                return {.unchanged = true, .validators = {}};
            }
            transfer.Finish();
            return outcome;
        } catch (const BodyTransfer::StartOver&) {
            // Only a range request gets here, so an exchange broke off before it.
            if (retry >= kMaxBodyRetries) throw Error(lastBreak);
        } catch (const Error& error) {
            const bool brokeOff = connection_ && connection_->BrokeOff() && transfer.Saved() > 0;
            if (!brokeOff || transfer.WriterFailed() || retry >= kMaxBodyRetries) throw;
            lastBreak = error.Message();
        }
        Pause(limits.retryPauseMs);
    }
}

void Client::Pause(int ms) const { SleepWhile(std::chrono::milliseconds(ms), onWait); }

int Client::Fetch(const std::string& text, BodyWriter& into, const BodyEvents& events,
                  const ResponseLimits& responseLimits, const std::optional<RangeRequest>& range,
                  const HeadCheck& checkHead, const Validators& ifChanged) {
    const Url url = https ? OverTls(SplitUrl(text)) : SplitUrl(text);
    if (proxy.Used()) CheckProxyPort(proxy.port, std::to_string(proxy.port));
    const Route route{.peerHost = proxy.Used() ? proxy.host : url.host,
                      .peerPort = proxy.Used() ? static_cast<std::uint16_t>(proxy.port) : url.port,
                      .tunnelRequest = proxy.Used() && url.tls ? BuildConnectRequest(url, proxy) : std::string{},
                      .tlsHost = url.tls ? url.host : std::string{}};
    const std::string path = url.Path();
    const std::string request =
        BuildGetRequest(url, proxy, cookies_.CookieHeader(url.host, path, CookieNow()), range, ifChanged);

    // A kept connection may have been dropped by the server just as the request went out; the
    // request is then sent once more on a new connection.
    if (!connection_) connection_ = std::make_unique<Connection>();
    connection_->onWait = onWait;
    for (int attempt = 0;; ++attempt) {
        const bool reused =
            connection_->Open(route, limits.connectMs, limits.response.idleMs, limits.response.headerCap);
        connection_->BeginExchange(limits.slowWindowMs, limits.minBytesPerSecond);
        bool reusable = false;
        int status = 0;
        try {
            connection_->Send(request, limits.response.idleMs);
            status = ReceiveResponse(*connection_, responseLimits, events, cookies_, {url.host, path}, into, reusable,
                                     checkHead, AsksConditionally(ifChanged));
        } catch (const Error&) {
            const bool stale = reused && attempt == 0 && connection_->Received() == 0 && connection_->PeerGone();
            if (!reusable) connection_->Close();
            if (stale) continue;
            throw;
        } catch (...) {
            // Anything else (no memory, a body event handler's own error) may leave half an
            // response on the connection.
            connection_->Close();
            throw;
        }
        if (!reusable) connection_->Close();
        return status;
    }
}

}  // namespace vel::web
