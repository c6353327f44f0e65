// Texts of network failures.

#include <gtest/gtest.h>

#include "web/ClientTexts.h"
#include "web/SocketErrors.h"

namespace vel::web {
namespace {

using test::Raised;
using test::SocketFailure;

TEST(SocketErrorText, CodeLineBreakAndEnglishText) {
    EXPECT_EQ(SocketErrorText(11001), SocketFailure("11001", TextId::WsaHostNotFound));
    EXPECT_EQ(SocketErrorText(10061), SocketFailure("10061", TextId::WsaConnectionRefused));
    EXPECT_EQ(SocketErrorText(10060), SocketFailure("10060", TextId::WsaConnectionTimedOut));
    EXPECT_EQ(SocketErrorText(10051), SocketFailure("10051", TextId::WsaNetworkIsUnreachable));
    EXPECT_EQ(SocketErrorText(10065), SocketFailure("10065", TextId::WsaNoRouteToHost));
    EXPECT_EQ(SocketErrorText(10054), SocketFailure("10054", TextId::WsaConnectionResetByPeer));
    // The table wins over a text from elsewhere; codes it lacks take the given text, or none.
    EXPECT_EQ(SocketErrorText(10061, "No connection could be made."),
              SocketFailure("10061", TextId::WsaConnectionRefused));
    EXPECT_EQ(SocketErrorText(12345, "Something odd."),
              Raised(TextId::SocketErrorWithText, {"12345", "Something odd."}));
    EXPECT_EQ(SocketErrorText(12345), Raised(TextId::SocketError, {"12345"}));
}

}  // namespace
}  // namespace vel::web
