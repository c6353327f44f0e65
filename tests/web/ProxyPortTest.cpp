// The proxy port field: its integer forms, its range, its error texts.

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "support/MessageOf.h"
#include "system/Error.h"
#include "web/ClientTexts.h"
#include "web/ProxyPort.h"

namespace vel::web {
namespace {

using test::Raised;

std::string ErrorOf(std::int32_t (*convert)(std::string_view), const std::string& text) {
    return vel::test::MessageOf([&] { convert(text); });
}

TEST(ParseTypedInteger, AcceptedForms) {
    const std::vector<std::pair<std::string, std::int32_t>> cases = {
        {"0", 0},
        {"80", 80},
        {"007", 7},
        {"   8080", 8080},
        {"+80", 80},
        {"-80", -80},
        {"$1F", 31},
        {"$1f", 31},
        {"x1F", 31},
        {"X1f", 31},
        {"0x1F", 31},
        {"0X1f", 31},
        {"-$10", -16},
        {" +0x10", 16},
        {"$0", 0},
        {"2147483647", std::numeric_limits<std::int32_t>::max()},
        {"-2147483648", std::numeric_limits<std::int32_t>::min()},
        {"$7FFFFFFF", std::numeric_limits<std::int32_t>::max()},
        {"-0x80000000", std::numeric_limits<std::int32_t>::min()},
        {"00000000000000000000012", 12},
    };
    for (const auto& [text, value] : cases) {
        EXPECT_EQ(ParseTypedInteger(text), value) << "'" << text << "'";
    }
}

TEST(ParseTypedInteger, RejectedFormsNameTheText) {
    const std::vector<std::string> cases = {
        "",           " ",           "80a",       "80 ",       " 80 ",
        "8 0",        "+",           "-",         "$",         "x",
        "0x",         "--1",         "+-1",       "- 1",       "\t80",
        "1e3",        "0x-1",        "$$1",       "0b1",       "1.0",
        "2147483648", "-2147483649", "$80000000", "$FFFFFFFF", "99999999999999999999",
        "８０",
    };
    for (const std::string& text : cases) {
        EXPECT_EQ(ErrorOf(ParseTypedInteger, text), Raised(TextId::NotAnInteger, {text})) << "'" << text << "'";
    }
}

TEST(ParseProxyPort, RangeOfATcpPort) {
    EXPECT_EQ(ParseProxyPort("0"), 0);
    EXPECT_EQ(ParseProxyPort("65535"), 65535);
    EXPECT_EQ(ParseProxyPort(" $FFFF"), 65535);
    EXPECT_EQ(ErrorOf(ParseProxyPort, "65536"), Raised(TextId::NotAProxyPort, {"65536"}));
    EXPECT_EQ(ErrorOf(ParseProxyPort, "-1"), Raised(TextId::NotAProxyPort, {"-1"}));
    EXPECT_EQ(ErrorOf(ParseProxyPort, "80a"), Raised(TextId::NotAnInteger, {"80a"}));
}

}  // namespace
}  // namespace vel::web
