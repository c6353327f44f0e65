#pragma once
// The driver package's installation under the Windows Installer package. Windows Installer runs
// one installation at a time and the package's run is part of one: a driver's "msiexec /i"
// started from it is refused (1618) and fails the package. So that run hands the driver over to
// a process of ours, "velsetup.exe /silent /driverafter=FOLDER /log=FILE", started detached so
// that it outlives the package's installation. It waits, at most kDriverWaitLimit, until Windows
// Installer's lock is free and no other copy of ours runs, installs the driver with the
// installer's verbose log beside ours, and records the installer's exit code (3010 included) in
// our log and in the settings value setting::kDriverInstall. The package itself cannot know that
// code: it has ended by then.

#include <chrono>
#include <string>

#include "unattended/ExitCode.h"
#include "unattended/RunLog.h"

namespace vel::unattended {

inline constexpr std::chrono::minutes kDriverWaitLimit{30};

// Starts our own program (by its full path) as the process above, for the driver package in
// `installFolder` (ending in a backslash), appending to the log `logPath`. Its process id;
// raises an Error when it cannot be started.
unsigned long StartDriverAfterPackage(const std::wstring& installFolder, const std::wstring& logPath);

// What that process does.
struct DriverAfterPackageRun {
    std::wstring installFolder;  // ending in a backslash
    std::chrono::milliseconds waitLimit{kDriverWaitLimit};
    std::chrono::milliseconds stepTimeout{std::chrono::minutes(10)};
    ExitCode Run(RunLog& log) const;
};

}  // namespace vel::unattended
