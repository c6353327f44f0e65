#pragma once
// The outcomes of an unattended run, one table: each exit code with its event in the Application
// log and its words in the usage text ("/?"). The usage text's list, the run's event and the
// package's action read it; docs/deploying.md's tables of exit codes and events say the same
// (tests/unattended/LogTextTest.cpp holds them to it). Plain C++ without windows.h.
//
// The numbers are a published interface: never renumber, nor the event ids. Where the deployment
// consoles already know a code for an outcome (Windows Installer's), that code is ours too: a
// cancelled uninstall ended with 11 in earlier builds and ends with 1602 now. A new outcome is an
// enumerator here and one row of kOutcomes.

#include <array>

#include "system/EventLog.h"
#include "texts/Texts.h"

namespace vel::unattended {

enum class ExitCode : int {
    Done = 0,
    Unexpected = 1,
    BadSwitches = 2,
    NoRegistryAccess = 3,
    ServiceFound = 4,
    NoConnection = 5,
    LoginRefused = 6,
    PackageFailed = 7,
    ScriptFailed = 8,
    ShortcutFailed = 9,
    UninstallIncomplete = 10,
    PackageNotRemoved = 12,
    DeadlinePassed = 1460,
    Cancelled = 1602,
    AnotherInstallation = 1618,
    RestartStarted = 1641,
    RestartNeeded = 3010,
};

struct Outcome {
    ExitCode code;
    unsigned long eventId;  // the Application log's event; consoles filter on it
    EventLevel level;
    TextId event;          // the outcome in the event's text
    TextId usage;          // the code's words in the usage text's list
    bool restart = false;  // installed, with a restart at the end (the package's action passes it on)
};

// In the order of the codes, which is the usage text's order.
// clang-format off
inline constexpr std::array<Outcome, 17> kOutcomes{{
    {ExitCode::Done,                1000, EventLevel::Information, TextId::EventDone,                TextId::UsageDone},
    {ExitCode::Unexpected,          1001, EventLevel::Error,       TextId::EventUnexpected,          TextId::UsageUnexpected},
    {ExitCode::BadSwitches,         1002, EventLevel::Error,       TextId::EventBadSwitches,         TextId::UsageBadSwitches},
    {ExitCode::NoRegistryAccess,    1003, EventLevel::Error,       TextId::EventNoRegistryAccess,    TextId::UsageNoRegistryAccess},
    {ExitCode::ServiceFound,        1004, EventLevel::Error,       TextId::EventServiceFound,        TextId::UsageServiceFound},
    {ExitCode::NoConnection,        1005, EventLevel::Error,       TextId::EventNoConnection,        TextId::UsageNoConnection},
    {ExitCode::LoginRefused,        1006, EventLevel::Error,       TextId::EventLoginRefused,        TextId::UsageLoginRefused},
    {ExitCode::PackageFailed,       1007, EventLevel::Error,       TextId::EventPackageFailed,       TextId::UsagePackageFailed},
    {ExitCode::ScriptFailed,        1008, EventLevel::Error,       TextId::EventScriptFailed,        TextId::UsageScriptFailed},
    {ExitCode::ShortcutFailed,      1009, EventLevel::Error,       TextId::EventShortcutFailed,      TextId::UsageShortcutFailed},
    {ExitCode::UninstallIncomplete, 1010, EventLevel::Error,       TextId::EventUninstallIncomplete, TextId::UsageUninstallIncomplete},
    {ExitCode::PackageNotRemoved,   1015, EventLevel::Error,       TextId::EventPackageNotRemoved,   TextId::UsagePackageNotRemoved},
    {ExitCode::DeadlinePassed,      1016, EventLevel::Error,       TextId::EventDeadlinePassed,      TextId::UsageDeadlinePassed},
    {ExitCode::Cancelled,           1011, EventLevel::Warning,     TextId::EventCancelled,           TextId::UsageCancelled},
    {ExitCode::AnotherInstallation, 1012, EventLevel::Warning,     TextId::EventAnotherInstallation, TextId::UsageAnotherInstallation},
    {ExitCode::RestartStarted,      1013, EventLevel::Warning,     TextId::EventRestartStarted,      TextId::UsageRestartStarted, true},
    {ExitCode::RestartNeeded,       1014, EventLevel::Warning,     TextId::EventRestartNeeded,       TextId::UsageRestartNeeded,  true},
}};
// clang-format on

// The row of `code`; a code of no row (a program's own code passed on) is a failure of no kind
// the table knows: the unexpected one's row.
constexpr const Outcome& OutcomeOf(int code) {
    for (const Outcome& outcome : kOutcomes) {
        if (static_cast<int>(outcome.code) == code) return outcome;
    }
    return kOutcomes[1];
}
constexpr const Outcome& OutcomeOf(ExitCode code) { return OutcomeOf(static_cast<int>(code)); }

namespace detail {
constexpr bool CodesAndIdsOnceInOrder() {
    for (std::size_t i = 1; i < kOutcomes.size(); ++i) {
        if (static_cast<int>(kOutcomes[i - 1].code) >= static_cast<int>(kOutcomes[i].code)) return false;
        for (std::size_t j = 0; j < i; ++j) {
            if (kOutcomes[j].eventId == kOutcomes[i].eventId) return false;
        }
    }
    return true;
}
}  // namespace detail
static_assert(detail::CodesAndIdsOnceInOrder(), "each exit code and event id once, the codes in rising order");

}  // namespace vel::unattended
