// The log's lines: one line per step whatever the message holds, and no secret in any form.

#include <gtest/gtest.h>

#include "unattended/LogText.h"

namespace vel::unattended {
namespace {

TEST(LogText, OneLinePerStep) {
    EXPECT_EQ(FormatLogLine({2026, 1, 2, 3, 4, 5}, "registry", "failed",
                            "Внимание, нет доступа к реесту\rНеобходимо\tзапустить\r\n"),
              "2026-01-02 03:04:05\tregistry\tfailed\tВнимание, нет доступа к реесту Необходимо запустить  \r\n");
}

TEST(LogText, SecretsHiddenInEveryForm) {
    const std::vector<std::string> secrets{"демо 1", "p&q", "demo"};
    const struct {
        std::string text, expected;
    } cases[] = {
        {"/password=демо 1 /proxypassword=p&q", "/password=*** /proxypassword=***"},
        // In a login address: UTF-8 and Windows-1251, percent-encoded.
        {"pass=%D0%B4%D0%B5%D0%BC%D0%BE%201&x", "pass=***&x"},
        {"pass=%E4%E5%EC%EE%201", "pass=***"},
        {"p%26q", "***"},
        // A secret inside a longer one is hidden as part of the longer one.
        {"демо 1 demo", "*** ***"},
        {"demodemo", "******"},
        {"nothing secret", "nothing secret"},
    };
    for (const auto& c : cases) EXPECT_EQ(HideSecrets(c.text, secrets), c.expected) << c.text;
    EXPECT_EQ(HideSecrets("text", {""}), "text");
}

// The log's line breaks become blanks before the hiding: text around a line break can never
// join into a secret afterwards, and a secret with a line break is hidden in its one-line form.
TEST(LogText, SecretsHiddenAfterTheMessageIsOneLine) {
    EXPECT_EQ(LogMessage("code a\rb, password a b", {"a b"}), "code ***, password ***");
    EXPECT_EQ(LogMessage("x\r\ny", {"x\r\ny"}), "***");
}

}  // namespace
}  // namespace vel::unattended
