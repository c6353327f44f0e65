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

TEST(LogText, AMessageHoldingASecretInAnyFormIsHiddenWhole) {
    const std::vector<std::string> secrets{"демо 1", "p&q?", "demo"};
    const std::string hidden(kHiddenMessage);
    const struct {
        std::string text, expected;
    } cases[] = {
        {"/password=демо 1 /proxypassword=p&q?", hidden},
        // In a login address: UTF-8 and Windows-1251, percent-encoded.
        {"pass=%D0%B4%D0%B5%D0%BC%D0%BE%201&x", hidden},
        {"pass=%E4%E5%EC%EE%201", hidden},
        {"p%26q%3F", hidden},
        {"demodemo", hidden},
        {"nothing secret", "nothing secret"},
    };
    for (const auto& c : cases) EXPECT_EQ(HideSecrets(c.text, secrets), c.expected) << c.text;
    EXPECT_EQ(HideSecrets("text", {""}), "text");
}

// Secrets of fewer than four characters are not looked for: masking "0" would garble every line
// and show where it stands, and finding it says nothing.
TEST(LogText, ShortSecretsAreNotLookedFor) {
    for (const std::string secret : {"0", "ab", "пар"}) {
        EXPECT_EQ(HideSecrets("код завершения 0, ab, пароль", {secret}), "код завершения 0, ab, пароль") << secret;
    }
    EXPECT_EQ(HideSecrets("пароль", {"пароль"}), std::string(kHiddenMessage));
}

// The log's line breaks become blanks before the looking: text around a line break can never
// join into a secret afterwards, and a secret with a line break is found in its one-line form.
TEST(LogText, SecretsLookedForAfterTheMessageIsOneLine) {
    EXPECT_EQ(LogMessage("code a\rbcd, password", {"a bcd"}), std::string(kHiddenMessage));
    EXPECT_EQ(LogMessage("xy\r\nzw", {"xy\r\nzw"}), std::string(kHiddenMessage));
    EXPECT_EQ(LogMessage("a\rb", {"zzzz"}), "a b");
}

}  // namespace
}  // namespace vel::unattended
