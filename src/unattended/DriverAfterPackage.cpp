#include "unattended/DriverAfterPackage.h"

#include <algorithm>
#include <optional>
#include <thread>

#include "install/ProductFiles.h"
#include "install/ServiceScript.h"
#include "settings/Settings.h"
#include "system/Clock.h"
#include "system/Digest.h"
#include "system/Error.h"
#include "system/FileAccess.h"
#include "system/ProtectedFolder.h"
#include "system/InstallerLock.h"
#include "system/Launch.h"
#include "system/PathText.h"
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

// The installer's lock free and no other copy of ours at work (the package's run among them),
// by `deadline`: the one-copy lock, held while the driver installs; nothing at the deadline.
std::optional<SingleInstance> WaitForOurTurn(Clock::time_point deadline, const std::wstring& installerLock) {
    std::optional<SingleInstance> instance;
    RetryFor(Left(deadline), std::chrono::seconds(1), [&] {
        // The installer's lock still held at the deadline: no more asks.
        if (!WaitUntilInstallerIdle(Left(deadline), installerLock)) return true;
        std::optional<SingleInstance> acquired = SingleInstance::TryAcquire();
        if (acquired) instance.emplace(std::move(*acquired));
        return instance.has_value();
    });
    return instance;
}

// Why the installation is no longer the one handed over, or nothing when it still is: the
// settings key there, its install folder the same, and its driver package the pinned one.
std::optional<std::string> ChangedSinceHandOver(const std::wstring& installFolder, const HeldFile& pinned) {
    Settings settings;
    settings.Open(false);
    if (!settings.settingsKey.HasKey()) return std::string(Text(TextId::DriverInstallationGone));
    const std::wstring recorded = settings.Read(setting::kInstallFolder);
    if (!SamePath(recorded, installFolder)) {
        return Text(TextId::DriverInstallFolderChanged, {Narrow(recorded), Narrow(installFolder)});
    }
    // Its digest, and the pinned copy's, each read through a handle that lets nobody write it.
    const std::wstring package = installFolder + kDriverPackageFile;
    const HeldFile installed(package);
    if (IsLink(installFolder) || !installed.Held() || installed.Sha256Digest() != pinned.Sha256Digest()) {
        return Text(TextId::DriverPackageChanged, {Narrow(package)});
    }
    return std::nullopt;
}

}  // namespace

void RecordDriverOutcome(const std::wstring& value) {
    Settings settings;
    settings.Open(false);
    if (settings.settingsKey.HasKey()) settings.Write(setting::kDriverInstall, value);
}

std::wstring PinnedDriverPackage() { return SystemLogFolder() + kPinnedDriverPackageName; }

void PinDriverPackage(const std::wstring& installFolder) {
    CopyFileReplacing(installFolder + kDriverPackageFile, PinnedDriverPackage());
}

unsigned long StartDriverAfterPackage(const std::wstring& installFolder, const std::wstring& logPath) {
    PinDriverPackage(installFolder);
    // A folder's last backslash would escape the closing quote: the switch adds it back.
    const std::wstring folder = WithoutFinalBackslash(installFolder);
    const unsigned long process =
        StartDetached(ProgramPath(),
                      Widen(SwitchText(RunSwitch::Silent)) + L" \"" + Widen(SwitchText(RunSwitch::DriverAfter)) + L"=" +
                          folder + L"\" \"" + Widen(SwitchText(RunSwitch::Log)) + L"=" + logPath + L"\"",
                      {});
    // Before the process can write its outcome: it waits for this run to let the one-copy lock go.
    RecordDriverOutcome(setting::kDriverPending);
    return process;
}

ExitCode DriverAfterPackageRun::Run(RunLog& log) const {
    const long long minutes = std::chrono::duration_cast<std::chrono::minutes>(waitLimit).count();
    log.Add(kDriverStepName, "waiting", Text(TextId::LogDriverWaitsForPackage, {std::to_string(minutes)}));
    const Clock::time_point deadline = Clock::now() + waitLimit;
    std::wstring pinnedPath;
    try {
        pinnedPath = PinnedDriverPackage();
    } catch (const Error& error) {
        RecordDriverOutcome(setting::kDriverFailed);
        log.Add(kDriverStepName, "failed", error.Message());
        return ExitCode::ScriptFailed;
    }
    const ServiceStep step = DriverStep(Narrow(DriverLogPath(log.Path())), Narrow(pinnedPath));
    const std::string command = std::string(step.program) + " " + step.arguments;
    const decltype(runStep) startStep = runStep ? runStep : decltype(runStep)(RunServiceStep);
    // The pinned copy goes when nothing was installed from it; once installed it stays, as the
    // driver's installation source, which Windows Installer asks for on a repair.
    bool installerRan = false;
    struct Unpin {
        const std::wstring& path;
        const bool& keep;
        ~Unpin() {
            if (!keep) DeleteFileIfPresent(path);
        }
    } unpin{pinnedPath, installerRan};
    for (;;) {
        // Another installation may still take the installer's lock first: then the driver's
        // installer says 1618, and this waits again.
        const std::optional<SingleInstance> instance = WaitForOurTurn(deadline, installerLock);
        if (!instance) {
            RecordDriverOutcome(std::to_wstring(static_cast<int>(ExitCode::AnotherInstallation)));
            log.Add(kDriverStepName, "failed",
                    Text(TextId::DriverWaitedTooLong,
                         {std::to_string(minutes), Narrow(installFolder + kDriverPackageFile)}));
            return ExitCode::AnotherInstallation;
        }
        std::optional<HeldFile> pinned;
        std::optional<std::string> changed;
        try {
            pinned.emplace(pinnedPath);
            changed = pinned->Held() ? ChangedSinceHandOver(installFolder, *pinned)
                                     : Text(TextId::DriverPackageChanged, {Narrow(pinnedPath)});
        } catch (const Error& error) {
            changed = error.Message();
        }
        if (changed) {
            RecordDriverOutcome(setting::kDriverFailed);
            log.Add(kDriverStepName, "failed", *changed);
            return ExitCode::ScriptFailed;
        }
        log.Add(kDriverStepName, "ok", Text(TextId::LogDriverInstalling, {Narrow(DriverLogPath(log.Path()))}));
        std::optional<unsigned long> exitCode;
        installerRan = true;
        try {
            exitCode = startStep(step, installFolder, stepTimeout);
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
