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
// An event's text as the table words it: the run's kind, its outcome, its exit code, its log.
std::string EventText(TextId kind, TextId outcome, int code, std::string_view log) {
    return Text(TextId::EventText, {Text(kind), Text(outcome), std::to_string(code), log});
}

TEST(RunEvent, EachExitCodeHasItsOwnId) {
    const struct {
        ExitCode code;
        unsigned long id;
        EventLevel level;
        TextId outcome;
    } cases[] = {
        {ExitCode::Done, 1000, EventLevel::Information, TextId::EventDone},
        {ExitCode::Unexpected, 1001, EventLevel::Error, TextId::EventUnexpected},
        {ExitCode::BadSwitches, 1002, EventLevel::Error, TextId::EventBadSwitches},
        {ExitCode::NoRegistryAccess, 1003, EventLevel::Error, TextId::EventNoRegistryAccess},
        {ExitCode::ServiceFound, 1004, EventLevel::Error, TextId::EventServiceFound},
        {ExitCode::NoConnection, 1005, EventLevel::Error, TextId::EventNoConnection},
        {ExitCode::LoginRefused, 1006, EventLevel::Error, TextId::EventLoginRefused},
        {ExitCode::PackageFailed, 1007, EventLevel::Error, TextId::EventPackageFailed},
        {ExitCode::ScriptFailed, 1008, EventLevel::Error, TextId::EventScriptFailed},
        {ExitCode::ShortcutFailed, 1009, EventLevel::Error, TextId::EventShortcutFailed},
        {ExitCode::UninstallIncomplete, 1010, EventLevel::Error, TextId::EventUninstallIncomplete},
        {ExitCode::Cancelled, 1011, EventLevel::Warning, TextId::EventCancelled},
        {ExitCode::AnotherInstallation, 1012, EventLevel::Warning, TextId::EventAnotherInstallation},
        {ExitCode::RestartStarted, 1013, EventLevel::Warning, TextId::EventRestartStarted},
        {ExitCode::RestartNeeded, 1014, EventLevel::Warning, TextId::EventRestartNeeded},
        {ExitCode::PackageNotRemoved, 1015, EventLevel::Error, TextId::EventPackageNotRemoved},
        {ExitCode::DeadlinePassed, 1016, EventLevel::Error, TextId::EventDeadlinePassed},
    };
    const std::string logPath = "C:\\Windows\\Logs\\Vel Setup\\velsetup.log";
    for (const auto& c : cases) {
        const int code = static_cast<int>(c.code);
        SCOPED_TRACE(code);
        const RunEvent event = RunEventOf(c.code, RunKind::Install, logPath);
        EXPECT_EQ(event.id, c.id);
        EXPECT_EQ(event.level, c.level);
        // The outcome, the exit code and, last, the log's path.
        EXPECT_EQ(event.text,
                  EventText(TextId::EventRunInstall, c.outcome, code, Text(TextId::EventLogPath, {logPath})));
    }
    EXPECT_EQ(RunEventOf(ExitCode::Done, RunKind::Uninstall, "C:\\v.log").text,
              EventText(TextId::EventRunUninstall, TextId::EventDone, 0, Text(TextId::EventLogPath, {"C:\\v.log"})));
    EXPECT_EQ(RunEventOf(ExitCode::BadSwitches, RunKind::Refused, "").text,
              EventText(TextId::EventRunRefused, TextId::EventBadSwitches, 2, Text(TextId::EventNoLog)));
    // A code of no kind the program knows: the unexpected failure's event, with that code.
    const RunEvent unknown = RunEventOf(static_cast<ExitCode>(77), RunKind::Install, "");
    EXPECT_EQ(unknown.id, 1001u);
    EXPECT_EQ(unknown.text, EventText(TextId::EventRunInstall, TextId::EventUnexpected, 77, Text(TextId::EventNoLog)));
}

}  // namespace
}  // namespace vel::unattended
