// A plain native HTTP peer for the download benchmark: listens on a loopback port and answers
// every GET (origin or absolute form, through a proxy or not) with a body of the size it was
// started with, then closes. Prints its port on the first line. Linux only; loopback only.
//   bench_peer <body bytes>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

bool SendAll(int socket, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = send(socket, data, size, MSG_NOSIGNAL);
        if (n <= 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

void Serve(int socket, unsigned long long bodySize) {
    std::string request;
    char buffer[4096];
    while (request.find("\r\n\r\n") == std::string::npos) {
        const ssize_t n = recv(socket, buffer, sizeof(buffer), 0);
        if (n <= 0) {
            close(socket);
            return;
        }
        request.append(buffer, static_cast<std::size_t>(n));
    }
    const std::string head = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
                             std::to_string(bodySize) + "\r\nConnection: close\r\n\r\n";
    std::vector<char> block(1 << 20, 'p');
    bool ok = SendAll(socket, head.data(), head.size());
    for (unsigned long long left = bodySize; ok && left > 0;) {
        const std::size_t n = left < block.size() ? static_cast<std::size_t>(left) : block.size();
        ok = SendAll(socket, block.data(), n);
        left -= n;
    }
    shutdown(socket, SHUT_WR);
    while (recv(socket, buffer, sizeof(buffer), 0) > 0) {
    }
    close(socket);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: bench_peer <body bytes>\n");
        return 2;
    }
    signal(SIGPIPE, SIG_IGN);
    const unsigned long long bodySize = std::strtoull(argv[1], nullptr, 10);
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    const int yes = 1;
    setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || listen(listener, 16) != 0) {
        std::perror("bench_peer");
        return 1;
    }
    socklen_t length = sizeof(address);
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    std::printf("%u\n", ntohs(address.sin_port));
    std::fflush(stdout);
    for (;;) {
        const int socket = accept(listener, nullptr, nullptr);
        if (socket < 0) continue;
        std::thread(Serve, socket, bodySize).detach();
    }
}
