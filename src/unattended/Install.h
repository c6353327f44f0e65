#pragma once
// The installation without a person at the screen: the steps a person clicking through the
// pages would cause, in the same order and under the same rules, each one logged, the first
// failure ending the run with its exit code. No window, no box, nothing waits for a key.

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "install/ServiceScriptText.h"
#include "unattended/AnswerOrigins.h"
#include "system/Processes.h"
#include "unattended/ExitCode.h"
#include "unattended/RunLog.h"
#include "unattended/Switches.h"
#include "web/Client.h"

namespace vel::unattended {

// What the driver installer's exit code means for a run: the run's exit code, its log line's
// outcome and what the line adds to the code. 3010 and 1641 are success that asks for, or has
// started, a restart; 1618 another installation under way (try again later).
struct DriverResult {
    ExitCode code;
    const char* outcome;
    std::string note;
};
DriverResult DriverInstallResult(unsigned long installerExitCode);

struct InstallRun {
    Answers answers;
    // Where each given answer came from, for the log (every one from the command line unless
    // told); an answer not given is taken from what the last installation stored, else its default.
    AnswerOrigins origins = AllFromSwitches();
    // "/check": everything up to the point where every package is here, then the end with nothing
    // on the machine changed (the write test's value put back as it was).
    bool checkOnly = false;
    // The HTTP client of the login check and the downloads.
    web::Client client;
    // Runs a step of the service script from the install folder and waits for it: its exit
    // code, or nothing when it did not end in time. Tests put a recorder in its place, since
    // the real steps install a driver and a service on the machine.
    std::function<std::optional<unsigned long>(const ServiceStep& step, const std::wstring& installFolder)> runStep;
    // The shortcut on the desktop every user sees rather than the running account's (on by
    // default): a deployment tool runs as the system account or an account of its own, whose
    // desktop the staff never see. Tests turn it off to keep to a desktop of their own.
    bool shortcutForAllUsers;
    // Run by the Windows Installer package, whose entry in the installed programs stands for the
    // installation: the setup program's own entry is not written (and one an earlier run wrote,
    // with its copy of the setup program, goes).
    // The driver, there, is not installed by the run itself, whose installation it would have to
    // run inside of: once everything else is done, this starts the process that installs it when
    // the package's installation has ended (StartDriverAfterPackage; tests record it instead),
    // given the install folder and the run's log. The run's exit code then says nothing of the
    // driver's.
    bool byPackage = false;
    std::function<unsigned long(const std::wstring& installFolder, const std::wstring& logPath)> startDriverLater;
    // The product code of the Windows Installer package installed on this machine (by its upgrade
    // code), if any: a run of the setup program itself over the package's installation refreshes
    // it and leaves the entry, the setup program's copy and the version to the package.
    std::function<std::optional<std::wstring>()> findPackage;
    // Where this process stands towards a job object, which decides whether that process can
    // outlive the package (CurrentJobStanding; tests play each answer).
    std::function<JobStanding()> jobStanding;
    // How long a step may take before the run gives up on it.
    std::chrono::milliseconds stepTimeout{std::chrono::minutes(10)};
    // How long a removed service may take to disappear before the run gives up on it.
    std::chrono::milliseconds serviceRemovalTimeout{std::chrono::seconds(60)};
    // How long the whole run may take from Run's start: a wait for the network that would go on
    // past it ends the run before anything is replaced (a service script's step already
    // started keeps its own stepTimeout).
    std::chrono::milliseconds deadline{kDefaultDeadline};

    InstallRun();
    ExitCode Run(RunLog& log);

    static AnswerOrigins AllFromSwitches() {
        AnswerOrigins all;
        all.fill(AnswerOrigin::Switch);
        return all;
    }
};

}  // namespace vel::unattended
