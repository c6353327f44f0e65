#include "unattended/Install.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "install/InstallFolder.h"
#include "install/Installation.h"
#include "install/InstalledPrograms.h"
#include "install/Login.h"
#include "install/ProductFiles.h"
#include "install/ServiceCheck.h"
#include "install/ServiceScript.h"
#include "install/Shortcut.h"
#include "install/StoredAnswers.h"
#include "settings/Settings.h"
#include "system/Error.h"
#include "system/FileAccess.h"
#include "system/Folders.h"
#include "system/InstallerProducts.h"
#include "system/PathText.h"
#include "system/Paths.h"
#include "system/Services.h"
#include "system/WideText.h"
#include "texts/Texts.h"
#include "unattended/DriverAfterPackage.h"
#include "unattended/Switches.h"
#include "unattended/LogSteps.h"
#include "unattended/ResolvedAnswers.h"

namespace vel::unattended {
namespace {

// The registry write test, as at the wizard's start. For a check, the key is left as it was
// found: the test's earlier value written back (or deleted when there was none), a key that the
// test made deleted again.
void CheckRegistryAccess(Settings& settings, RunLog& log, bool checkOnly) {
    const bool keyExisted = settings.settingsKey.HasKey();
    const bool hadValue = settings.settingsKey.HasValue(setting::kWriteTest);
    const std::wstring earlier = hadValue ? settings.Read(setting::kWriteTest) : std::wstring{};
    settings.Open(true);
    const bool writable = settings.RegistryWritable();
    if (checkOnly) {
        if (!keyExisted) {
            settings.DeleteAll();
        } else if (writable) {
            if (hadValue) {
                settings.Write(setting::kWriteTest, earlier);
            } else {
                settings.settingsKey.DeleteValue(setting::kWriteTest);
            }
        }
    }
    if (!writable) throw StepFailure{step::kRegistry, ExitCode::NoRegistryAccess, Narrow(kNoRegistryAccessMessage)};
    log.Add(step::kRegistry, "ok", Text(TextId::LogRegistryChecked));
}

// What the system check found, and what becomes of it once the new installation is certain.
struct FoundServices {
    bool old = false;      // the older program's service: removed (with /removeservices)
    bool current = false;  // a "VelService": removed, or updated in place when it is our own
    bool currentIsOurs = false;
};

// A found service that stands in the way: removed later with /removeservices, else the end.
void RemoveLaterOrStop(bool removeServices, TextId caption, RunLog& log) {
    if (!removeServices) {
        throw StepFailure{step::kServiceCheck, ExitCode::ServiceFound,
                          Text(TextId::ServiceFoundWantsSwitch, {Text(caption)})};
    }
    log.Add(step::kServiceCheck, "found", Text(TextId::LogServiceRemovedLater, {Text(caption)}));
}

// "Начать установку", read only: both services looked for. A "VelService" whose program lies
// in this run's install folder is this program's own installation, updated in place; any other
// found service ends the run unless the answers ask for it to be removed. Nothing is changed
// here: removal waits until the new installation is certain.
FoundServices CheckServices(const ResolvedAnswers& all, RunLog& log) {
    Registry oldKey, currentKey;
    const ServicesFound registered = FindServices(oldKey, currentKey);
    FoundServices found;
    if (!registered.old) {
        log.Add(step::kServiceCheck, "ok", Text(TextId::LogServiceNotFound, {Narrow(kOldServiceName)}));
    } else {
        RemoveLaterOrStop(all.removeServices, TextId::OldServiceFound, log);
        found.old = true;
    }
    if (!registered.current) {
        log.Add(step::kServiceCheck, "ok", Text(TextId::LogServiceNotFound, {Narrow(kCurrentServiceName)}));
    } else if (SamePath(registered.currentProgramFolder, all.installFolder)) {
        found.current = found.currentIsOurs = true;
        log.Add(step::kServiceCheck, "found", Text(TextId::LogOwnServiceFound, {Text(TextId::CurrentServiceFound)}));
    } else {
        RemoveLaterOrStop(all.removeServices, TextId::CurrentServiceFound, log);
        found.current = true;
    }
    return found;
}

// "Проверить подключение": the proxy answers into the client and the login asked for. Nothing is
// stored yet: the answers are stored only once the installation is certain.
void CheckLogin(web::Client& client, const ResolvedAnswers& all, RunLog& log) {
    try {
        ApplyConnectionAnswers(client, all.login);
    } catch (const Error& error) {
        throw StepFailure{step::kLogin, ExitCode::BadSwitches,
                          SwitchProblem(AnswerSwitch(&Answers::proxyPort), error.Message())};
    }
    web::LoginVerdict verdict;
    try {
        verdict = AskLogin(client, all.login);
    } catch (const Error& error) {
        throw StepFailure{step::kLogin, ExitCode::NoConnection, error.Message()};
    }
    if (verdict == web::LoginVerdict::NoResponse)
        throw StepFailure{step::kLogin, ExitCode::NoConnection, LoginMessage(verdict)};
    if (verdict == web::LoginVerdict::Rejected)
        throw StepFailure{step::kLogin, ExitCode::LoginRefused, LoginMessage(verdict)};
    log.Add(step::kLogin, "ok", LoginMessage(verdict));
}

// The answers stored as after the pages: the older program's settings moved over, the login's
// code, password and proxy, the folders.
void StoreAnswers(Settings& settings, const ResolvedAnswers& all, RunLog& log) {
    settings.MigrateLegacySettings();
    StoreClientCode(settings, all.login);
    StoreProxyAnswers(settings, all.login);
    StoreFolders(settings, all.installFolder, all.frontDeskFolder);
    StoreDriverChoice(settings, all.withDriver);
    StoreSigner(settings, all.signer);
    StoreHttps(settings, all.login.https);
    log.Add(step::kSettings, "ok", Text(TextId::LogAnswersStored));
}

// Whether storing the answers would change nothing: the settings hold each of them already, and
// no older program's key waits to be moved over.
bool AnswersStoredAlready(const Settings& settings, const ResolvedAnswers& all) {
    if (settings.legacySettingsKey.HasKey()) return false;
    const std::pair<const wchar_t*, const std::wstring&> stored[] = {
        {setting::kClientCode, all.login.clientCode},       {setting::kPassword, all.login.password},
        {setting::kProxyAddress, all.login.proxyAddress},   {setting::kProxyLogin, all.login.proxyLogin},
        {setting::kProxyPassword, all.login.proxyPassword}, {setting::kProxyPort, all.login.proxyPort},
        {setting::kInstallFolder, all.installFolder},       {setting::kFrontDeskFolder, all.frontDeskFolder},
    };
    return std::all_of(std::begin(stored), std::end(stored),
                       [&](const auto& value) { return settings.Read(value.first) == value.second; });
}

// Whether the driver's last installation ended well (a restart it asked for included): with
// nothing else changed, it is not run again.
bool DriverInstalled(const Settings& settings) {
    const std::wstring code = settings.Read(setting::kDriverInstall);
    return code == L"0" || code == std::to_wstring(kInstallerRestartNeeded) ||
           code == std::to_wstring(kInstallerRestartStarted);
}

// The services found, out of the way of the new files: removed as "Удалить" does and waited for,
// or, for this program's own, stopped (it is started again by the script's steps).
void ClearFoundServices(const FoundServices& found, std::chrono::milliseconds timeout, RunLog& log) {
    const struct {
        bool present;
        const wchar_t* name;
        bool (*find)(Registry&);
        TextId caption;
    } services[] = {{found.old, kOldServiceName, FindOldService, TextId::OldServiceFound},
                    {found.current, kCurrentServiceName, FindCurrentService, TextId::CurrentServiceFound}};
    for (const auto& service : services) {
        Registry key;
        if (!service.present || !service.find(key)) continue;
        if (service.find == FindCurrentService && found.currentIsOurs) {
            // Our own service is stopped and no more: it stays registered, its file replaced.
            const ServiceOutcome stop = StopServiceNamed(service.name, timeout);
            if (stop.kind == ServiceOutcome::Kind::NotStopped) {
                throw StepFailure{step::kServiceStop, ExitCode::ServiceFound,
                                  Text(TextId::ServiceNotStopped, {std::to_string(timeout.count() / 1000)})};
            }
            if (stop.kind != ServiceOutcome::Kind::Done) {
                throw StepFailure{step::kServiceStop, ExitCode::ServiceFound,
                                  ServiceOutcomeText(service.name, stop, timeout)};
            }
            log.Add(step::kServiceStop, "ok", Text(TextId::LogServiceStoppedForUpdate));
            continue;
        }
        // Held open or depended on: said at once, not waited out.
        const ServiceOutcome removal = RemoveService(key, service.name, {.stopLimit = timeout});
        if (removal.kind != ServiceOutcome::Kind::Done && removal.kind != ServiceOutcome::Kind::NotStopped) {
            throw StepFailure{step::kServiceRemove, ExitCode::ServiceFound,
                              Text(TextId::WithReason, {Text(TextId::ServiceNotRemoved, {Text(service.caption)}),
                                                        ServiceOutcomeText(service.name, removal, timeout)})};
        }
        if (!WaitUntilServiceGone(service.find, timeout)) {
            throw StepFailure{step::kServiceRemove, ExitCode::ServiceFound,
                              Text(TextId::ServiceNotRemoved, {Text(service.caption)})};
        }
        log.Add(step::kServiceRemove, "ok", Text(TextId::LogServiceRemoved, {Narrow(service.name)}));
    }
}

// The service as its program registered it, its path put in quotes where it holds a space, before
// the service is first started: unquoted, the system would try "C:\Vel.exe" for
// "C:\Vel server\vel_service.exe" with the service's rights.
void QuoteServiceCommandAfterInstall(RunLog& log) {
    const ServiceQuoting quoting = QuoteServiceCommand(kCurrentServiceName);
    if (quoting.kind == ServiceQuoting::Kind::Quoted) {
        log.Add(step::kServicePath, "ok",
                Text(TextId::LogServiceCommandQuoted, {Narrow(quoting.after), Narrow(quoting.before)}));
    } else if (quoting.kind == ServiceQuoting::Kind::Failed) {
        throw StepFailure{
            step::kServicePath, ExitCode::ScriptFailed,
            Text(TextId::ServiceCommandNotQuoted, {Narrow(quoting.before), SystemErrorText(quoting.error, false)})};
    }
}

// The service script's steps in order, each waited for and its exit code logged; the first
// that fails, or does not end in time, ends the run. The driver's installer's codes that
// deployment tools act on are passed on: 1618 (another installation under way: try again),
// 1641 and 3010 (a restart started, or needed: the run goes on), and kept in the settings.
// Under the package the driver is not among them (HandDriverOver). The code the run ends with.
ExitCode RunScriptSteps(const InstallRun& run, const ResolvedAnswers& all, Settings& settings, RunLog& log) {
    ExitCode outcome = ExitCode::Done;
    const bool withDriver = all.withDriver && !run.byPackage;
    for (const ServiceStep& step : UnattendedServiceSteps(withDriver, Narrow(DriverLogPath(log.Path())))) {
        const std::string command = std::string(step.program) + " " + std::string(step.arguments);
        const bool driver = step.name == kDriverStepName;
        // Whether the program takes a second registration for success is its own to say.
        if (Registry key; step.name == kServiceInstallStepName && FindCurrentService(key)) {
            log.Add(step.name, "note", Text(TextId::LogServiceInstallOverExisting));
        }
        std::optional<unsigned long> exitCode;
        try {
            exitCode = run.runStep(step, all.installFolder);
        } catch (const Error& error) {
            if (driver) settings.Write(setting::kDriverInstall, setting::kDriverFailed);
            throw StepFailure{step.name.data(), ExitCode::ScriptFailed,
                              Text(TextId::LabelledProblem, {command, error.Message()})};
        }
        if (!exitCode) {
            if (driver) settings.Write(setting::kDriverInstall, setting::kDriverFailed);
            throw StepFailure{step.name.data(), ExitCode::ScriptFailed,
                              Text(TextId::StepTimedOut, {command, std::to_string(run.stepTimeout.count() / 1000)})};
        }
        const std::string ended = Text(TextId::StepEnded, {command, std::to_string(*exitCode)});
        if (!driver) {
            if (*exitCode != 0) throw StepFailure{step.name.data(), ExitCode::ScriptFailed, ended};
            log.Add(step.name, "ok", ended);
            if (step.name == kServiceInstallStepName) QuoteServiceCommandAfterInstall(log);
            continue;
        }
        settings.Write(setting::kDriverInstall, std::to_wstring(*exitCode));
        const DriverResult result = DriverInstallResult(*exitCode);
        if (result.code != ExitCode::Done && result.code != ExitCode::RestartNeeded &&
            result.code != ExitCode::RestartStarted) {
            throw StepFailure{step.name.data(), result.code, ended + result.note};
        }
        outcome = result.code;
        log.Add(step.name, result.outcome, ended + result.note);
    }
    return outcome;
}

// Under the package, once everything else is in place: the driver handed over to the process
// that installs it when the package's installation has ended.
void HandDriverOver(const InstallRun& run, const ResolvedAnswers& all, RunLog& log) {
    // Windows Installer may run the package's actions in a job object. One that lets nothing
    // out of it and ends its processes when it is closed would end the driver's process with the
    // package, perhaps halfway through the driver's installation: none is started then, and the
    // settings value says pending, which the next run takes up (a start-up refresh, the next
    // deployment). One that keeps its processes alive is only said.
    switch (run.jobStanding ? run.jobStanding() : JobStanding::None) {
    case JobStanding::KeptAndEnded:
        RecordDriverOutcome(setting::kDriverPending);
        log.Add(kDriverStepName, "later", Text(TextId::LogDriverLeftForNextRun, {Narrow(setting::kDriverInstall)}));
        return;
    case JobStanding::KeptButSurvives: log.Add(kDriverStepName, "ok", Text(TextId::LogDriverInPackagesJob)); break;
    case JobStanding::None:
    case JobStanding::BreakawayAllowed: break;
    }
    unsigned long process = 0;
    try {
        process = run.startDriverLater(all.installFolder, log.Path());
    } catch (const Error& error) {
        throw StepFailure{kDriverStepName, ExitCode::ScriptFailed, Text(TextId::DriverNotStarted, {error.Message()})};
    }
    log.Add(kDriverStepName, "later",
            Text(TextId::LogDriverHandedOver,
                 {std::to_string(process), Narrow(setting::kDriverInstall), Narrow(log.Path())}));
}

// The entry in the installed programs, with the setup program's copy for its uninstall command.
void RecordInstalledProgram(const ResolvedAnswers& all, RunLog& log) {
    try {
        RecordInstallation(all.installFolder);
    } catch (const Error& error) {
        throw StepFailure{step::kInstalledPrograms, ExitCode::ShortcutFailed, error.Message()};
    }
    log.Add(step::kInstalledPrograms, "ok", Text(TextId::LogInstalledProgramRecorded));
}

// Under the package: the package's entry alone. An entry of an earlier run through the pages or
// the switches, and the setup program's copy that its uninstall command starts, go.
void LeaveEntryToPackage(const ResolvedAnswers& all, RunLog& log) {
    if (!InstallationRecorded()) {
        log.Add(step::kInstalledPrograms, "ok", Text(TextId::LogEntryKeptByPackage));
        return;
    }
    if (!ForgetInstallation()) {
        throw StepFailure{step::kInstalledPrograms, ExitCode::ShortcutFailed,
                          std::string(Text(TextId::EarlierEntryNotRemoved))};
    }
    DeleteFileIfPresent(JoinPath(all.installFolder, kSetupCopyFile));
    log.Add(step::kInstalledPrograms, "ok", Text(TextId::LogEarlierEntryRemoved));
}

// The unattended run's part of the installation: every step logged, a failure a StepFailure.
class LoggedSteps : public InstallationSteps {
public:
    // `answersStored` is set once the answers are in the settings.
    LoggedSteps(const InstallRun& run, const ResolvedAnswers& all, const FoundServices& found, Settings& settings,
                RunLog& log, bool& answersStored, std::function<void()> checkDeadline,
                std::optional<std::wstring> packageProduct)
        : packageProduct_(std::move(packageProduct)),
          answersStored_(answersStored),
          checkDeadline_(std::move(checkDeadline)),
          run_(run),
          all_(all),
          found_(found),
          settings_(settings),
          log_(log) {}

    void FolderMade() override { log_.Add(step::kFolders, "ok", Text(TextId::LogInstallFolderMade)); }
    void LeftoversRemoved(const Leftovers& leftovers) override {
        for (const std::string& line : LeftoversReport(leftovers)) log_.Add(step::kFolders, "ok", line);
    }
    void PackageFetched(const Package& package, std::uint64_t bytes) override {
        log_.Add(step::kDownload, "ok",
                 Text(TextId::LogPackageFetched, {Narrow(package.fileName), std::to_string(bytes)}));
    }
    void PackageSignerProved(const Package& package, bool revocationUnknown) override {
        log_.Add(
            step::kDownload, "ok",
            Text(revocationUnknown ? TextId::LogPackageSignerProvedRevocationUnknown : TextId::LogPackageSignerProved,
                 {Narrow(package.fileName), all_.signer}));
    }
    void PackageUnchanged(const Package& package) override {
        log_.Add(step::kDownload, "unchanged", Text(TextId::LogPackageUnchanged, {Narrow(package.fileName)}));
    }
    void PackageDifferentOnDisk(const Package& package) override {
        log_.Add(step::kDownload, "ok", Text(TextId::LogPackageDifferentOnDisk, {Narrow(package.fileName)}));
    }
    void PackageNotRecorded(const Package& package) override {
        log_.Add(step::kDownload, "ok", Text(TextId::LogPackageNotRecorded, {Narrow(package.fileName)}));
    }
    // Only this program's own service, running from the install folder, no other to remove, the
    // answers as stored and the driver installed: the run would only put the same files back.
    bool MayStayAsItIs() override {
        const bool onlyOurService = found_.current && found_.currentIsOurs && !found_.old;
        return onlyOurService && !WaitUntilServiceStopped(kCurrentServiceName, std::chrono::milliseconds(0)) &&
               AnswersStoredAlready(settings_, all_) && (!all_.withDriver || DriverInstalled(settings_));
    }
    void NothingChanged() override {
        checkDeadline_();
        nothingChanged_ = true;
        log_.Add(step::kInstall, "unchanged", Text(TextId::LogNothingChanged));
    }
    void FolderProtected(bool changed) override {
        log_.Add(step::kFolders, "ok",
                 Text(changed ? TextId::LogInstallFolderProtected : TextId::LogInstallFolderAlreadyProtected));
    }
    void BeforeReplacing() override {
        // The last moment at which the run can give up with nothing replaced.
        checkDeadline_();
        log_.Add(step::kInstall, "ok", Text(TextId::LogReplacing));
        StoreAnswers(settings_, all_, log_);
        answersStored_ = true;
        ClearFoundServices(found_, run_.serviceRemovalTimeout, log_);
    }
    void PackagePlaced(const std::wstring& target, std::uint64_t bytes) override {
        log_.Add(step::kDownload, "ok", Text(TextId::LogPackagePlaced, {Narrow(target), std::to_string(bytes)}));
    }
    void RunServiceScript() override { outcome = RunScriptSteps(run_, all_, settings_, log_); }
    void ShortcutMade(const std::wstring& link) override { log_.Add(step::kShortcut, "ok", Narrow(link)); }
    void RecordInstallation() override {
        if (run_.byPackage) {
            LeaveEntryToPackage(all_, log_);
            if (all_.withDriver && !nothingChanged_) HandDriverOver(run_, all_, log_);
        } else if (packageProduct_) {
            // The package's installation, refreshed by the setup program itself: the package keeps
            // its entry, the setup program's copy and the version, and no second entry is made.
            log_.Add(step::kInstalledPrograms, "ok",
                     Text(TextId::LogInstallationOfPackage, {Narrow(*packageProduct_)}));
            LeaveEntryToPackage(all_, log_);
        } else {
            RecordInstalledProgram(all_, log_);
        }
    }

    ExitCode outcome = ExitCode::Done;

private:
    std::optional<std::wstring> packageProduct_;
    bool& answersStored_;
    bool nothingChanged_ = false;
    std::function<void()> checkDeadline_;
    const InstallRun& run_;
    const ResolvedAnswers& all_;
    const FoundServices& found_;
    Settings& settings_;
    RunLog& log_;
};

// A span in whole minutes, or in seconds when it is no whole number of minutes.
std::string DurationText(std::chrono::milliseconds span) {
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(span).count();
    if (seconds % 60 == 0) return Text(TextId::DurationMinutes, {std::to_string(seconds / 60)});
    return Text(TextId::DurationSeconds, {std::to_string(seconds)});
}

// A shared step's failure as the run's: its step in the log, its exit code.
StepFailure AsStepFailure(const InstallFailure& failure) {
    const Package* package = failure.FailedPackage();
    switch (failure.Step()) {
    case InstallStep::Folder:
        return {step::kFolders, ExitCode::BadSwitches,
                SwitchProblem(AnswerSwitch(&Answers::installFolder), failure.Message())};
    case InstallStep::FrontDesk:
        return {step::kFolders, ExitCode::BadSwitches,
                SwitchProblem(AnswerSwitch(&Answers::frontDeskFolder), failure.Message())};
    case InstallStep::Download:
        return {step::kDownload, ExitCode::PackageFailed,
                Text(TextId::WithReason, {FailureMessage(*package), failure.Message()})};
    case InstallStep::Replace: return {step::kDownload, ExitCode::PackageFailed, failure.Message()};
    case InstallStep::Shortcut: return {step::kShortcut, ExitCode::ShortcutFailed, failure.Message()};
    }
    return {step::kInstall, ExitCode::Unexpected, failure.Message()};
}

}  // namespace

DriverResult DriverInstallResult(unsigned long installerExitCode) {
    switch (installerExitCode) {
    case 0: return {ExitCode::Done, "ok", ""};
    case kInstallerRestartNeeded:
        return {ExitCode::RestartNeeded, "ok", std::string(Text(TextId::DriverRestartNeededNote))};
    case kInstallerRestartStarted:
        return {ExitCode::RestartStarted, "ok", std::string(Text(TextId::DriverRestartStartedNote))};
    case kInstallerBusy:
        return {ExitCode::AnotherInstallation, "failed", std::string(Text(TextId::DriverInstallerBusyNote))};
    default: return {ExitCode::ScriptFailed, "failed", ""};
    }
}

InstallRun::InstallRun()
    : runStep([this](const ServiceStep& step, const std::wstring& folder) {
          return RunServiceStep(step, folder, stepTimeout);
      }),
      shortcutForAllUsers(true),
      startDriverLater(StartDriverAfterPackage),
      findPackage([] { return InstalledProductOf(VEL_PACKAGE_UPGRADE_CODE); }),
      jobStanding(CurrentJobStanding) {}

ExitCode InstallRun::Run(RunLog& log) {
    log.Hide(Secrets(answers));
    // Past the deadline, the next wait for the network (or the moment before the first old file
    // goes) ends the run as a failed download would: nothing replaced.
    const auto runEnds = std::chrono::steady_clock::now() + deadline;
    const auto checkDeadline = [this, runEnds] {
        if (std::chrono::steady_clock::now() < runEnds) return;
        throw StepFailure{step::kDeadline, ExitCode::DeadlinePassed,
                          Text(TextId::DeadlinePassed, {DurationText(deadline)})};
    };
    client.onWait = checkDeadline;
    client.onBodyProgress = [checkDeadline](std::int32_t) { checkDeadline(); };
    client.onResume = [&log](std::uint64_t from) {
        log.Add(step::kDownload, "ok", Text(TextId::LogDownloadResumed, {std::to_string(from)}));
    };
    Settings settings;
    // A settings key that only this run's write test made goes again when the run ends before
    // the answers are stored: a failed first installation leaves nothing of ours.
    bool keyMadeHere = false, answersStored = false;
    try {
        // Nothing is written before the answers are complete and workable.
        settings.Open(false);
        keyMadeHere = !settings.settingsKey.HasKey();
        // Each answer not given is the last installation's.
        SourcedAnswers sourced{answers, origins};
        for (std::size_t at = 0; at < kAnswerTable.size(); ++at) {
            if (!IsGiven(answers, kAnswerTable[at])) sourced.origins[at] = AnswerOrigin::Default;
        }
        TakeStored(sourced, StoredAnswersOf(settings));
        const ResolvedAnswers all = ResolveAnswers(sourced.answers, settings);
        log.Hide({Narrow(all.login.password), Narrow(all.login.proxyPassword)});
        log.Add(step::kAnswers, "ok", Describe(all));
        log.Add(step::kAnswers, "ok", DescribeOrigins(sourced.origins));
        log.Add(step::kAnswers, "ok",
                all.signer.empty() ? std::string(Text(TextId::LogSignerNotRequired))
                                   : Text(TextId::LogSignerRequired, {all.signer}));
        log.Add(step::kAnswers, "ok", Text(all.login.https ? TextId::LogHttpsRequired : TextId::LogHttpsNotRequired));
        // A driver that an earlier run handed over and that never got installed (its process
        // ended with the package's job, or the machine went down while it waited).
        if (settings.Read(setting::kDriverInstall) == setting::kDriverPending) {
            log.Add(kDriverStepName, "ok",
                    Text(all.withDriver ? TextId::LogPendingDriverRetried : TextId::LogPendingDriverNotWanted,
                         {Narrow(setting::kDriverInstall)}));
        }

        // Until every package is here, whole, nothing of the machine's changes but the write
        // test's value (and the install folder, which goes again if this run made it).
        CheckRegistryAccess(settings, log, checkOnly);
        const FoundServices found = CheckServices(all, log);
        CheckLogin(client, all, log);
        LoggedSteps steps(*this, all, found, settings, log, answersStored, checkDeadline,
                          byPackage ? std::nullopt : findPackage());
        const InstallationPlan plan{.installFolder = all.installFolder,
                                    .frontDeskFolder = all.frontDeskFolder,
                                    .withDriver = all.withDriver,
                                    .protectBeforeFetching = false,
                                    .shortcutForAllUsers = shortcutForAllUsers,
                                    // With a signer every package comes whole, proved in this run.
                                    .askIfChanged = all.signer.empty(),
                                    .hold = all.folderHold,
                                    .openToOthers = all.folderOpenToOthers,
                                    .signer = all.signer};
        try {
            if (checkOnly) {
                CheckInstallation(client, plan, steps);
                log.Add(step::kCheck, "ok", Text(TextId::LogCheckPassed));
                log.Add(step::kCheck, "ok", Text(TextId::LogCheckNothingChanged));
                return ExitCode::Done;
            }
            RunInstallation(client, plan, steps);
        } catch (const InstallFailure& failure) {
            throw AsStepFailure(failure);
        }
        return steps.outcome;
    } catch (const StepFailure& failed) {
        log.Add(failed.step, "failed", failed.message);
        if (checkOnly) {
            log.Add(step::kCheck, "ok", Text(TextId::LogCheckNothingChanged));
        } else if (keyMadeHere && !answersStored) {
            Settings made;
            made.Open(false);
            if (made.settingsKey.HasKey() && made.DeleteAll()) {
                log.Add(step::kSettings, "ok", Text(TextId::LogWriteTestKeyRemoved));
            }
        }
        return failed.code;
    }
}

}  // namespace vel::unattended
