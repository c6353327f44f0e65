#include "Peer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace standin {

Peer::Peer(int socket) : socket_(socket) {}

Peer::~Peer() {
    if (socket_ >= 0) close(socket_);
}

std::optional<std::string> Peer::ReadHead(std::size_t cap, int idleSeconds) {
    std::string data = std::move(pending_);
    pending_.clear();
    for (;;) {
        if (const auto end = data.find("\r\n\r\n"); end != std::string::npos) {
            pending_ = data.substr(end + 4);
            data.resize(end);
            return data;
        }
        if (data.size() > cap) return std::nullopt;
        pollfd wait{socket_, POLLIN, 0};
        if (poll(&wait, 1, idleSeconds * 1000) <= 0) return std::nullopt;
        char buffer[4096];
        const ssize_t n = recv(socket_, buffer, sizeof buffer, 0);
        if (n <= 0) return std::nullopt;
        data.append(buffer, static_cast<std::size_t>(n));
    }
}

bool Peer::Send(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = send(socket_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

void Peer::AwaitClose(int seconds) {
    for (int waited = 0; waited < seconds; ++waited) {
        pollfd wait{socket_, POLLIN, 0};
        const int ready = poll(&wait, 1, 1000);
        if (ready < 0) return;
        if (ready == 0) continue;
        char buffer[4096];
        if (recv(socket_, buffer, sizeof buffer, 0) <= 0) return;
    }
}

void Peer::Reset() {
    const linger abortive{1, 0};
    setsockopt(socket_, SOL_SOCKET, SO_LINGER, &abortive, sizeof abortive);
    close(socket_);
    socket_ = -1;
}

std::string Peer::Address() const {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (getpeername(socket_, reinterpret_cast<sockaddr*>(&address), &length) != 0) return "?";
    char text[INET6_ADDRSTRLEN] = "?";
    int port = 0;
    if (address.ss_family == AF_INET) {
        const auto* v4 = reinterpret_cast<const sockaddr_in*>(&address);
        inet_ntop(AF_INET, &v4->sin_addr, text, sizeof text);
        port = ntohs(v4->sin_port);
        return std::string(text) + ":" + std::to_string(port);
    }
    const auto* v6 = reinterpret_cast<const sockaddr_in6*>(&address);
    inet_ntop(AF_INET6, &v6->sin6_addr, text, sizeof text);
    port = ntohs(v6->sin6_port);
    return std::string("[").append(text).append("]:").append(std::to_string(port));
}

}  // namespace standin
