// A plain native HTTP peer for the download benchmark: listens on a loopback port and responds
// to every GET (origin or absolute form, through a proxy or not) with a body of the size it was
// started with, then closes. Prints its port on the first line. Linux only; loopback only.
//   bench_peer <body bytes> [cut <bytes> ranges|plain]
// With "cut", the first response breaks off after <bytes> of its body; with "ranges" the responses
// offer ranges (Accept-Ranges, an ETag) and "Range: bytes=N-" gets 206 and the rest, with
// "plain" they offer none. It then prints a line for each response it sent:
// "sent <status> head <bytes> body <bytes>".

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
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

struct CutPlan {
    bool on = false;
    unsigned long long at = 0;  // body bytes of the first response
    bool ranges = false;
};
CutPlan cutPlan;
std::atomic<int> responses = 0;
std::mutex printLock;

// The N of "Range: bytes=N-", or -1.
long long RangeFrom(const std::string& request) {
    const std::size_t at = request.find("\r\nRange: bytes=");
    if (at == std::string::npos) return -1;
    return std::strtoll(request.c_str() + at + 15, nullptr, 10);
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
    const int number = responses++;
    std::string offer;
    unsigned long long from = 0;
    if (cutPlan.on && cutPlan.ranges) {
        offer = "Accept-Ranges: bytes\r\nETag: \"bench-1\"\r\n";
        const long long range = RangeFrom(request);
        if (number > 0 && range >= 0 && static_cast<unsigned long long>(range) < bodySize) from = range;
    }
    std::string head = from > 0 ? "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes " + std::to_string(from) + "-" +
                                      std::to_string(bodySize - 1) + "/" + std::to_string(bodySize) + "\r\n"
                                : "HTTP/1.1 200 OK\r\n";
    head += "Content-Type: application/octet-stream\r\n" + offer +
            "Content-Length: " + std::to_string(bodySize - from) + "\r\nConnection: close\r\n\r\n";
    unsigned long long sent = bodySize - from;
    if (cutPlan.on && number == 0 && cutPlan.at < sent) sent = cutPlan.at;
    std::vector<char> block(1 << 20, 'p');
    bool ok = SendAll(socket, head.data(), head.size());
    if (cutPlan.on) {
        const std::lock_guard lock(printLock);
        std::printf("sent %d head %zu body %llu\n", from > 0 ? 206 : 200, head.size(), sent);
        std::fflush(stdout);
    }
    for (unsigned long long left = sent; ok && left > 0;) {
        const std::size_t n = left < block.size() ? static_cast<std::size_t>(left) : block.size();
        ok = SendAll(socket, block.data(), n);
        left -= n;
    }
    shutdown(socket, SHUT_WR);
    while (recv(socket, buffer, sizeof(buffer), 0) > 0) {}
    close(socket);
}

}  // namespace

int main(int argc, char** argv) {
    const bool cut = argc == 5 && std::strcmp(argv[2], "cut") == 0 &&
                     (std::strcmp(argv[4], "ranges") == 0 || std::strcmp(argv[4], "plain") == 0);
    if (argc != 2 && !cut) {
        std::fprintf(stderr, "usage: bench_peer <body bytes> [cut <bytes> ranges|plain]\n");
        return 2;
    }
    if (cut) cutPlan = {true, std::strtoull(argv[3], nullptr, 10), std::strcmp(argv[4], "ranges") == 0};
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
