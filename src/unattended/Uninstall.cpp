#include "unattended/Uninstall.h"
#include "unattended/LogSteps.h"

#include <string>
#include <vector>

#include "install/InstallFolder.h"
#include "install/InstalledPrograms.h"
#include "install/Packages.h"
#include "install/ServiceCheck.h"
#include "install/ServiceScriptText.h"
#include "install/Shortcut.h"
#include "settings/Settings.h"
#include "system/Error.h"
#include "system/Clock.h"
#include "system/FileAccess.h"
#include "system/Folders.h"
#include "system/InstallerProducts.h"
#include "system/Launch.h"
#include "system/PathText.h"
#include "system/Paths.h"
#include "system/WideText.h"
#include "texts/Texts.h"

namespace vel::unattended {
namespace {

using namespace std::chrono_literals;

// The install folder: as the installed-programs entry names it, else as the settings do.
std::wstring InstallFolderOf(const Settings& settings) {
    std::wstring folder = RecordedInstallFolder();
    if (folder.empty()) folder = settings.Read(setting::kInstallFolder);
    return WithFinalBackslash(folder);
}

// Stops and deletes "VelService" and waits until it is gone. False when it stays.
bool RemoveCurrentService(std::chrono::milliseconds timeout, RunLog& log) {
    Registry key;
    if (!FindCurrentService(key)) {
        log.Add(step::kService, "ok", Text(TextId::LogVelServiceNotFound));
        return true;
    }
    // Held open or depended on: said at once, not waited out.
    const ServiceOutcome removal = RemoveService(key, kCurrentServiceName, {.stopLimit = timeout});
    if (removal.kind != ServiceOutcome::Kind::Done && removal.kind != ServiceOutcome::Kind::NotStopped) {
        log.Add(step::kService, "failed",
                Text(TextId::WithReason,
                     {Text(TextId::LogServiceStays), ServiceOutcomeText(kCurrentServiceName, removal, timeout)}));
        return false;
    }
    if (!WaitUntilServiceGone(FindCurrentService, timeout)) {
        log.Add(step::kService, "failed", Text(TextId::LogServiceStays));
        return false;
    }
    log.Add(step::kService, "ok", Text(TextId::LogServiceStoppedAndRemoved));
    return true;
}

// A file of ours; a program that was just stopped may hold its file for a moment.
bool DeleteOurFile(const std::wstring& path, RunLog& log) {
    bool deletedHere = false;
    const bool gone = RetryFor(3s, 100ms, [&] {
        if (!FileExists(path)) return true;
        deletedHere = DeleteFileIfPresent(path);
        return deletedHere;
    });
    if (deletedHere) log.Add(step::kFiles, "ok", Text(TextId::LogFileDeleted, {Narrow(path)}));
    if (!gone) log.Add(step::kFiles, "failed", Text(TextId::LogFileNotDeleted, {Narrow(path)}));
    return gone;
}

// The setup program's copy, which may be the very program running this uninstall: a running
// program cannot be deleted, but it can be moved out of the folder, into the temporary folder,
// where it is deleted at the next restart.
bool RemoveSetupCopy(const std::wstring& copy, RunLog& log) {
    if (!SamePath(ProgramPath(), copy)) return DeleteOurFile(copy, log);
    const std::wstring away = MoveOutUntilRestart(copy);
    if (away == copy) {
        log.Add(step::kFiles, "ok", Text(TextId::LogRunningCopyDeletedOnRestart, {Narrow(copy)}));
        return true;
    }
    if (!away.empty()) {
        log.Add(step::kFiles, "ok", Text(TextId::LogRunningCopyMovedAway, {Narrow(copy), Narrow(away)}));
        return true;
    }
    log.Add(step::kFiles, "failed", Text(TextId::LogRunningCopyStays, {Narrow(copy)}));
    return false;
}

}  // namespace

UninstallRun::UninstallRun()
    : findPackage([] { return InstalledProductOf(VEL_PACKAGE_UPGRADE_CODE); }),
      packageProgram(
          [](const std::wstring& product) { return InstalledComponentPath(product, VEL_PACKAGE_PROGRAM_COMPONENT); }),
      runRemoval([](const std::wstring& program, const std::wstring& arguments, std::chrono::milliseconds timeout) {
          return RunHiddenAndWait(program, arguments, {}, timeout);
      }) {}

ExitCode UninstallRun::Run(RunLog& log) {
    if (!byPackage) {
        if (const std::optional<std::wstring> product = findPackage()) return HandOver(*product, log);
    }
    return RemoveHere(log);
}

// The package's removal, by the system's msiexec; its exit code is this run's.
ExitCode UninstallRun::HandOver(const std::wstring& product, RunLog& log) {
    const std::wstring arguments = L"/x " + product + L" /qn";
    const std::wstring msiexec = SystemProgram(L"msiexec");
    const std::string removal = Text(TextId::PackageRemovalCommand, {Narrow(arguments)});
    log.Add(step::kUninstall, "ok",
            Text(TextId::LogHandedToPackage, {Narrow(product), Narrow(msiexec), Narrow(arguments)}));
    // The package's own program, started by hand from its folder: its file is in use until this
    // run ends, so Windows Installer can delete neither it nor its folder.
    const std::wstring self = ProgramPath();
    const bool runningPackageProgram = SamePath(packageProgram(product), self);
    std::optional<unsigned long> code;
    try {
        if (beforeHandOver) beforeHandOver();
        code = runRemoval(msiexec, arguments, removalTimeout);
    } catch (const Error& error) {
        log.Add(step::kUninstall, "failed", Text(TextId::LogMsiexecNotStarted, {error.Message(), removal}));
        return ExitCode::PackageNotRemoved;
    }
    if (!code) {
        const auto minutes = std::chrono::duration_cast<std::chrono::minutes>(removalTimeout).count();
        log.Add(step::kUninstall, "failed", Text(TextId::LogMsiexecStillRuns, {std::to_string(minutes), removal}));
        return ExitCode::PackageNotRemoved;
    }
    const auto passed = static_cast<ExitCode>(static_cast<int>(*code));
    const bool restart = OutcomeOf(passed).restart;
    const std::string ended = std::to_string(*code);
    log.Add(step::kUninstall,
            *code == 0 ? "ok"
            : restart  ? "restart"
                       : "failed",
            *code == 0 || restart ? Text(TextId::LogMsiexecEnded, {ended})
                                  : Text(TextId::LogMsiexecFailed, {ended, removal}));
    if ((*code == 0 || restart) && runningPackageProgram && FileExists(self)) {
        const std::wstring away = MoveOutUntilRestart(self);
        if (away.empty()) {
            log.Add(step::kFiles, "failed", Text(TextId::LogPackageProgramStays, {Narrow(self)}));
        } else {
            log.Add(step::kFiles, "ok",
                    away == self ? Text(TextId::LogPackageProgramDeletedOnRestart, {Narrow(self)})
                                 : Text(TextId::LogPackageProgramMovedAway, {Narrow(self), Narrow(away)}));
            const std::wstring folder = ParentFolder(self);
            if (RemoveEmptyFolder(folder))
                log.Add(step::kFolder, "ok", Text(TextId::LogFolderDeleted, {Narrow(folder)}));
        }
    }
    return passed;
}

ExitCode UninstallRun::RemoveHere(RunLog& log) {
    // What was there before the write test makes the key: a second uninstall says it found
    // nothing, rather than that it deleted it.
    Settings found;
    found.Open(false);
    const bool hadSettings = found.settingsKey.HasKey();
    const bool hadEntry = InstallationRecorded();
    Settings settings;
    settings.Open(true);
    if (!settings.RegistryWritable()) {
        log.Add(step::kRegistry, "failed", Narrow(kNoRegistryAccessMessage));
        return ExitCode::NoRegistryAccess;
    }
    const std::wstring folder = InstallFolderOf(settings);
    log.Add(step::kUninstall, "ok",
            folder.empty() ? std::string(Text(TextId::LogInstallFolderNotRecorded))
                           : Text(TextId::LogInstallFolderIs, {Narrow(folder)}));

    bool complete = RemoveCurrentService(serviceTimeout, log);
    if (!folder.empty()) {
        for (const Package* package : PackagesOfRun(true))
            complete &= DeleteOurFile(JoinPath(folder, package->fileName), log);
        complete &= DeleteOurFile(JoinPath(folder, kServiceScriptFile), log);
    }
    try {
        // On the running account's desktop, or on every user's when the install ran as the system.
        complete &= DeleteOurFile(JoinPath(DesktopFolder(), kClientProgramFile + L".lnk"), log);
        complete &= DeleteOurFile(JoinPath(CommonDesktopFolder(), kClientProgramFile + L".lnk"), log);
    } catch (const Error& error) {
        log.Add(step::kShortcut, "failed", error.Message());
        complete = false;
    }

    if (!complete) {
        log.Add(step::kSettings, "skipped", Text(TextId::LogSettingsKeptForRetry));
        return ExitCode::UninstallIncomplete;
    }
    if (!settings.DeleteAll()) {
        log.Add(step::kSettings, "failed", Text(TextId::LogSettingsNotDeleted));
        return ExitCode::UninstallIncomplete;
    }
    log.Add(step::kSettings, "ok", Text(hadSettings ? TextId::LogSettingsDeleted : TextId::LogSettingsAlreadyGone));
    if (!folder.empty() && !RemoveSetupCopy(JoinPath(folder, kSetupCopyFile), log))
        return ExitCode::UninstallIncomplete;
    if (!ForgetInstallation()) {
        log.Add(step::kInstalledPrograms, "failed", Text(TextId::LogEntryNotDeleted));
        return ExitCode::UninstallIncomplete;
    }
    log.Add(step::kInstalledPrograms, "ok", Text(hadEntry ? TextId::LogEntryDeleted : TextId::LogEntryAlreadyGone));

    if (!folder.empty()) {
        if (RemoveEmptyFolder(folder)) {
            log.Add(step::kFolder, "ok", Text(TextId::LogFolderDeleted, {Narrow(folder)}));
        } else {
            // What the programs made there themselves (their logs, their data) is not deleted.
            std::string names;
            for (const std::wstring& name : NamesIn(folder)) names += (names.empty() ? "" : ", ") + Narrow(name);
            log.Add(step::kFolder, "ok", Text(TextId::LogFolderKept, {Narrow(folder), names}));
        }
    }
    return ExitCode::Done;
}

}  // namespace vel::unattended
