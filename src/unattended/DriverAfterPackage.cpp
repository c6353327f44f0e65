#include "unattended/DriverAfterPackage.h"

#include <algorithm>
#include <optional>
#include <thread>

#include "install/ProductFiles.h"
#include "install/ServiceScript.h"
#include "settings/Settings.h"
#include "system/Error.h"
#include "system/InstallerLock.h"
#include "system/Launch.h"
#include "system/Paths.h"
#include "system/SingleInstance.h"
#include "system/WideText.h"
#include "texts/Texts.h"
#include "unattended/Install.h"

namespace vel::unattended {
namespace {

using Clock = std::chrono::steady_clock;

std::chrono::milliseconds Left(Clock::time_point deadline) {
    return std::max(std::chrono::milliseconds(0),
                    std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()));
}

// The driver's outcome where the next run and the consoles' detection rules read it; not when
// the settings key has gone meanwhile (the installation was removed).
void RecordDriverOutcome(const std::wstring& value) {
    Settings settings;
    settings.Open(false);
    if (settings.settingsKey.HasKey()) settings.Write(setting::kDriverInstall, value);
}

// The installer's lock free and no other copy of ours at work (the package's run among them),
// by `deadline`: the one-copy lock, held while the driver installs; nothing at the deadline.
std::optional<SingleInstance> WaitForOurTurn(Clock::time_point deadline) {
    for (;;) {
        if (!WaitUntilInstallerIdle(Left(deadline))) return std::nullopt;
        if (std::optional<SingleInstance> instance = SingleInstance::TryAcquire()) return instance;
        if (Clock::now() >= deadline) return std::nullopt;
        std::this_thread::sleep_for(std::min(Left(deadline), std::chrono::milliseconds(1000)));
    }
}

}  // namespace

unsigned long StartDriverAfterPackage(const std::wstring& installFolder, const std::wstring& logPath) {
    // A folder's last backslash would escape the closing quote: the switch adds it back.
    std::wstring folder = installFolder;
    if (folder.size() > 3 && folder.ends_with(L'\\')) folder.pop_back();
    const unsigned long process =
        StartDetached(ProgramPath(), L"/silent \"/driverafter=" + folder + L"\" \"/log=" + logPath + L"\"", {});
    // Before the process can write its outcome: it waits for this run to let the one-copy lock go.
    RecordDriverOutcome(setting::kDriverPending);
    return process;
}

ExitCode DriverAfterPackageRun::Run(RunLog& log) const {
    const long long minutes = std::chrono::duration_cast<std::chrono::minutes>(waitLimit).count();
    log.Add(kDriverStepName, "waiting", Text(TextId::LogDriverWaitsForPackage, {std::to_string(minutes)}));
    const Clock::time_point deadline = Clock::now() + waitLimit;
    const ServiceStep step = DriverStep(Narrow(DriverLogPath(log.Path())));
    const std::string command = std::string(step.program) + " " + step.arguments;
    for (;;) {
        // Another installation may still take the installer's lock first: then the driver's
        // installer says 1618, and this waits again.
        const std::optional<SingleInstance> instance = WaitForOurTurn(deadline);
        if (!instance) {
            RecordDriverOutcome(std::to_wstring(static_cast<int>(ExitCode::AnotherInstallation)));
            log.Add(kDriverStepName, "failed",
                    Text(TextId::DriverWaitedTooLong,
                         {std::to_string(minutes), Narrow(installFolder + kDriverPackageFile)}));
            return ExitCode::AnotherInstallation;
        }
        log.Add(kDriverStepName, "ok", Text(TextId::LogDriverInstalling, {Narrow(DriverLogPath(log.Path()))}));
        std::optional<unsigned long> exitCode;
        try {
            exitCode = RunServiceStep(step, installFolder, stepTimeout);
        } catch (const Error& error) {
            RecordDriverOutcome(setting::kDriverFailed);
            log.Add(kDriverStepName, "failed", Text(TextId::LabelledProblem, {command, error.Message()}));
            return ExitCode::ScriptFailed;
        }
        if (!exitCode) {
            RecordDriverOutcome(setting::kDriverFailed);
            const std::string seconds = std::to_string(stepTimeout.count() / 1000);
            log.Add(kDriverStepName, "failed", Text(TextId::StepTimedOut, {command, seconds}));
            return ExitCode::ScriptFailed;
        }
        const DriverResult result = DriverInstallResult(*exitCode);
        if (result.code == ExitCode::AnotherInstallation && Clock::now() < deadline) {
            log.Add(kDriverStepName, "waiting", Text(TextId::LogDriverInstallerBusyWaiting, {command}));
            continue;
        }
        RecordDriverOutcome(std::to_wstring(*exitCode));
        log.Add(kDriverStepName, result.outcome,
                Text(TextId::StepEnded, {command, std::to_string(*exitCode)}) + result.note);
        return result.code;
    }
}

}  // namespace vel::unattended
