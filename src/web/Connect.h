#pragma once
// TCP connections of the HTTP client over Winsock: the socket handle, waits on it, and opening a
// connection to a host by trying its addresses one after another. Windows only.

#include <winsock2.h>
#include <ws2tcpip.h>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>

namespace vel::web {

// Raises vel::Error with the text of a Windows Sockets code ("Socket Error # ...").
[[noreturn]] void RaiseSocketError(int code);

// Winsock started for the life of the object.
class WinsockInit {
public:
    WinsockInit();
    ~WinsockInit();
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

enum class Wait { Read, Write };

// Waits until the socket is ready; false when the time ran out. For a connection attempt,
// `failed` reports a socket that finished it with an error.
bool WaitFor(SOCKET socket, Wait wait, int ms, bool* failed = nullptr);

// Work of the caller's done between slices of a long wait (a window kept alive meanwhile).
using WaitWork = std::function<void()>;
inline constexpr int kWaitSliceMs = 100;

// The same in slices of at most kWaitSliceMs, with `between` run after each slice that ends
// with nothing ready. Without `between`, one wait.
bool WaitFor(SOCKET socket, Wait wait, int ms, const WaitWork& between, bool* failed = nullptr);

// Tries the addresses of the list in turn, each attempt with its own limit of connectMs, and
// returns the first connection that is made. When none is, raises the socket error of the last
// address tried (its time-out, refusal...), or "host not found" for an empty list.
Socket ConnectAny(const ADDRINFOW* addresses, int connectMs, const WaitWork& between = {});

// Resolves host (a name or a numeric address) and connects to its addresses in the order
// the resolver gives them (ConnectAny). Raises the resolver's error when the name is unknown.
Socket Connect(const std::string& host, std::uint16_t port, int connectMs, const WaitWork& between = {});

}  // namespace vel::web
