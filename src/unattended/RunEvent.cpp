#include "unattended/RunEvent.h"

#include "texts/Texts.h"

namespace vel::unattended {
namespace {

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
    // A code of no row is a failure of no known kind: the unexpected one's event, its own code.
    const Outcome& outcome = OutcomeOf(code);
    RunEvent event{.id = outcome.eventId, .level = outcome.level, .text = {}};
    const std::string log =
        logPath.empty() ? std::string(Text(TextId::EventNoLog)) : Text(TextId::EventLogPath, {logPath});
    const std::string exitCode = std::to_string(static_cast<int>(code));
    event.text = Text(TextId::EventText, {Text(KindText(kind)), Text(outcome.event), exitCode, log});
    return event;
}

}  // namespace vel::unattended
