#include "unattended/Uninstall.h"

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
        log.Add("service", "ok", "служба VelService не найдена");
        return true;
    }
    RemoveService(key, kCurrentServiceName, {.stopLimit = timeout, .untilReportedStopped = false});
    if (!WaitUntilServiceGone(FindCurrentService, timeout)) {
        log.Add("service", "failed", "служба VelService не удалена");
        return false;
    }
    log.Add("service", "ok", "служба VelService остановлена и удалена");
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
    if (deletedHere) log.Add("files", "ok", "удалён " + Narrow(path));
    if (!gone) log.Add("files", "failed", "не удаётся удалить " + Narrow(path) + " (файл занят или нет прав)");
    return gone;
}

// The setup program's copy, which may be the very program running this uninstall: a running
// program cannot be deleted, but it can be moved out of the folder, into the temporary folder,
// where it is deleted at the next restart.
bool RemoveSetupCopy(const std::wstring& copy, RunLog& log) {
    if (!SamePath(ProgramPath(), copy)) return DeleteOurFile(copy, log);
    const std::wstring away = MoveOutUntilRestart(copy);
    if (away == copy) {
        log.Add("files", "ok", Narrow(copy) + " работает и будет удалён при перезагрузке");
        return true;
    }
    if (!away.empty()) {
        log.Add("files", "ok", "удалён " + Narrow(copy) + " (работающая копия перенесена в " + Narrow(away) +
                                   " и будет удалена при перезагрузке)");
        return true;
    }
    log.Add("files", "failed", "не удаётся убрать работающую программу удаления " + Narrow(copy));
    return false;
}

}  // namespace

UninstallRun::UninstallRun()
    : findPackage([] { return InstalledProductOf(VEL_PACKAGE_UPGRADE_CODE); }),
      packageProgram([](const std::wstring& product) { return InstalledComponentPath(product, VEL_PACKAGE_PROGRAM_COMPONENT); }),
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
    const std::string removal = "удалите пакет командой msiexec " + Narrow(arguments);
    log.Add("uninstall", "ok", "установлено пакетом Windows Installer " + Narrow(product) + ": удаление передано \"" +
                                   Narrow(msiexec) + "\" " + Narrow(arguments));
    // The package's own program, started by hand from its folder: its file is in use until this
    // run ends, so Windows Installer can delete neither it nor its folder.
    const std::wstring self = ProgramPath();
    const bool runningPackageProgram = SamePath(packageProgram(product), self);
    std::optional<unsigned long> code;
    try {
        if (beforeHandOver) beforeHandOver();
        code = runRemoval(msiexec, arguments, removalTimeout);
    } catch (const Error& error) {
        log.Add("uninstall", "failed", "не удаётся запустить msiexec (" + error.Message() + "): " + removal);
        return ExitCode::PackageNotRemoved;
    }
    if (!code) {
        const auto minutes = std::chrono::duration_cast<std::chrono::minutes>(removalTimeout).count();
        log.Add("uninstall", "failed", "msiexec не завершился за " + std::to_string(minutes) + " мин и продолжает работу; " +
                                           "когда он закончит, проверьте, удалён ли пакет, иначе " + removal);
        return ExitCode::PackageNotRemoved;
    }
    const auto passed = static_cast<ExitCode>(static_cast<int>(*code));
    const bool restart = passed == ExitCode::RestartNeeded || passed == ExitCode::RestartStarted;
    log.Add("uninstall", *code == 0 ? "ok" : restart ? "restart" : "failed",
            "msiexec завершился с кодом " + std::to_string(*code) +
                (*code == 0 || restart ? std::string() : ": пакет не удалён (причина в журнале событий Application, источник MsiInstaller); " + removal));
    if ((*code == 0 || restart) && runningPackageProgram && FileExists(self)) {
        const std::wstring away = MoveOutUntilRestart(self);
        if (away.empty()) {
            log.Add("files", "failed", "не удаётся убрать работающую программу " + Narrow(self) + ": удалите её после завершения");
        } else {
            log.Add("files", "ok", Narrow(self) + " работает: " + (away == self ? "будет удалён" : "перенесён в " + Narrow(away) + " и будет удалён") +
                                       " при перезагрузке");
            const std::wstring folder = ParentFolder(self);
            if (RemoveEmptyFolder(folder)) log.Add("folder", "ok", "удалён каталог " + Narrow(folder));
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
        log.Add("registry", "failed", Narrow(kNoRegistryAccessMessage));
        return ExitCode::NoRegistryAccess;
    }
    const std::wstring folder = InstallFolderOf(settings);
    log.Add("uninstall", "ok", folder.empty() ? "каталог установки не записан" : "каталог установки " + Narrow(folder));

    bool complete = RemoveCurrentService(serviceTimeout, log);
    if (!folder.empty()) {
        for (const Package* package : PackagesOfRun(true)) complete &= DeleteOurFile(JoinPath(folder, package->fileName), log);
        complete &= DeleteOurFile(JoinPath(folder, kServiceScriptFile), log);
    }
    try {
        // On the running account's desktop, or on every user's when the install ran as the system.
        complete &= DeleteOurFile(JoinPath(DesktopFolder(), kClientProgramFile + L".lnk"), log);
        complete &= DeleteOurFile(JoinPath(CommonDesktopFolder(), kClientProgramFile + L".lnk"), log);
    } catch (const Error& error) {
        log.Add("shortcut", "failed", error.Message());
        complete = false;
    }

    if (!complete) {
        log.Add("settings", "skipped", "настройки и запись в списке программ оставлены, чтобы удаление можно было повторить");
        return ExitCode::UninstallIncomplete;
    }
    if (!settings.DeleteAll()) {
        log.Add("settings", "failed", "не удаётся удалить HKLM\\Software\\VelServer");
        return ExitCode::UninstallIncomplete;
    }
    log.Add("settings", "ok", hadSettings ? "удалён раздел HKLM\\Software\\VelServer"
                                          : "раздела HKLM\\Software\\VelServer уже не было");
    if (!folder.empty() && !RemoveSetupCopy(JoinPath(folder, kSetupCopyFile), log)) return ExitCode::UninstallIncomplete;
    if (!ForgetInstallation()) {
        log.Add("installed-programs", "failed", "не удаётся удалить запись \"Vel Setup\" из списка программ");
        return ExitCode::UninstallIncomplete;
    }
    log.Add("installed-programs", "ok", hadEntry ? "запись \"Vel Setup\" удалена из списка программ"
                                                 : "записи \"Vel Setup\" в списке программ уже не было");

    if (!folder.empty()) {
        if (RemoveEmptyFolder(folder)) {
            log.Add("folder", "ok", "удалён каталог " + Narrow(folder));
        } else {
            // What the programs made there themselves (their logs, their data) is not deleted.
            std::string names;
            for (const std::wstring& name : NamesIn(folder)) names += (names.empty() ? "" : ", ") + Narrow(name);
            log.Add("folder", "ok", "каталог " + Narrow(folder) + " оставлен: в нём есть другие файлы (" + names + ")");
        }
    }
    return ExitCode::Done;
}

}  // namespace vel::unattended
