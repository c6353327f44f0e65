#include "unattended/RunEvent.h"

#include <algorithm>
#include <array>

#include "texts/Texts.h"

namespace vel::unattended {
namespace {

struct Outcome {
    ExitCode code;
    unsigned long id;
    EventLevel level;
    TextId text;
};

// One event id per exit code; consoles filter on the id. Never renumber, as the exit codes.
constexpr std::array<Outcome, 17> kOutcomes{{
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
}};

TextId KindText(RunKind kind) {
    switch (kind) {
    case RunKind::Install: return TextId::EventRunInstall;
    case RunKind::Uninstall: return TextId::EventRunUninstall;
    case RunKind::Refused: return TextId::EventRunRefused;
    case RunKind::Check: return TextId::EventRunCheck;
    }
    return TextId::EventRunRefused;
}

}  // namespace

RunEvent RunEventOf(ExitCode code, RunKind kind, std::string_view logPath) {
    const auto found =
        std::find_if(kOutcomes.begin(), kOutcomes.end(), [&](const Outcome& o) { return o.code == code; });
    // A code of no row is a failure of no known kind: the unexpected one's event, its own code.
    const Outcome& outcome = found != kOutcomes.end() ? *found : kOutcomes[1];
    RunEvent event{outcome.id, outcome.level, {}};
    const std::string log =
        logPath.empty() ? std::string(Text(TextId::EventNoLog)) : Text(TextId::EventLogPath, {logPath});
    const std::string exitCode = std::to_string(static_cast<int>(code));
    event.text = Text(TextId::EventText, {Text(KindText(kind)), Text(outcome.text), exitCode, log});
    return event;
}

}  // namespace vel::unattended
