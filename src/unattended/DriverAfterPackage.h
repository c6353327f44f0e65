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
//
// What it installs is pinned when it is handed over: the package's run (as the system account)
// copies the install folder's driver package into SystemLogFolder(), which only SYSTEM and
// Administrators can write, and the installer is given that copy by its full path, held open
// without write or delete sharing until the installer ends (the copy then stays, as the driver's
// installation source for its repairs). After the wait the installation
// must still be the one handed over: the settings key there, its install folder the same, and
// the install folder's driver package still byte for byte the pinned one. Otherwise (the
// installation removed or replaced while the driver waited) nothing is installed, the log says
// why and the settings value says failed.

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "install/ServiceScriptText.h"
#include "system/InstallerLock.h"
#include "unattended/ExitCode.h"
#include "unattended/RunLog.h"

namespace vel::unattended {

inline constexpr std::chrono::minutes kDriverWaitLimit{30};

// The driver's outcome (setting::kDriverInstall) where the next run and the consoles' detection
// rules read it; not when the settings key has gone meanwhile (the installation was removed).
void RecordDriverOutcome(const std::wstring& value);

// The pinned copy's full path: kPinnedDriverPackageName in SystemLogFolder() (an Error when
// that folder cannot be had).
std::wstring PinnedDriverPackage();

// Copies the driver package of `installFolder` (ending in a backslash) to PinnedDriverPackage(),
// taking the place of an earlier copy only once whole. Raises an Error with the system's text.
void PinDriverPackage(const std::wstring& installFolder);

// Pins the driver package, then starts our own program (by its full path) as the process above,
// for `installFolder` (ending in a backslash), appending to the log `logPath`. Its process id;
// raises an Error when the package cannot be pinned or the process cannot be started.
unsigned long StartDriverAfterPackage(const std::wstring& installFolder, const std::wstring& logPath);

// What that process does.
struct DriverAfterPackageRun {
    std::wstring installFolder;  // ending in a backslash
    std::chrono::milliseconds waitLimit{kDriverWaitLimit};
    std::chrono::milliseconds stepTimeout{std::chrono::minutes(10)};
    // Windows Installer's lock, and the step's start (tests put their own in their places).
    std::wstring installerLock{kInstallerLockName};
    std::function<std::optional<unsigned long>(const ServiceStep&, const std::wstring& folder,
                                               std::chrono::milliseconds timeout)>
        runStep{};
    ExitCode Run(RunLog& log) const;
};

}  // namespace vel::unattended
