#pragma once
// One accepted connection: blocking writes, reads of a request head, and the ways of ending
// it (orderly, or with a reset).

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace standin {

class Peer {
public:
    explicit Peer(int socket);
    ~Peer();
    Peer(const Peer&) = delete;
    Peer& operator=(const Peer&) = delete;

    // Reads up to the end of a request head ("\r\n\r\n"). nullopt when the peer closed, went
    // silent for `idleSeconds`, or sent more than `cap` bytes without ending its head.
    std::optional<std::string> ReadHead(std::size_t cap, int idleSeconds);

    // False once the peer is gone.
    bool Send(std::string_view bytes);
    // Waits until the peer closes its side (or `seconds` pass), reading and dropping what comes.
    void AwaitClose(int seconds);
    // Ends the connection with a reset instead of an orderly close.
    void Reset();

    std::string Address() const;  // "ip:port" of the peer

private:
    int socket_;
    std::string pending_;  // bytes read past the previous head (a pipelined request)
};

}  // namespace standin
