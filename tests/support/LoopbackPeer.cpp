#include "support/LoopbackPeer.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <chrono>
#include <stdexcept>

namespace vel::web::test {
namespace {

// Winsock needs WSAStartup before any socket call; the function-local static below builds this
// object on first use and runs WSACleanup at program exit.
class WinsockScope {
public:
    WinsockScope() {
        WSADATA data{};
        if (WSAStartup(MAKEWORD(2, 2), &data) != 0) throw std::runtime_error("WSAStartup failed");
    }
    ~WinsockScope() { WSACleanup(); }
};

// Keeps Winsock up for the life of the test program.
void EnsureWinsock() { static WinsockScope scope; }

// Binding port 0 (the zeroed address) lets the system choose a free port, which getsockname reads
// back into `port`; if any step fails, the socket is closed and an exception is thrown.
SOCKET ListenOnLoopback(std::uint16_t& port, int backlog = SOMAXCONN) {
    EnsureWinsock();
    const SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (s == INVALID_SOCKET) throw std::runtime_error("socket failed");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int size = sizeof(address);
    if (bind(s, reinterpret_cast<sockaddr*>(&address), size) != 0 || listen(s, backlog) != 0 ||
        getsockname(s, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        closesocket(s);
        throw std::runtime_error("listen on loopback failed");
    }
    port = ntohs(address.sin_port);
    return s;
}

// A bounded select lets every loop wake within `ms` to look at stop_, rather than blocking in
// accept or recv; Winsock ignores the first argument.
bool Readable(SOCKET s, int ms) {
    fd_set set;
    FD_ZERO(&set);
    FD_SET(s, &set);
    // For example, 1250 ms becomes 1 s and 250000 microseconds.
    timeval limit{ms / 1000, (ms % 1000) * 1000};
    return select(0, &set, nullptr, nullptr, &limit) > 0;
}

}  // namespace

// With 10 bytes and piece 4 this appends Send 0-3, Pause, Send 4-7, Pause, Send 8-9: there is no
// pause before the first piece or after the last.
LoopbackPeer::Script& LoopbackPeer::Script::Trickle(const std::string& bytes, std::size_t piece, int ms) {
    for (std::size_t i = 0; i < bytes.size(); i += piece) {
        if (i > 0) Wait(ms);
        Respond(bytes.substr(i, piece));
    }
    return *this;
}

// The port is set before the acceptor starts, so Port() is valid as soon as the constructor
// returns.
LoopbackPeer::LoopbackPeer(std::vector<Script> scripts) : scripts_(std::move(scripts)) {
    listener_ = ListenOnLoopback(port_);
    acceptor_ = std::thread([this] { AcceptLoop(); });
}

// The acceptor is joined first so no worker is added to workers_ while they are joined; stop_ also
// ends every hold, pause and read loop.
LoopbackPeer::~LoopbackPeer() {
    stop_ = true;
    acceptor_.join();
    for (std::thread& worker : workers_) worker.join();
    closesocket(static_cast<SOCKET>(listener_));
}

std::vector<std::string> LoopbackPeer::Requests() const {
    const std::lock_guard lock(mutex_);
    return requests_;
}

// Polls the atomic counter every 10 ms and gives up with false once `ms` have passed.
bool LoopbackPeer::WaitFinished(int count, int ms) const {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (finished_ < count) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

void LoopbackPeer::AcceptLoop() {
    const auto listener = static_cast<SOCKET>(listener_);
    while (!stop_) {
        if (!Readable(listener, 20)) continue;
        const SOCKET s = accept(listener, nullptr, nullptr);
        if (s == INVALID_SOCKET) continue;
        // Connections are numbered from zero, so the n-th one takes scripts_[n]; any beyond the
        // scripts are closed and counted as finished at once.
        const auto index = static_cast<std::size_t>(accepted_++);
        if (index >= scripts_.size()) {
            closesocket(s);
            ++finished_;
            continue;
        }
        // Only this thread and the destructor, after joining it, touch workers_.
        workers_.emplace_back([this, s, index] { Serve(s, scripts_[index]); });
    }
}

void LoopbackPeer::Serve(std::uintptr_t handle, Script script) {
    const auto s = static_cast<SOCKET>(handle);
    bool open = true;
    // Discards whatever arrives until recv reports the client's close or an error, or until the
    // peer stops.
    const auto hold = [&] {
        char byte[256];
        while (!stop_) {
            if (Readable(s, 20) && recv(s, byte, sizeof(byte), 0) <= 0) return;
        }
    };
    for (const Step& step : script.steps) {
        if (!open || stop_) break;
        if (std::holds_alternative<Expect>(step)) {
            std::string request;
            char byte = 0;
            // Reads one byte at a time so nothing past the empty line is taken from the socket; a
            // request cut short by the client is still recorded as far as it got.
            while (request.find("\r\n\r\n") == std::string::npos && !stop_) {
                if (!Readable(s, 20)) continue;
                if (recv(s, &byte, 1, 0) <= 0) break;
                request += byte;
            }
            const std::lock_guard lock(mutex_);
            requests_.push_back(request);
        } else if (const auto* send = std::get_if<Send>(&step)) {
            std::size_t sent = 0;
            while (sent < send->bytes.size()) {
                const int n = ::send(s, send->bytes.data() + sent, static_cast<int>(send->bytes.size() - sent), 0);
                if (n <= 0) break;
                sent += static_cast<std::size_t>(n);
            }
            // A send that could not finish ends the script; the connection then falls to the final
            // hold.
            if (sent < send->bytes.size()) break;
        } else if (const auto* pause = std::get_if<Pause>(&step)) {
            const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(pause->ms);
            while (!stop_ && std::chrono::steady_clock::now() < end)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        } else if (std::holds_alternative<Close>(step)) {
            // Only the sending side is shut, so the client sees end of stream; with open false the
            // remaining steps and the final hold are skipped.
            shutdown(s, SD_SEND);
            open = false;
        } else if (std::holds_alternative<Reset>(step)) {
            // A zero linger time makes the closesocket below abort the connection with a reset
            // instead of an orderly close.
            const linger abortive{1, 0};
            setsockopt(s, SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&abortive), sizeof(abortive));
            open = false;
        } else {
            hold();
        }
    }
    // Reached when a script ends without Close or Reset, or stopped after a failed send.
    if (open) hold();
    closesocket(s);
    // Counted only after the socket is closed, so WaitFinished never reports a connection that is
    // still open.
    ++finished_;
}

// Opens a listener only to learn a free port, then closes it so nothing listens there.
std::uint16_t ClosedPort() {
    std::uint16_t port = 0;
    closesocket(ListenOnLoopback(port));
    return port;
}

SilentListener::SilentListener() {
    // The smallest backlog, then four non-blocking connects of its own to fill it, so that later
    // attempts get no answer.
    listener_ = ListenOnLoopback(port_, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port_);
    for (int i = 0; i < 4; ++i) {
        const SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        u_long nonBlocking = 1;
        ioctlsocket(s, FIONBIO, &nonBlocking);
        connect(s, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        fillers_.push_back(s);
    }
    // Gives the connects time to reach the queue before a test uses the port.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
}

SilentListener::~SilentListener() {
    for (const std::uintptr_t s : fillers_) closesocket(static_cast<SOCKET>(s));
    closesocket(static_cast<SOCKET>(listener_));
}

}  // namespace vel::web::test
