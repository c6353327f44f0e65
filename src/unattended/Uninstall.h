#pragma once
// The uninstall: what an installation run put on the machine taken off again, each step
// logged. Whatever cannot be removed is listed, and the settings and the installed-programs
// entry then stay, so that the uninstall can be run again. Knows no window.
//
// An installation that the Windows Installer package made belongs to the package: removing it
// here would leave the package registered, and every console would go on taking it for
// installed. So the uninstall started by hand (not by the package) finds the installed package
// by its upgrade code and hands the removal to "msiexec /x {product code} /qn", whose removal
// runs this uninstall in turn, under the package ("/package").

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "unattended/ExitCode.h"
#include "unattended/RunLog.h"

namespace vel::unattended {

struct UninstallRun {
    UninstallRun();

    // How long each service command, and the service's disappearance, may take.
    std::chrono::milliseconds serviceTimeout{std::chrono::seconds(60)};
    // The run is the package's own removal: it never hands over to the package again.
    bool byPackage = false;
    // The installed package's product code, if any (Windows Installer's related products).
    std::function<std::optional<std::wstring>()> findPackage;
    // The package's velsetup.exe as installed by the package of that product code; empty if none.
    // When it is the running program, msiexec cannot delete it: the run moves it out itself.
    std::function<std::wstring(const std::wstring& product)> packageProgram;
    // Runs the system's msiexec (its full path, the arguments) and waits at most `timeout`: its
    // exit code, nothing when it is still running then. Raises an Error when it cannot be started.
    std::function<std::optional<unsigned long>(const std::wstring& program, const std::wstring& arguments,
                                               std::chrono::milliseconds timeout)>
        runRemoval;
    std::chrono::milliseconds removalTimeout{std::chrono::hours(1)};
    // Called just before msiexec starts: this run's hold on the one-copy lock must go, since the
    // package's removal starts velsetup.exe again.
    std::function<void()> beforeHandOver;

    ExitCode Run(RunLog& log);

private:
    ExitCode HandOver(const std::wstring& product, RunLog& log);
    ExitCode RemoveHere(RunLog& log);
};

}  // namespace vel::unattended
