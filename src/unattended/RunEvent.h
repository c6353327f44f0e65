#pragma once
// The one event that every unattended run ends with in the system's Application log: its id
// and level by the exit code, its text the outcome, the exit code and the log's path. Made only
// from what the run knows, so that no secret can be in it. Plain C++ without windows.h.

#include <string>
#include <string_view>

#include "system/EventLog.h"
#include "unattended/ExitCode.h"

namespace vel::unattended {

// The source the events are written under, as the installed programs name the program.
inline constexpr std::wstring_view kEventSource = L"Vel Setup";

enum class RunKind { Install, Uninstall, Refused, Check };  // Refused: switches that could not be read

struct RunEvent {
    unsigned long id = 0;
    EventLevel level = EventLevel::Error;
    std::string text;  // UTF-8
};

// `logPath`: the log the run wrote (UTF-8), empty when none could be written.
RunEvent RunEventOf(ExitCode code, RunKind kind, std::string_view logPath);

}  // namespace vel::unattended
