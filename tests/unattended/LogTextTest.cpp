// The log's lines: one line per step whatever the message holds, and no secret in any form.

#include <gtest/gtest.h>

#include "texts/Texts.h"
#include "unattended/LogText.h"
#include "unattended/RunEvent.h"

namespace vel::unattended {
namespace {

TEST(LogText, OneLinePerStep) {
    EXPECT_EQ(FormatLogLine({2026, 1, 2, 3, 4, 5}, "registry", "failed",
                            "Внимание, нет доступа к реесту\rНеобходимо\tзапустить\r\n"),
              "2026-01-02 03:04:05\tregistry\tfailed\tВнимание, нет доступа к реесту Необходимо запустить  \r\n");
}

TEST(LogText, AMessageHoldingASecretInAnyFormIsHiddenWhole) {
    const std::vector<std::string> secrets{"демо 1", "p&q?", "demo"};
    const std::string hidden(Text(TextId::HiddenMessage));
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
    EXPECT_EQ(HideSecrets("пароль", {"пароль"}), std::string(Text(TextId::HiddenMessage)));
}

// The log's line breaks become blanks before the looking: text around a line break can never
// join into a secret afterwards, and a secret with a line break is found in its one-line form.
TEST(LogText, SecretsLookedForAfterTheMessageIsOneLine) {
    EXPECT_EQ(LogMessage("code a\rbcd, password", {"a bcd"}), std::string(Text(TextId::HiddenMessage)));
    EXPECT_EQ(LogMessage("xy\r\nzw", {"xy\r\nzw"}), std::string(Text(TextId::HiddenMessage)));
    EXPECT_EQ(LogMessage("a\rb", {"zzzz"}), "a b");
}

// The run's event: an id and level per exit code, each code with an id of its own, the code
// and the log's path in its text.
TEST(RunEvent, EachExitCodeHasItsOwnId) {
    const struct {
        ExitCode code;
        unsigned long id;
        EventLevel level;
    } cases[] = {
        {ExitCode::Done, 1000, EventLevel::Information},          {ExitCode::Unexpected, 1001, EventLevel::Error},
        {ExitCode::BadSwitches, 1002, EventLevel::Error},         {ExitCode::NoRegistryAccess, 1003, EventLevel::Error},
        {ExitCode::ServiceFound, 1004, EventLevel::Error},        {ExitCode::NoConnection, 1005, EventLevel::Error},
        {ExitCode::LoginRefused, 1006, EventLevel::Error},        {ExitCode::PackageFailed, 1007, EventLevel::Error},
        {ExitCode::ScriptFailed, 1008, EventLevel::Error},        {ExitCode::ShortcutFailed, 1009, EventLevel::Error},
        {ExitCode::UninstallIncomplete, 1010, EventLevel::Error}, {ExitCode::Cancelled, 1011, EventLevel::Warning},
        {ExitCode::AnotherInstallation, 1012, EventLevel::Warning}, {ExitCode::RestartStarted, 1013, EventLevel::Warning},
        {ExitCode::RestartNeeded, 1014, EventLevel::Warning}, {ExitCode::PackageNotRemoved, 1015, EventLevel::Error},
        {ExitCode::DeadlinePassed, 1016, EventLevel::Error},
    };
    for (const auto& c : cases) {
        const int code = static_cast<int>(c.code);
        SCOPED_TRACE(code);
        const RunEvent event = RunEventOf(c.code, RunKind::Install, "C:\\Windows\\Logs\\Vel Setup\\velsetup.log");
        EXPECT_EQ(event.id, c.id);
        EXPECT_EQ(event.level, c.level);
        EXPECT_NE(event.text.find("(код завершения " + std::to_string(code) + ")"), std::string::npos) << event.text;
        EXPECT_TRUE(event.text.ends_with("Журнал: C:\\Windows\\Logs\\Vel Setup\\velsetup.log")) << event.text;
    }
    EXPECT_EQ(RunEventOf(ExitCode::Done, RunKind::Uninstall, "C:\\v.log").text,
              "Vel Setup, удаление: выполнено (код завершения 0). Журнал: C:\\v.log");
    EXPECT_EQ(RunEventOf(ExitCode::BadSwitches, RunKind::Refused, "").text,
              "Vel Setup, запуск с ключами: ключи, файл ответов, каталог регистратуры или каталог установки не приняты "
              "(код завершения 2). Журнал не записан.");
    // A code of no kind the program knows: the unexpected failure's event, with that code.
    const RunEvent unknown = RunEventOf(static_cast<ExitCode>(77), RunKind::Install, "");
    EXPECT_EQ(unknown.id, 1001u);
    EXPECT_NE(unknown.text.find("(код завершения 77)"), std::string::npos);
}

}  // namespace
}  // namespace vel::unattended
