#include "unattended/Install.h"

#include <chrono>
#include <functional>
#include <string>

#include "install/InstallFolder.h"
#include "install/Installation.h"
#include "install/InstalledPrograms.h"
#include "install/Login.h"
#include "install/ProductFiles.h"
#include "install/ServiceCheck.h"
#include "install/ServiceScript.h"
#include "install/Shortcut.h"
#include "settings/Settings.h"
#include "system/Error.h"
#include "system/Files.h"
#include "system/PathText.h"
#include "system/WideText.h"
#include "unattended/DriverAfterPackage.h"

namespace vel::unattended {
namespace {

// The answers made whole: each missing one as the page would have shown it.
struct Complete {
    LoginAnswers login;
    std::wstring installFolder, frontDeskFolder;
    bool withDriver = true;
    bool removeServices = false;
};

// A failure of a step: the step, its exit code and what the log says.
struct Stop {
    const char* step;
    ExitCode code;
    std::string message;
};

std::wstring Given(const std::optional<std::string>& answer) { return answer ? Widen(*answer) : std::wstring{}; }

// What the pages would show for a missing answer, read without writing anything: the client
// code and password stored (or the older program's), the stored folders (the front-desk one
// possibly still under the older program's key), no proxy, the driver ticked. Raises a Stop
// when an answer is missing or cannot work, naming its switch.
Complete CompleteAnswers(const Answers& answers, const Settings& stored) {
    Complete all;
    all.login.clientCode = answers.clientCode ? Widen(*answers.clientCode) : stored.InitialClientCode();
    all.login.password = answers.password ? Widen(*answers.password) : stored.InitialPassword();
    all.installFolder = answers.installFolder ? Widen(*answers.installFolder) : StoredInstallFolder(stored);
    all.frontDeskFolder = answers.frontDeskFolder ? Widen(*answers.frontDeskFolder) : stored.Read(setting::kFrontDeskFolder);
    if (all.frontDeskFolder.empty()) all.frontDeskFolder = stored.LegacySettingsKey.ReadString(setting::kFrontDeskFolder);
    all.withDriver = answers.withDriver.value_or(true);
    all.login.proxyAddress = Given(answers.proxyAddress);
    all.login.proxyPort = Given(answers.proxyPort);
    all.login.proxyLogin = Given(answers.proxyLogin);
    all.login.proxyPassword = Given(answers.proxyPassword);
    all.removeServices = answers.removeServices.value_or(false);

    if (all.login.clientCode.empty()) throw Stop{"answers", ExitCode::BadSwitches, "Ключ /code: код клиента не указан и не сохранён"};
    if (all.login.password.empty()) throw Stop{"answers", ExitCode::BadSwitches, "Ключ /password: пароль не указан и не сохранён"};
    if (all.frontDeskFolder.empty()) {
        throw Stop{"answers", ExitCode::BadSwitches, "Ключ /frontdesk: каталог с программой регистратуры не указан и не сохранён"};
    }
    if (!FolderExists(all.frontDeskFolder)) {
        throw Stop{"answers", ExitCode::BadSwitches, "Ключ /frontdesk: " + Narrow(NoFrontDeskFolderMessage(all.frontDeskFolder))};
    }
    // From here on the folder is the full path that was checked.
    const InstallFolderCheck folder =
        CheckInstallFolder(all.installFolder, {all.frontDeskFolder, stored.Read(setting::kInstallFolder)}, FolderLevels::All);
    if (folder.fault != InstallFolderFault::None) {
        throw Stop{"answers", ExitCode::BadSwitches,
                   "Ключ /installdir: " + Narrow(InstallFolderMessage(folder)) +
                       (folder.fault == InstallFolderFault::Missing ? " - нет ни его, ни каталога над ним" : "")};
    }
    all.installFolder = folder.folder;
    return all;
}

std::string Describe(const Complete& all) {
    std::string text = "код клиента " + Narrow(all.login.clientCode) + ", каталог установки " + Narrow(all.installFolder) +
                       ", каталог регистратуры " + Narrow(all.frontDeskFolder) + ", драйвер " +
                       (all.withDriver ? "да" : "нет") + ", прокси ";
    if (all.login.proxyAddress.empty()) {
        text += "нет";
    } else {
        text += Narrow(all.login.proxyAddress);
        if (!all.login.proxyPort.empty()) text.append(":").append(Narrow(all.login.proxyPort));
    }
    if (!all.login.proxyLogin.empty()) text += ", логин прокси " + Narrow(all.login.proxyLogin);
    return text;
}

// The registry write test, as at the wizard's start.
void CheckRegistryAccess(Settings& settings, RunLog& log) {
    settings.Open(true);
    if (!settings.RegistryWritable()) throw Stop{"registry", ExitCode::NoRegistryAccess, Narrow(kNoRegistryAccessMessage)};
    log.Add("registry", "ok", "запись в HKLM\\Software\\VelServer проверена");
}

// What the system check found, and what becomes of it once the new installation is certain.
struct FoundServices {
    bool old = false;      // the older program's service: removed (with /removeservices)
    bool current = false;  // a "VelService": removed, or updated in place when it is our own
    bool currentIsOurs = false;
};

const std::string kOldServiceFound = "Найдена старая версия (служба KorService)";
const std::string kCurrentServiceFound = "Найдена установленная служба (VelService)";

// A found service that stands in the way: removed later with /removeservices, else the end.
void RemoveLaterOrStop(bool removeServices, const std::string& caption, RunLog& log) {
    if (!removeServices) {
        throw Stop{"service-check", ExitCode::ServiceFound, caption + "; чтобы удалить её при установке, добавьте ключ /removeservices"};
    }
    log.Add("service-check", "found", caption + ": будет удалена, когда новая установка будет готова");
}

// "Начать установку", read only: both services looked for. A "VelService" whose program lies
// in this run's install folder is this program's own installation, updated in place; any other
// found service ends the run unless the answers ask for it to be removed. Nothing is changed
// here: removal waits until the new installation is certain.
FoundServices CheckServices(const Complete& all, RunLog& log) {
    Registry oldKey(0), currentKey(0);
    const ServicesFound registered = FindServices(oldKey, currentKey);
    FoundServices found;
    if (!registered.old) {
        log.Add("service-check", "ok", "служба " + Narrow(kOldServiceName) + " не найдена");
    } else {
        RemoveLaterOrStop(all.removeServices, kOldServiceFound, log);
        found.old = true;
    }
    if (!registered.current) {
        log.Add("service-check", "ok", "служба " + Narrow(kCurrentServiceName) + " не найдена");
    } else if (SamePath(registered.currentProgramFolder, all.installFolder)) {
        found.current = found.currentIsOurs = true;
        log.Add("service-check", "found", kCurrentServiceFound + " в каталоге установки: она будет обновлена");
    } else {
        RemoveLaterOrStop(all.removeServices, kCurrentServiceFound, log);
        found.current = true;
    }
    return found;
}

// "Проверить подключение": the proxy answers into the client and the login asked for. Nothing is
// stored yet: the answers are stored only once the installation is certain.
void CheckLogin(web::Client& client, const Complete& all, RunLog& log) {
    try {
        ApplyProxyAnswers(client, all.login);
    } catch (const Error& error) {
        throw Stop{"login", ExitCode::BadSwitches, "Ключ /proxyport: " + error.Message()};
    }
    web::LoginVerdict verdict;
    try {
        verdict = AskLogin(client, all.login);
    } catch (const Error& error) {
        throw Stop{"login", ExitCode::NoConnection, error.Message()};
    }
    if (verdict == web::LoginVerdict::NoAnswer) throw Stop{"login", ExitCode::NoConnection, LoginMessage(verdict)};
    if (verdict == web::LoginVerdict::Rejected) throw Stop{"login", ExitCode::LoginRefused, LoginMessage(verdict)};
    log.Add("login", "ok", LoginMessage(verdict));
}

// The answers stored as after the pages: the older program's settings moved over, the login's
// code, password and proxy, the folders.
void StoreAnswers(Settings& settings, const Complete& all, RunLog& log) {
    settings.MigrateLegacySettings();
    StoreClientCode(settings, all.login);
    StoreProxyAnswers(settings, all.login);
    StoreFolders(settings, all.installFolder, all.frontDeskFolder);
    log.Add("settings", "ok", "ответы сохранены в HKLM\\Software\\VelServer (настройки старой программы перенесены, если были)");
}

// The services found, out of the way of the new files: removed as "Удалить" does and waited for,
// or, for this program's own, stopped (it is started again by the script's steps).
void ClearFoundServices(const FoundServices& found, std::chrono::milliseconds timeout, RunLog& log) {
    const struct {
        bool present;
        const wchar_t* name;
        bool (*find)(Registry&);
        const std::string& caption;
    } services[] = {{found.old, kOldServiceName, FindOldService, kOldServiceFound},
                    {found.current, kCurrentServiceName, FindCurrentService, kCurrentServiceFound}};
    for (const auto& service : services) {
        Registry key(0);
        if (!service.present || !service.find(key)) continue;
        if (service.find == FindCurrentService && found.currentIsOurs) {
            if (!StopServiceAndWait(service.name, timeout)) {
                throw Stop{"service-stop", ExitCode::ServiceFound,
                           "служба VelService не остановилась за " + std::to_string(timeout.count() / 1000) + " с"};
            }
            log.Add("service-stop", "ok", "служба VelService остановлена для обновления");
            continue;
        }
        RemoveServiceAndWait(key, service.name, timeout);
        if (!WaitUntilServiceGone(service.find, timeout)) {
            throw Stop{"service-remove", ExitCode::ServiceFound, service.caption + ", и удалить её не удалось"};
        }
        log.Add("service-remove", "ok", "удалена служба " + Narrow(service.name));
    }
}

// The service script's steps in order, each waited for and its exit code logged; the first
// that fails, or does not end in time, ends the run. The driver's installer's codes that
// deployment tools act on are passed on: 1618 (another installation under way: try again),
// 1641 and 3010 (a restart started, or needed: the run goes on), and kept in the settings.
// Under the package the driver is not among them (HandDriverOver). The code the run ends with.
ExitCode RunScriptSteps(const InstallRun& run, const Complete& all, Settings& settings, RunLog& log) {
    ExitCode outcome = ExitCode::Done;
    const bool withDriver = all.withDriver && !run.byPackage;
    for (const ServiceStep& step : UnattendedServiceSteps(withDriver, Narrow(DriverLogPath(log.Path())))) {
        const std::string command = std::string(step.program) + " " + std::string(step.arguments);
        const bool driver = step.name == kDriverStepName;
        std::optional<unsigned long> exitCode;
        try {
            exitCode = run.runStep(step, all.installFolder);
        } catch (const Error& error) {
            if (driver) settings.Write(setting::kDriverInstall, setting::kDriverFailed);
            throw Stop{step.name.data(), ExitCode::ScriptFailed, command + ": " + error.Message()};
        }
        if (!exitCode) {
            if (driver) settings.Write(setting::kDriverInstall, setting::kDriverFailed);
            throw Stop{step.name.data(), ExitCode::ScriptFailed,
                       command + ": не завершилась за " + std::to_string(run.stepTimeout.count() / 1000) + " с"};
        }
        const std::string ended = command + ": код завершения " + std::to_string(*exitCode);
        if (!driver) {
            if (*exitCode != 0) throw Stop{step.name.data(), ExitCode::ScriptFailed, ended};
            log.Add(step.name, "ok", ended);
            continue;
        }
        settings.Write(setting::kDriverInstall, std::to_wstring(*exitCode));
        const DriverResult result = DriverInstallResult(*exitCode);
        if (result.code != ExitCode::Done && result.code != ExitCode::RestartNeeded && result.code != ExitCode::RestartStarted) {
            throw Stop{step.name.data(), result.code, ended + result.note};
        }
        outcome = result.code;
        log.Add(step.name, result.outcome, ended + result.note);
    }
    return outcome;
}

// Under the package, once everything else is in place: the driver handed over to the process
// that installs it when the package's installation has ended.
void HandDriverOver(const InstallRun& run, const Complete& all, RunLog& log) {
    unsigned long process = 0;
    try {
        process = run.startDriverLater(all.installFolder, log.Path());
    } catch (const Error& error) {
        throw Stop{kDriverStepName.data(), ExitCode::ScriptFailed, "не удаётся запустить установку драйвера: " + error.Message()};
    }
    log.Add(kDriverStepName, "later",
            "драйвер будет установлен после окончания установки пакета Windows Installer (процесс " + std::to_string(process) +
                "); код завершения пакета о драйвере не говорит: код его установки, 3010 тоже, будет в HKLM\\Software\\VelServer, "
                "значение " + Narrow(setting::kDriverInstall) + ", и в журнале " + Narrow(log.Path()));
}

// The entry in the installed programs, with the setup program's copy for its uninstall command.
void Record(const Complete& all, RunLog& log) {
    try {
        RecordInstallation(all.installFolder);
    } catch (const Error& error) {
        throw Stop{"installed-programs", ExitCode::ShortcutFailed, error.Message()};
    }
    log.Add("installed-programs", "ok", "запись \"Vel Setup\" в списке установленных программ");
}

// Under the package: the package's entry alone. An entry of an earlier run through the pages or
// the switches, and the setup program's copy that its uninstall command starts, go.
void LeaveEntryToPackage(const Complete& all, RunLog& log) {
    if (!InstallationRecorded()) {
        log.Add("installed-programs", "ok", "запись в списке программ ведёт пакет Windows Installer");
        return;
    }
    if (!ForgetInstallation()) {
        throw Stop{"installed-programs", ExitCode::ShortcutFailed, "не удаётся удалить прежнюю запись \"Vel Setup\" из списка программ"};
    }
    DeleteFileIfPresent(JoinPath(all.installFolder, kSetupCopyFile));
    log.Add("installed-programs", "ok", "прежняя запись \"Vel Setup\" удалена: запись в списке программ ведёт пакет Windows Installer");
}

// The unattended run's part of the installation: every step logged, a failure a Stop.
class LoggedSteps : public InstallationSteps {
public:
    // `answersStored` is set once the answers are in the settings.
    LoggedSteps(const InstallRun& run, const Complete& all, const FoundServices& found, Settings& settings, RunLog& log,
                bool& answersStored, std::function<void()> checkDeadline)
        : answersStored_(answersStored), checkDeadline_(std::move(checkDeadline)), run_(run), all_(all), found_(found),
          settings_(settings), log_(log) {}

    void FolderMade() override { log_.Add("folders", "ok", "каталог установки создан и защищён от изменения другими пользователями"); }
    void LeftoversRemoved(const Leftovers& leftovers) override {
        for (const std::string& line : LeftoversReport(leftovers)) log_.Add("folders", "ok", line);
    }
    void PackageFetched(const Package& package, std::uint64_t bytes) override {
        log_.Add("download", "ok", Narrow(package.fileName) + ", " + std::to_string(bytes) + " байт получено");
    }
    void FolderProtected(bool changed) override {
        log_.Add("folders", "ok", changed ? "каталог установки защищён от изменения другими пользователями"
                                          : "каталог установки уже защищён от изменения другими пользователями: права не менялись");
    }
    void BeforeReplacing() override {
        // The last moment at which the run can give up with nothing replaced.
        checkDeadline_();
        log_.Add("install", "ok", "всё получено: старое заменяется новым");
        StoreAnswers(settings_, all_, log_);
        answersStored_ = true;
        ClearFoundServices(found_, run_.serviceRemovalTimeout, log_);
    }
    void PackagePlaced(const std::wstring& target, std::uint64_t bytes) override {
        log_.Add("download", "ok", Narrow(target) + ", " + std::to_string(bytes) + " байт");
    }
    void RunServiceScript() override { outcome = RunScriptSteps(run_, all_, settings_, log_); }
    void ShortcutMade(const std::wstring& link) override { log_.Add("shortcut", "ok", Narrow(link)); }
    void RecordInstallation() override {
        if (!run_.byPackage) return Record(all_, log_);
        LeaveEntryToPackage(all_, log_);
        if (all_.withDriver) HandDriverOver(run_, all_, log_);
    }

    ExitCode outcome = ExitCode::Done;

private:
    bool& answersStored_;
    std::function<void()> checkDeadline_;
    const InstallRun& run_;
    const Complete& all_;
    const FoundServices& found_;
    Settings& settings_;
    RunLog& log_;
};

// "240 мин", or "90 с" for a span of no whole minutes.
std::string DurationText(std::chrono::milliseconds span) {
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(span).count();
    return seconds % 60 == 0 ? std::to_string(seconds / 60) + " мин" : std::to_string(seconds) + " с";
}

// A shared step's failure as the run's: its step in the log, its exit code.
Stop StopOf(const InstallFailure& failure) {
    const Package* package = failure.FailedPackage();
    switch (failure.Step()) {
    case InstallStep::Folder: return {"folders", ExitCode::BadSwitches, "Ключ /installdir: " + failure.Message()};
    case InstallStep::FrontDesk: return {"folders", ExitCode::BadSwitches, "Ключ /frontdesk: " + failure.Message()};
    case InstallStep::Download:
        return {"download", ExitCode::PackageFailed, FailureMessage(*package) + " (" + failure.Message() + ")"};
    case InstallStep::Replace: return {"download", ExitCode::PackageFailed, failure.Message()};
    case InstallStep::Shortcut: return {"shortcut", ExitCode::ShortcutFailed, failure.Message()};
    }
    return {"install", ExitCode::Unexpected, failure.Message()};
}

}  // namespace

DriverResult DriverInstallResult(unsigned long installerExitCode) {
    switch (installerExitCode) {
    case 0: return {ExitCode::Done, "ok", ""};
    case kInstallerRestartNeeded: return {ExitCode::RestartNeeded, "ok", " (нужна перезагрузка)"};
    case kInstallerRestartStarted: return {ExitCode::RestartStarted, "ok", " (установщик начал перезагрузку)"};
    case kInstallerBusy: return {ExitCode::AnotherInstallation, "failed", " (идёт другая установка; повторите позже)"};
    default: return {ExitCode::ScriptFailed, "failed", ""};
    }
}

InstallRun::InstallRun()
    : runStep([this](const ServiceStep& step, const std::wstring& folder) { return RunServiceStep(step, folder, stepTimeout); }),
      shortcutForAllUsers(true),
      startDriverLater(StartDriverAfterPackage) {}

ExitCode InstallRun::Run(RunLog& log) {
    log.Hide(Secrets(answers));
    // Past the deadline, the next wait for the network (or the moment before the first old file
    // goes) ends the run as a failed download would: nothing replaced.
    const auto runEnds = std::chrono::steady_clock::now() + deadline;
    const auto checkDeadline = [this, runEnds] {
        if (std::chrono::steady_clock::now() < runEnds) return;
        throw Stop{"deadline", ExitCode::DeadlinePassed,
                   "установка не закончилась за " + DurationText(deadline) + " (ключ /deadline): ничего не заменено"};
    };
    client.onWait = checkDeadline;
    client.onBodyProgress = [checkDeadline](std::int32_t) { checkDeadline(); };
    Settings settings;
    // A settings key that only this run's write test made goes again when the run ends before
    // the answers are stored: a failed first installation leaves nothing of ours.
    bool keyMadeHere = false, answersStored = false;
    try {
        // Nothing is written before the answers are complete and workable.
        settings.Open(false);
        keyMadeHere = !settings.SettingsKey.HasKey();
        const Complete all = CompleteAnswers(answers, settings);
        log.Hide({Narrow(all.login.password), Narrow(all.login.proxyPassword)});
        log.Add("answers", "ok", Describe(all));

        // Until every package is here, whole, nothing of the machine's changes but the write
        // test's value (and the install folder, which goes again if this run made it).
        CheckRegistryAccess(settings, log);
        const FoundServices found = CheckServices(all, log);
        CheckLogin(client, all, log);
        LoggedSteps steps(*this, all, found, settings, log, answersStored, checkDeadline);
        const InstallationPlan plan{all.installFolder, all.frontDeskFolder, all.withDriver, false, shortcutForAllUsers};
        try {
            RunInstallation(client, plan, steps);
        } catch (const InstallFailure& failure) {
            throw StopOf(failure);
        }
        return steps.outcome;
    } catch (const Stop& stop) {
        log.Add(stop.step, "failed", stop.message);
        if (keyMadeHere && !answersStored) {
            Settings made;
            made.Open(false);
            if (made.SettingsKey.HasKey() && made.DeleteAll()) {
                log.Add("settings", "ok", "раздел HKLM\\Software\\VelServer, созданный проверкой записи, удалён");
            }
        }
        return stop.code;
    }
}

}  // namespace vel::unattended
