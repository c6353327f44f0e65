#include "unattended/UnattendedRun.h"

#include <algorithm>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

#include "Version.h"
#include "install/ProductFiles.h"
#include "settings/Settings.h"
#include "system/Clock.h"
#include "system/Account.h"
#include "system/Error.h"
#include "system/EventLog.h"
#include "system/FileAccess.h"
#include "system/PathText.h"
#include "system/Processes.h"
#include "system/Paths.h"
#include "system/ProtectedFolder.h"
#include "system/SingleInstance.h"
#include "system/StandardStreams.h"
#include "system/WideText.h"
#include "texts/Texts.h"
#include "unattended/AnswerOrigins.h"
#include "unattended/DriverAfterPackage.h"
#include "unattended/ExitCode.h"
#include "unattended/Install.h"
#include "unattended/RunEvent.h"
#include "unattended/RunLog.h"
#include "unattended/Switches.h"
#include "unattended/Uninstall.h"
#include "unattended/LogSteps.h"

namespace vel::unattended {
namespace {

std::wstring ConfirmUninstallText() {
    return Widen(Text(TextId::ConfirmUninstall, {Narrow(kClientProgramFile), Narrow(kServiceProgramFile)}));
}

// The answers file that the Windows Installer package reads from its own folder.
const std::wstring kPackageAnswersFile = L"velsetup.ini";

int Code(ExitCode code) { return static_cast<int>(code); }

// The last line of every run's log.
void Finish(RunLog& log, ExitCode code) {
    const char* outcome = code == ExitCode::Done ? "ok" : code == ExitCode::RestartNeeded ? "restart" : "failed";
    log.Add(step::kDone, outcome, Text(TextId::LogRunEnded, {std::to_string(Code(code))}));
}

// How a run with switches ended, for its event in the Application log besides the exit code.
struct RunEnd {
    bool unattended = true;  // false for "/?" and the wizard's pages
    RunKind kind = RunKind::Refused;
    // Whether the run's outcome is kept in the settings key (not for "/check", which changes
    // nothing, nor for the driver's installation after the package, which keeps its own value).
    bool keepsOutcome = true;
    std::wstring logPath;  // the log the run's last line went to; empty when none
};

// The log of the run. When it cannot be opened, or is refused, the standard error says why,
// and so does the default log when it was another file that failed (its path then in `end`).
std::unique_ptr<RunLog> OpenLog(const std::optional<std::string>& asked, std::string& failure, RunEnd& end) {
    const bool asSystemAccount = RunningAsLocalSystem();
    try {
        return std::make_unique<RunLog>(asked ? Widen(*asked) : DefaultLogPath(asSystemAccount));
    } catch (const Error& error) {
        failure = asked ? SwitchProblem(SwitchName(RunSwitch::Log), error.Message())
                        : Text(TextId::LogNotOpened, {error.Message()});
    }
    WriteStandardError(Text(TextId::StandardErrorLine, {failure}));
    if (!asked) return nullptr;
    try {
        auto fallback = std::make_unique<RunLog>(DefaultLogPath(asSystemAccount));
        fallback->Add(step::kLog, "failed", failure);
        Finish(*fallback, ExitCode::BadSwitches);
        end.logPath = fallback->Path();
    } catch (const Error&) {
        // Neither file can be written: the exit code alone tells the deployment tool.
    }
    return nullptr;
}

// "\\server\share" of a network path in any of its forms (PlainPath); empty for any other path.
std::wstring ShareOf(const std::wstring& given) {
    const std::wstring path = PlainPath(given);
    if (FormOf(path) != PathForm::OnShare) return {};
    const std::size_t server = path.find(L'\\', 2);
    if (server == std::wstring::npos || server + 1 >= path.size() || path[server + 1] == L'\\') return {};
    return path.substr(0, path.find(L'\\', server + 1));
}

// The text of an answers file, only of one that MayReadAnswers allows for a run started from
// `startedFrom` (the package, or this program): its owner is read from the file as opened, and
// its text through the same handle, which shares it for reading alone, so that nothing else
// takes its place meanwhile. The refusal names the rule that refused it.
std::string ReadAnswersText(const std::wstring& file, const std::wstring& startedFrom, bool byPackage) {
    std::wstring owner;
    const std::optional<std::string> text = ReadTextFileOfOwner(
        file, [&](const std::wstring& sid) { return MayReadAnswers(file, sid, startedFrom); }, owner);
    if (!text) {
        const std::string named = owner.empty() ? std::string(Text(TextId::AnswersFileOwnerUnknown)) : Narrow(owner);
        throw Error(Text(byPackage ? TextId::AnswersFileForeign : TextId::AnswersFileForeignForProgram, {named}));
    }
    return *text;
}

// The answers file. A relative name is looked for in `besideFolder` first: the setup program's
// own (on the deployment share), or the Windows Installer package's; then, only where the run
// has no administrator's rights, in the current folder (for an elevated run that is System32 for
// a start-up script, or wherever the one who started it chose: anyone may have left a file there).
struct AnswersFile {
    std::wstring path;  // full
    Answers answers;
};

AnswersFile ReadAnswersFile(const std::string& path, const std::wstring& besideFolder, const std::wstring& startedFrom,
                            bool byPackage) {
    std::vector<std::wstring> tried;
    const bool relative = IsRelativePath(Widen(path));
    if (relative) tried.push_back(FullPath(JoinPath(besideFolder, Widen(path))));
    const std::wstring asGiven = FullPath(Widen(path));
    const bool currentFolderSkipped = relative && RunningElevated();
    if ((tried.empty() || !SamePath(asGiven, tried.front())) && !currentFolderSkipped) tried.push_back(asGiven);
    std::string missing;
    for (const std::wstring& candidate : tried) {
        if (!FileExists(candidate)) {
            missing += (missing.empty() ? "" : ", ") + Narrow(candidate);
            continue;
        }
        try {
            return {candidate, ParseConfigText(ReadAnswersText(candidate, startedFrom, byPackage))};
        } catch (const Error& error) {
            throw Error(SwitchProblem(SwitchName(RunSwitch::Config),
                                      Text(TextId::AnswersFileFault, {Narrow(candidate), error.Message()})));
        }
    }
    throw Error(SwitchProblem(
        SwitchName(RunSwitch::Config),
        Text(currentFolderSkipped ? TextId::AnswersFileNotFoundBesideOnly : TextId::AnswersFileNotFound, {missing})));
}

// "/code, /password" or, as the package's properties, "CODE, PASSWORD": the names of the answers
// given, never their values; a word for none when none.
std::string GivenNames(const Answers& answers, bool asProperties) {
    std::string text;
    for (const AnswerRow& row : kAnswerTable) {
        if (!IsGiven(answers, row)) continue;
        if (!text.empty()) text += ", ";
        if (!asProperties) text += "/";
        text += asProperties ? row.property : row.name;
    }
    return text.empty() ? std::string(Text(TextId::LogNone)) : text;
}

// The answers of an install, the first given of each winning: the command line's; for the
// Windows Installer package, its properties (on the standard input); then one answers file,
// whole: the file of /config (for the package, its property CONFIG), else for the package
// "velsetup.ini" in the package's folder. A clinic's own file never takes an answer from the
// shared one beside the package. The log's first lines name the file by its full path and the
// answers that came from the command line and the package's properties, by name.
SourcedAnswers CollectAnswers(const CommandLine& line, RunLog& log) {
    const bool byPackage = line.packageFile.has_value();
    const std::wstring startedFrom = byPackage ? FullPath(PlainPath(Widen(*line.packageFile))) : ProgramPath();
    const std::wstring besideFolder = ParentFolder(startedFrom);
    Answers fromFile;
    if (line.configFile) {
        const AnswersFile file = ReadAnswersFile(*line.configFile, besideFolder, startedFrom, byPackage);
        fromFile = file.answers;
        log.Add(step::kConfig, "ok", Text(TextId::LogAnswersFromFile, {Narrow(file.path)}));
    } else if (line.packageFile) {
        const std::wstring beside = JoinPath(besideFolder, kPackageAnswersFile);
        if (FileExists(beside)) {
            try {
                fromFile = ParseConfigText(ReadAnswersText(beside, startedFrom, byPackage));
            } catch (const Error& error) {
                throw Error(Text(TextId::PackageAnswersFileFault, {Narrow(beside), error.Message()}));
            }
            log.Add(step::kConfig, "ok", Text(TextId::LogAnswersFromFile, {Narrow(beside)}));
        } else {
            log.Add(step::kConfig, "ok", Text(TextId::LogNoAnswersFileBesidePackage, {Narrow(beside)}));
        }
    } else {
        log.Add(step::kConfig, "ok", Text(TextId::LogNoAnswersFile));
    }
    Answers fromPackage;
    if (line.packageFile) {
        try {
            fromPackage = ParseConfigText(ReadStandardInput());
        } catch (const Error& error) {
            throw Error(Text(TextId::PackagePropertiesFault, {error.Message()}));
        }
        log.Hide(Secrets(fromPackage));
        log.Add(step::kConfig, "ok", Text(TextId::LogAnswersFromPackage, {GivenNames(fromPackage, true)}));
    }
    log.Add(step::kConfig, "ok", Text(TextId::LogAnswersFromCommandLine, {GivenNames(line.answers, false)}));
    return MergeGiven(fromFile, fromPackage, line.answers);
}

// How long the package's run waits for another copy of ours to finish (WaitForOtherCopyAtMost).
std::chrono::milliseconds& OtherCopyWait() {
    static std::chrono::milliseconds wait = kOtherCopyWaitLimit;
    return wait;
}

// "velsetup.exe (процесс 1234, C:\...\velsetup.exe)" for each other copy running; a word for
// none when none is seen (the lock's holder may have ended meanwhile, or be out of sight).
std::string OtherCopies() {
    std::string text;
    for (const RunningProcess& process : OtherProcessesNamed(L"velsetup.exe")) {
        if (!text.empty()) text += ", ";
        text += Text(TextId::OtherCopyProcess, {std::to_string(process.id), Narrow(process.path)});
    }
    return text.empty() ? std::string(Text(TextId::LogNone)) : text;
}

// The one-copy lock for the package's run, which a console does not retry when it fails (1603).
// Finding another copy of ours at work (a start-up refresh, the pages, the driver's installation
// after a package), it waits for that copy to finish, looking again every second, at most
// OtherCopyWait(); nothing (and the log names what held it) at the end.
std::optional<SingleInstance> WaitForOurTurn(RunLog& log) {
    if (std::optional<SingleInstance> instance = SingleInstance::TryAcquire()) return instance;
    using Clock = std::chrono::steady_clock;
    const std::chrono::milliseconds limit = OtherCopyWait();
    const std::string minutes = std::to_string(std::chrono::ceil<std::chrono::minutes>(limit).count());
    log.Add(step::kStart, "waiting", Text(TextId::LogWaitingForOtherCopy, {OtherCopies(), minutes}));
    const Clock::time_point deadline = Clock::now() + limit;
    for (;;) {
        if (std::optional<SingleInstance> instance = SingleInstance::TryAcquire()) return instance;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) break;
        std::this_thread::sleep_for(std::min(left, std::chrono::milliseconds(1000)));
    }
    log.Add(step::kStart, "failed", Text(TextId::OtherCopyOutlastedTheWait, {minutes, OtherCopies()}));
    return std::nullopt;
}

// The start line's message: the version and the switches as DescribeArguments shows them.
std::string StartMessage(const std::vector<std::string>& arguments) {
    return "velsetup.exe " VEL_VERSION_TEXT " " + DescribeArguments(arguments);
}

// The install or the uninstall that the switches ask for, its steps into the log. `instance`:
// this run's hold on the one-copy lock, let go when the uninstall hands over to the package's
// removal, which starts velsetup.exe again.
ExitCode RunLogged(const CommandLine& line, RunLog& log, const Prompts& prompts,
                   const std::function<void(const std::string&)>& showOutcome,
                   std::optional<SingleInstance>& instance) {
    if (line.mode == Mode::Install) {
        InstallRun run;
        run.byPackage = line.packageFile.has_value();
        run.deadline = line.deadline.value_or(run.byPackage ? kPackageDefaultDeadline : kDefaultDeadline);
        run.checkOnly = line.check;
        try {
            const SourcedAnswers given = CollectAnswers(line, log);
            run.answers = given.answers;
            run.origins = given.origins;
        } catch (const Error& error) {
            log.Add(step::kConfig, "failed", error.Message());
            return ExitCode::BadSwitches;
        }
        return run.Run(log);
    }
    if (!line.silent && !PersonMayBeAtTheScreen()) {
        log.Add(step::kConfirm, "failed", Text(TextId::LogNobodyToConfirm));
        return ExitCode::BadSwitches;
    }
    if (!line.silent && prompts.confirm && !prompts.confirm(ConfirmUninstallText())) {
        log.Add(step::kConfirm, "failed", Text(TextId::LogUninstallCancelled));
        return ExitCode::Cancelled;
    }
    UninstallRun run;
    run.byPackage = line.packageFile.has_value();
    run.beforeHandOver = [&] { instance.reset(); };
    const ExitCode code = run.Run(log);
    if (code == ExitCode::Done) {
        showOutcome(std::string(Text(TextId::UninstalledBox)));
    } else if (OutcomeOf(code).restart) {
        showOutcome(std::string(Text(TextId::UninstalledAfterRestartBox)));
    } else {
        showOutcome(Text(TextId::UninstallIncompleteBox, {log.LastFailure(), Narrow(log.Path())}));
    }
    return code;
}

int Run(const std::vector<std::string>& arguments, const Prompts& prompts, RunEnd& end) {
    // A box nobody can answer would hold a deployment tool's run (and a start-up script, the
    // machine's start) until its time-out: none under the system account, in a session without
    // a desktop a person sees, or with "/silent" anywhere in the command line.
    const bool silent = HasSilentSwitch(arguments) || !PersonMayBeAtTheScreen();
    const std::function<void(const std::string&)> showOutcome = [&](const std::string& text) {
        if (!silent && prompts.show) prompts.show(Widen(text));
    };

    CommandLine line;
    try {
        line = ParseCommandLine(arguments);
    } catch (const Error& error) {
        // A refused "/check" changes nothing either.
        end.keepsOutcome = !HasCheckSwitch(arguments);
        std::string logFailure;
        if (const std::unique_ptr<RunLog> log = OpenLog(FindLogSwitch(arguments), logFailure, end)) {
            end.logPath = log->Path();
            log->Add(step::kStart, "ok", StartMessage(arguments));
            log->Add(step::kSwitches, "failed", error.Message());
            Finish(*log, ExitCode::BadSwitches);
        }
        showOutcome(Text(TextId::SwitchesRefusedBox, {error.Message(), UsageText()}));
        return Code(ExitCode::BadSwitches);
    }
    if (line.mode == Mode::Help || line.mode == Mode::Wizard) {
        end.unattended = false;
        showOutcome(UsageText());
        return Code(ExitCode::Done);
    }

    std::string logFailure;
    end.kind = line.mode == Mode::Uninstall ? RunKind::Uninstall : line.check ? RunKind::Check : RunKind::Install;
    end.keepsOutcome = !line.check && line.mode != Mode::DriverAfterPackage;
    const std::unique_ptr<RunLog> log = OpenLog(line.logFile, logFailure, end);
    if (!log) {
        showOutcome(logFailure);
        return Code(ExitCode::BadSwitches);
    }
    end.logPath = log->Path();
    log->Hide(Secrets(line.answers));
    if (line.packageFile) log->EchoToStandardOutput();
    log->Add(step::kStart, "ok", StartMessage(arguments));
    ExitCode code = ExitCode::Unexpected;
    try {
        if (line.mode == Mode::DriverAfterPackage) {
            // Takes the one-copy lock itself, once the package's run has let it go.
            code = DriverAfterPackageRun{Widen(*line.driverFolder)}.Run(*log);
            Finish(*log, code);
            return Code(code);
        }
        // One installation or uninstall at a time on the machine, whoever started it.
        std::optional<SingleInstance> instance = line.packageFile ? WaitForOurTurn(*log) : SingleInstance::TryAcquire();
        if (!instance) {
            const std::string_view anotherCopyRuns = Text(TextId::AnotherCopyRuns);
            log->Add(step::kStart, "failed", anotherCopyRuns);
            showOutcome(std::string(anotherCopyRuns));
            Finish(*log, ExitCode::AnotherInstallation);
            return Code(ExitCode::AnotherInstallation);
        }
        if (instance->TookOverAbandoned()) log->Add(step::kStart, "ok", Text(TextId::LogPreviousCopyAbandoned));
        if (instance->NameHeldByAnotherProgram()) log->Add(step::kStart, "ok", Text(TextId::LogLockNameTaken));
        code = RunLogged(line, *log, prompts, showOutcome, instance);
    } catch (const std::exception& error) {
        // A failure of no step's kind (the registry refusing a write halfway, a system program
        // that cannot be started): logged where the run logs, with its own exit code.
        log->Add(step::kUnexpected, "failed", error.what());
        showOutcome(error.what());
    }
    Finish(*log, code);
    return Code(code);
}

// The run's one event in the Application log. An event that cannot be written changes nothing
// of the run's outcome: the standard error and the log's last line say so.
void ReportEnd(ExitCode code, const RunEnd& end) {
    const RunEvent event = RunEventOf(code, end.kind, Narrow(end.logPath));
    try {
        WriteApplicationEvent(std::wstring(kEventSource), event.level, event.id, Widen(event.text));
    } catch (const Error& error) {
        WriteStandardError(Text(TextId::StandardErrorLine, {error.Message()}));
        if (end.logPath.empty()) return;
        try {
            RunLog(end.logPath).Add(step::kEvent, "failed", error.Message());
        } catch (const Error&) {
            // The log is gone meanwhile: the standard error has said it.
        }
    }
}

// "2026-12-12T09:30:05": local time in ISO 8601, as inventory tools read it.
std::wstring IsoLocalTime(const LocalDateTime& time) {
    wchar_t text[32] = {};
    swprintf(text, 32, L"%04d-%02d-%02dT%02d:%02d:%02d", time.year, time.month, time.day, time.hour, time.minute,
             time.second);
    return text;
}

// The run's outcome in the settings key, beside driver_install, for inventory and detection
// rules: its exit code, when it ended and the program's version. Only into a key that is there:
// a first installation that failed, and an uninstall that removed the key, leave nothing of ours.
// A value that cannot be written changes no exit code: the standard error and the log say so.
void KeepOutcome(ExitCode code, const RunEnd& end) {
    try {
        Settings settings;
        settings.Open(false);
        if (!settings.settingsKey.HasKey()) return;
        settings.settingsKey.WriteNumber(setting::kSetupExitCode, static_cast<unsigned long>(Code(code)));
        settings.Write(setting::kSetupRunTime, IsoLocalTime(LocalNow()));
        settings.Write(setting::kSetupVersion, Widen(VEL_VERSION_TEXT));
    } catch (const Error& error) {
        const std::string line = Text(TextId::LogStatusNotWritten, {Narrow(kSettingsKeyPath), error.Message()});
        WriteStandardError(Text(TextId::StandardErrorLine, {line}));
        if (end.logPath.empty()) return;
        try {
            RunLog(end.logPath).Add(step::kStatus, "failed", line);
        } catch (const Error&) {
            // The log is gone meanwhile: the standard error has said it.
        }
    }
}

}  // namespace

void WaitForOtherCopyAtMost(std::chrono::milliseconds limit) { OtherCopyWait() = limit; }

bool MayReadAnswers(const std::wstring& file, const std::wstring& owner, const std::wstring& startedFrom) {
    if (TrustedOwner(owner)) return true;
    const std::wstring share = ShareOf(file), ownShare = ShareOf(startedFrom);
    return !share.empty() && SamePath(share, ownShare);
}

int RefuseWizardWithNobodyAtTheScreen() {
    RunEnd end{.unattended = true, .kind = RunKind::Refused, .logPath = {}};
    try {
        std::string failure;
        if (const std::unique_ptr<RunLog> log = OpenLog(std::nullopt, failure, end)) {
            end.logPath = log->Path();
            log->Add(step::kStart, "ok", StartMessage({}));
            log->Add(step::kSwitches, "failed", Text(TextId::LogNobodyToShowThePages));
            Finish(*log, ExitCode::BadSwitches);
        }
    } catch (const std::exception& error) {
        WriteStandardError(Text(TextId::StandardErrorLine, {error.what()}));
    }
    ReportEnd(ExitCode::BadSwitches, end);
    return Code(ExitCode::BadSwitches);
}

int RunFromCommandLine(const std::vector<std::wstring>& arguments, const Prompts& prompts) {
    std::vector<std::string> narrow;
    for (const std::wstring& argument : arguments) narrow.push_back(Narrow(argument));
    RunEnd end;
    int code = Code(ExitCode::Unexpected);
    try {
        code = Run(narrow, prompts, end);
    } catch (const std::exception& error) {
        try {
            RunLog log(DefaultLogPath(RunningAsLocalSystem()));
            end.logPath = log.Path();
            log.Add(step::kUnexpected, "failed", error.what());
        } catch (const std::exception&) {
            // No log can be written: the exit code and the event tell the deployment tool.
        }
    }
    if (end.unattended && end.keepsOutcome) KeepOutcome(static_cast<ExitCode>(code), end);
    if (end.unattended) ReportEnd(static_cast<ExitCode>(code), end);
    return code;
}

}  // namespace vel::unattended
