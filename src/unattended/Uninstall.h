#pragma once
// The uninstall: what an installation run put on the machine taken off again, each step
// logged. Whatever cannot be removed is listed, and the settings and the installed-programs
// entry then stay, so that the uninstall can be run again. Knows no window.

#include <chrono>

#include "unattended/ExitCode.h"
#include "unattended/RunLog.h"

namespace vel::unattended {

struct UninstallRun {
    // How long each service command, and the service's disappearance, may take.
    std::chrono::milliseconds serviceTimeout{std::chrono::seconds(60)};

    ExitCode Run(RunLog& log);
};

}  // namespace vel::unattended
