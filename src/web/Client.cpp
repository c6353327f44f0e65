#include "web/Client.h"

#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

#include <algorithm>
#include <optional>
#include <span>
#include <utility>

#include "system/Error.h"
#include "web/SocketErrors.h"
#include "web/Text.h"
#include "system/Text.h"
#include "web/IntConv.h"
#include "web/Url.h"

namespace vel::web {
namespace {

[[noreturn]] void RaiseSocketError(int code) {
    throw Error(SocketErrorText(code, WsaCodeText(code) ? std::string{} : SystemErrorText(static_cast<unsigned long>(code), true)));
}

bool IsPeerGone(int code) {
    return code == WSAECONNRESET || code == WSAECONNABORTED || code == WSAESHUTDOWN || code == WSAENETRESET;
}

class WinsockInit {
public:
    WinsockInit() {
        WSADATA data{};
        if (const int rc = WSAStartup(MAKEWORD(2, 2), &data); rc != 0) RaiseSocketError(rc);
    }
    ~WinsockInit() { WSACleanup(); }
    WinsockInit(const WinsockInit&) = delete;
    WinsockInit& operator=(const WinsockInit&) = delete;
};

class Socket {
public:
    Socket() = default;
    explicit Socket(SOCKET handle) : handle_(handle) {}
    Socket(Socket&& other) noexcept : handle_(std::exchange(other.handle_, INVALID_SOCKET)) {}
    Socket& operator=(Socket&& other) noexcept {
        if (this != &other) {
            Reset();
            handle_ = std::exchange(other.handle_, INVALID_SOCKET);
        }
        return *this;
    }
    ~Socket() { Reset(); }

    SOCKET Get() const { return handle_; }
    bool Valid() const { return handle_ != INVALID_SOCKET; }
    void Reset() {
        if (handle_ != INVALID_SOCKET) closesocket(std::exchange(handle_, INVALID_SOCKET));
    }

private:
    SOCKET handle_ = INVALID_SOCKET;
};

struct AddrInfoFree {
    void operator()(ADDRINFOW* info) const { FreeAddrInfoW(info); }
};

timeval ToTimeval(int ms) {
    ms = std::max(ms, 0);
    return timeval{ms / 1000, (ms % 1000) * 1000};
}

enum class Wait { Read, Write };

// Waits until the socket is ready; false when the time ran out. For a connection attempt,
// `failed` reports a socket that finished it with an error.
bool WaitFor(SOCKET socket, Wait wait, int ms, bool* failed = nullptr) {
    fd_set ready;
    fd_set errors;
    FD_ZERO(&ready);
    FD_ZERO(&errors);
    FD_SET(socket, &ready);
    FD_SET(socket, &errors);
    timeval limit = ToTimeval(ms);
    const int rc = select(0, wait == Wait::Read ? &ready : nullptr, wait == Wait::Write ? &ready : nullptr,
                          &errors, &limit);
    if (rc == SOCKET_ERROR) RaiseSocketError(WSAGetLastError());
    if (failed != nullptr) *failed = FD_ISSET(socket, &errors) != 0;
    return rc > 0;
}

// Opens a TCP connection; raises the socket error of the last address tried.
Socket Connect(const std::string& host, std::uint16_t port, int connectMs) {
    ADDRINFOW hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    ADDRINFOW* found = nullptr;
    if (const int rc = GetAddrInfoW(Widen(host).c_str(), std::to_wstring(port).c_str(), &hints, &found); rc != 0) {
        RaiseSocketError(rc);
    }
    const std::unique_ptr<ADDRINFOW, AddrInfoFree> addresses(found);
    int lastError = WSAHOST_NOT_FOUND;
    for (const ADDRINFOW* address = found; address != nullptr; address = address->ai_next) {
        Socket socket(::socket(address->ai_family, address->ai_socktype, address->ai_protocol));
        if (!socket.Valid()) {
            lastError = WSAGetLastError();
            continue;
        }
        u_long nonBlocking = 1;
        if (ioctlsocket(socket.Get(), FIONBIO, &nonBlocking) != 0) RaiseSocketError(WSAGetLastError());
        if (connect(socket.Get(), address->ai_addr, static_cast<int>(address->ai_addrlen)) == 0) return socket;
        if (const int code = WSAGetLastError(); code != WSAEWOULDBLOCK) {
            lastError = code;
            continue;
        }
        bool failed = false;
        if (!WaitFor(socket.Get(), Wait::Write, connectMs, &failed)) RaiseSocketError(WSAETIMEDOUT);
        int code = 0;
        int size = sizeof(code);
        if (getsockopt(socket.Get(), SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&code), &size) != 0) {
            code = WSAGetLastError();
        }
        if (!failed && code == 0) return socket;
        lastError = code != 0 ? code : WSAECONNREFUSED;
    }
    RaiseSocketError(lastError);
}

}  // namespace

// The open connection (if any) with the host and port it goes to.
class Client::Connection : public ByteSource {
public:
    // Makes sure a connection to host:port is open. True when an open one is reused.
    bool Open(const std::string& host, std::uint16_t port, int connectMs) {
        if (socket_.Valid() && host == host_ && port == port_ && IsIdle()) return true;
        Close();
        socket_ = Connect(host, port, connectMs);
        host_ = host;
        port_ = port;
        return false;
    }

    void Close() { socket_.Reset(); }

    void BeginExchange() {
        received_ = 0;
        peerGone_ = false;
    }
    std::size_t Received() const { return received_; }
    bool PeerGone() const { return peerGone_; }

    void Send(const std::string& bytes, int waitMs) {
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
            if (!WaitFor(socket_.Get(), Wait::Write, waitMs)) RaiseSocketError(WSAETIMEDOUT);
        }
    }

    std::optional<std::size_t> Receive(std::span<std::uint8_t> into, int timeoutMs) override {
        for (;;) {
            if (!WaitFor(socket_.Get(), Wait::Read, timeoutMs)) return std::nullopt;
            const int capacity = static_cast<int>(std::min<std::size_t>(into.size(), 1u << 30));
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
        }
    }

private:
    [[noreturn]] void Fail(int code) {
        peerGone_ = IsPeerGone(code);
        RaiseSocketError(code);
    }

    // A kept connection is fit for the next request only when nothing is waiting on it: bytes
    // or a close that arrived in between mean the server gave up on it.
    bool IsIdle() const {
        return !WaitFor(socket_.Get(), Wait::Read, 0);
    }

    WinsockInit winsock_;
    Socket socket_;
    std::string host_;
    std::uint16_t port_ = 0;
    std::size_t received_ = 0;
    bool peerGone_ = false;
};

Client::Client() : connection_(std::make_unique<Connection>()) {}

Client::~Client() = default;

std::string Client::Get(const std::string& url) {
    std::vector<std::uint8_t> body;
    Fetch(url, body, limits.textBodyCap);
    return std::string(body.begin(), body.end());
}

void Client::Get(const std::string& url, std::vector<std::uint8_t>& into) {
    Fetch(url, into, limits.bodyCap);
}

void Client::Fetch(const std::string& text, std::vector<std::uint8_t>& into, std::size_t bodyCap) {
    into.clear();
    const Url url = SplitUrl(text);
    if (proxy.Used()) CheckProxyPort(proxy.port, std::to_string(proxy.port));
    const std::string& peerHost = proxy.Used() ? proxy.host : url.host;
    const auto peerPort = proxy.Used() ? static_cast<std::uint16_t>(proxy.port) : url.port;
    const std::string path = url.Path();
    const std::string request = BuildGetRequest(url, proxy, cookies_.CookieHeader(url.host, path, CookieNow()));
    const AnswerLimits answerLimits{limits.idleMs, limits.failedBodyMs, limits.headerCap, bodyCap, limits.drainCap};

    // A kept connection may have been dropped by the server just as the request went out; the
    // request is then sent once more on a new connection.
    for (int attempt = 0;; ++attempt) {
        const bool reused = connection_->Open(peerHost, peerPort, limits.connectMs);
        connection_->BeginExchange();
        bool reusable = false;
        try {
            connection_->Send(request, limits.idleMs);
            ReceiveAnswer(*connection_, answerLimits, *this, cookies_, {url.host, path}, into, reusable);
        } catch (const Error&) {
            const bool stale = reused && attempt == 0 && connection_->Received() == 0 && connection_->PeerGone();
            if (!reusable) connection_->Close();
            if (stale) continue;
            throw;
        }
        if (!reusable) connection_->Close();
        return;
    }
}

}  // namespace vel::web
