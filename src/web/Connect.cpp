#include "web/Connect.h"

#include <algorithm>
#include <memory>

#include "system/Error.h"
#include "system/WideText.h"
#include "web/SocketErrors.h"

namespace vel::web {
namespace {

struct AddrInfoFree {
    void operator()(ADDRINFOW* info) const { FreeAddrInfoW(info); }
};

timeval ToTimeval(int ms) {
    ms = std::max(ms, 0);
    return timeval{ms / 1000, (ms % 1000) * 1000};
}

// One attempt at one address: the connection, or the socket error it ended with.
Socket TryAddress(const ADDRINFOW& address, int connectMs, const WaitWork& between, int& error) {
    Socket socket(::socket(address.ai_family, address.ai_socktype, address.ai_protocol));
    if (!socket.Valid()) {
        error = WSAGetLastError();
        return {};
    }
    u_long nonBlocking = 1;
    if (ioctlsocket(socket.Get(), FIONBIO, &nonBlocking) != 0) RaiseSocketError(WSAGetLastError());
    if (connect(socket.Get(), address.ai_addr, static_cast<int>(address.ai_addrlen)) == 0) return socket;
    if (const int code = WSAGetLastError(); code != WSAEWOULDBLOCK) {
        error = code;
        return {};
    }
    bool failed = false;
    if (!WaitFor(socket.Get(), Wait::Write, connectMs, between, &failed)) {
        error = WSAETIMEDOUT;
        return {};
    }
    int code = 0;
    int size = sizeof(code);
    if (getsockopt(socket.Get(), SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&code), &size) != 0) {
        code = WSAGetLastError();
    }
    if (!failed && code == 0) return socket;
    error = code != 0 ? code : WSAECONNREFUSED;
    return {};
}

}  // namespace

void RaiseSocketError(int code) {
    throw Error(SocketErrorText(
        code, WsaCodeText(code) ? std::string{} : SystemErrorText(static_cast<unsigned long>(code), true)));
}

WinsockInit::WinsockInit() {
    WSADATA data{};
    if (const int rc = WSAStartup(MAKEWORD(2, 2), &data); rc != 0) RaiseSocketError(rc);
}

WinsockInit::~WinsockInit() { WSACleanup(); }

bool WaitFor(SOCKET socket, Wait wait, int ms, bool* failed) {
    fd_set ready;
    fd_set errors;
    FD_ZERO(&ready);
    FD_ZERO(&errors);
    FD_SET(socket, &ready);
    FD_SET(socket, &errors);
    timeval limit = ToTimeval(ms);
    const int rc =
        select(0, wait == Wait::Read ? &ready : nullptr, wait == Wait::Write ? &ready : nullptr, &errors, &limit);
    if (rc == SOCKET_ERROR) RaiseSocketError(WSAGetLastError());
    if (failed != nullptr) *failed = FD_ISSET(socket, &errors) != 0;
    return rc > 0;
}

bool WaitFor(SOCKET socket, Wait wait, int ms, const WaitWork& between, bool* failed) {
    if (!between) return WaitFor(socket, wait, ms, failed);
    for (int left = std::max(ms, 0);;) {
        const int slice = std::min(left, kWaitSliceMs);
        if (WaitFor(socket, wait, slice, failed)) return true;
        left -= slice;
        if (left <= 0) return false;
        between();
    }
}

Socket ConnectAny(const ADDRINFOW* addresses, int connectMs, const WaitWork& between) {
    int lastError = WSAHOST_NOT_FOUND;
    for (const ADDRINFOW* address = addresses; address != nullptr; address = address->ai_next) {
        if (Socket socket = TryAddress(*address, connectMs, between, lastError); socket.Valid()) return socket;
    }
    RaiseSocketError(lastError);
}

Socket Connect(const std::string& host, std::uint16_t port, int connectMs, const WaitWork& between) {
    ADDRINFOW hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    ADDRINFOW* found = nullptr;
    if (const int rc = GetAddrInfoW(Widen(host).c_str(), std::to_wstring(port).c_str(), &hints, &found); rc != 0) {
        RaiseSocketError(rc);
    }
    const std::unique_ptr<ADDRINFOW, AddrInfoFree> addresses(found);
    return ConnectAny(found, connectMs, between);
}

}  // namespace vel::web
