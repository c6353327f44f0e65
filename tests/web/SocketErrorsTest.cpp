// Texts of network failures.

#include <gtest/gtest.h>

#include "web/SocketErrors.h"

namespace vel::web {
namespace {

TEST(SocketErrorText, CodeLineBreakAndEnglishText) {
    EXPECT_EQ(SocketErrorText(11001), "Socket Error # 11001\r\nHost not found.");
    EXPECT_EQ(SocketErrorText(10061), "Socket Error # 10061\r\nConnection refused.");
    EXPECT_EQ(SocketErrorText(10060), "Socket Error # 10060\r\nConnection timed out.");
    EXPECT_EQ(SocketErrorText(10051), "Socket Error # 10051\r\nNetwork is unreachable.");
    EXPECT_EQ(SocketErrorText(10065), "Socket Error # 10065\r\nNo route to host.");
    EXPECT_EQ(SocketErrorText(10054), "Socket Error # 10054\r\nConnection reset by peer.");
    // The table wins over a text from elsewhere; codes it lacks take the given text, or none.
    EXPECT_EQ(SocketErrorText(10061, "No connection could be made."), "Socket Error # 10061\r\nConnection refused.");
    EXPECT_EQ(SocketErrorText(12345, "Something odd."), "Socket Error # 12345\r\nSomething odd.");
    EXPECT_EQ(SocketErrorText(12345), "Socket Error # 12345");
}

}  // namespace
}  // namespace vel::web
