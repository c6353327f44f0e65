#pragma once
// A scriptable HTTP peer on 127.0.0.1 for tests of the client: every accepted connection runs
// the next script of steps in a thread of its own (read a request, send bytes, pause, close,
// reset, hold). It records the exact bytes of every request it read.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <variant>
#include <vector>

namespace vel::web::test {

class LoopbackPeer {
public:
    struct Expect {};  // read one request (up to its empty line) and record it
    struct Send {
        std::string bytes;
    };
    struct Pause {
        int ms;
    };
    struct Close {};  // orderly close
    struct Reset {};  // abortive close: the client sees a reset
    struct Hold {};   // keep the connection until the client closes it or the peer stops
    using Step = std::variant<Expect, Send, Pause, Close, Reset, Hold>;

    class Script {
    public:
        Script& Request() {
            steps.emplace_back(Expect{});
            return *this;
        }
        Script& Respond(std::string bytes) {
            steps.emplace_back(Send{std::move(bytes)});
            return *this;
        }
        // Sends `bytes` in pieces of `piece` bytes with `ms` between them.
        Script& Trickle(const std::string& bytes, std::size_t piece, int ms);
        Script& Wait(int ms) {
            steps.emplace_back(Pause{ms});
            return *this;
        }
        Script& Hangup() {
            steps.emplace_back(Close{});
            return *this;
        }
        Script& Abort() {
            steps.emplace_back(Reset{});
            return *this;
        }
        Script& Stall() {
            steps.emplace_back(Hold{});
            return *this;
        }
        std::vector<Step> steps;
    };

    // Connections beyond the scripts are closed at once. A script that ends without a closing
    // step holds the connection (Hold).
    explicit LoopbackPeer(std::vector<Script> scripts);
    ~LoopbackPeer();
    LoopbackPeer(const LoopbackPeer&) = delete;
    LoopbackPeer& operator=(const LoopbackPeer&) = delete;

    std::uint16_t Port() const { return port_; }
    std::vector<std::string> Requests() const;  // in the order they were read
    int Accepted() const { return accepted_; }
    // Waits (up to `ms`) until `count` connections were closed by the client or by their script.
    bool WaitFinished(int count, int ms) const;

private:
    void AcceptLoop();
    void Serve(std::uintptr_t socket, Script script);

    std::vector<Script> scripts_;
    std::uintptr_t listener_;
    std::uint16_t port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> accepted_{0};
    std::atomic<int> finished_{0};
    mutable std::mutex mutex_;
    std::vector<std::string> requests_;
    std::vector<std::thread> workers_;
    std::thread acceptor_;
};

// A listening port that is closed again: connecting to it is refused.
std::uint16_t ClosedPort();

// A listener that never accepts, its backlog filled by connections of its own: further
// connection attempts get no response at all.
class SilentListener {
public:
    SilentListener();
    ~SilentListener();
    SilentListener(const SilentListener&) = delete;
    SilentListener& operator=(const SilentListener&) = delete;
    std::uint16_t Port() const { return port_; }

private:
    std::uintptr_t listener_;
    std::vector<std::uintptr_t> fillers_;
    std::uint16_t port_ = 0;
};

}  // namespace vel::web::test
