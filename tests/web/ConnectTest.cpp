// Connecting to a host whose name stands for several addresses: each is tried in turn with its
// own time limit. The address lists are made here from loopback listeners of the test.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "support/LoopbackPeer.h"
#include "system/Error.h"
#include "web/ClientTexts.h"
#include "web/Connect.h"

namespace vel::web {
namespace {

using test::LoopbackPeer;
using test::SocketFailure;

// A resolver's response made by hand: 127.0.0.1 with each of the ports, in this order.
class AddressList {
public:
    explicit AddressList(const std::vector<std::uint16_t>& ports) : addresses_(ports.size()), nodes_(ports.size()) {
        for (std::size_t i = 0; i < ports.size(); ++i) {
            addresses_[i].sin_family = AF_INET;
            addresses_[i].sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            addresses_[i].sin_port = htons(ports[i]);
            nodes_[i].ai_family = AF_INET;
            nodes_[i].ai_socktype = SOCK_STREAM;
            nodes_[i].ai_protocol = IPPROTO_TCP;
            nodes_[i].ai_addrlen = sizeof(sockaddr_in);
            nodes_[i].ai_addr = reinterpret_cast<sockaddr*>(&addresses_[i]);
            nodes_[i].ai_next = i + 1 < ports.size() ? &nodes_[i + 1] : nullptr;
        }
    }
    const ADDRINFOW* First() const { return nodes_.empty() ? nullptr : &nodes_.front(); }

private:
    std::vector<sockaddr_in> addresses_;
    std::vector<ADDRINFOW> nodes_;
};

std::uint16_t PeerPort(const Socket& socket) {
    sockaddr_in address{};
    int size = sizeof(address);
    getpeername(socket.Get(), reinterpret_cast<sockaddr*>(&address), &size);
    return ntohs(address.sin_port);
}

TEST(ConnectAddresses, EachAddressIsTriedWithItsOwnLimit) {
    WinsockInit winsock;
    test::SilentListener silent;
    test::SilentListener alsoSilent;
    LoopbackPeer peer({LoopbackPeer::Script().Stall()});
    const std::uint16_t refused = test::ClosedPort();
    const std::string timedOut = SocketFailure("10060", TextId::WsaConnectionTimedOut);
    const std::string refusedText = SocketFailure("10061", TextId::WsaConnectionRefused);
    struct Case {
        const char* name;
        std::vector<std::uint16_t> ports;
        std::string error;  // empty: connected to the peer
    };
    const std::vector<Case> cases = {
        {"first gets no response, second responds", {silent.Port(), peer.Port()}, ""},
        {"first refuses, second responds", {refused, peer.Port()}, ""},
        {"first responds", {peer.Port(), silent.Port()}, ""},
        {"no response, then refused: the last error", {silent.Port(), refused}, refusedText},
        {"refused, then no response: the last error", {refused, silent.Port()}, timedOut},
        {"none responds", {silent.Port(), alsoSilent.Port()}, timedOut},
        {"no address at all", {}, SocketFailure("11001", TextId::WsaHostNotFound)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const AddressList list(c.ports);
        const auto start = std::chrono::steady_clock::now();
        try {
            const Socket socket = ConnectAny(list.First(), 500);
            EXPECT_EQ(c.error, "");
            EXPECT_EQ(PeerPort(socket), peer.Port());
        } catch (const Error& e) {
            EXPECT_EQ(e.Message(), c.error);
        }
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30)) << "did not hang";
    }
}

}  // namespace
}  // namespace vel::web
