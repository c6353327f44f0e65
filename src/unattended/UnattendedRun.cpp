#include "unattended/UnattendedRun.h"

#include <algorithm>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

#include "Version.h"
#include "install/ProductFiles.h"
#include "system/Account.h"
#include "system/Error.h"
#include "system/Files.h"
#include "system/ProtectedFolder.h"
#include "system/SingleInstance.h"
#include "system/WideText.h"
#include "unattended/DriverAfterPackage.h"
#include "unattended/ExitCode.h"
#include "unattended/Install.h"
#include "unattended/RunLog.h"
#include "unattended/Switches.h"
#include "unattended/Uninstall.h"

namespace vel::unattended {
namespace {

const std::wstring kConfirmUninstall =
    L"Удалить Vel Setup с этого компьютера?\r\n\r\nБудут остановлены и удалены служба VelService, программы " +
    kClientProgramFile + L" и " + kServiceProgramFile + L", ярлык на рабочем столе и настройки подключения.";

// The answers file that the Windows Installer package reads from its own folder.
const std::wstring kPackageAnswersFile = L"velsetup.ini";

const std::string kAnotherCopyRuns =
    "уже работает другая копия velsetup.exe (мастер подключения, установка или удаление): повторите, когда она завершится";

int Code(ExitCode code) { return static_cast<int>(code); }

// The last line of every run's log.
void Finish(RunLog& log, ExitCode code) {
    const char* outcome = code == ExitCode::Done ? "ok" : code == ExitCode::RestartNeeded ? "restart" : "failed";
    log.Add("done", outcome, "код завершения " + std::to_string(Code(code)));
}

// The log of the run. When it cannot be opened, or is refused, the standard error says why,
// and so does the default log when it was another file that failed.
std::unique_ptr<RunLog> OpenLog(const std::optional<std::string>& asked, std::string& failure) {
    const bool asSystemAccount = RunningAsLocalSystem();
    try {
        return std::make_unique<RunLog>(asked ? Widen(*asked) : DefaultLogPath(asSystemAccount));
    } catch (const Error& error) {
        failure = (asked ? "Ключ /log: " : "Журнал: ") + error.Message();
    }
    WriteStandardError("velsetup: " + failure);
    if (!asked) return nullptr;
    try {
        auto fallback = std::make_unique<RunLog>(DefaultLogPath(asSystemAccount));
        fallback->Add("log", "failed", failure);
        Finish(*fallback, ExitCode::BadSwitches);
    } catch (const Error&) {
        // Neither file can be written: the exit code alone tells the deployment tool.
    }
    return nullptr;
}

// "\\server\share" of a network path ("\\?\UNC\server\share\..." taken as "\\server\share\..."); empty
// for any other path.
std::wstring ShareOf(std::wstring path) {
    const std::wstring longUnc = L"\\\\?\\UNC\\";
    if (path.starts_with(longUnc)) path = L"\\\\" + path.substr(longUnc.size());
    if (path.size() < 3 || path[0] != L'\\' || path[1] != L'\\' || path[2] == L'\\' || path[2] == L'?' || path[2] == L'.') {
        return {};
    }
    const std::size_t server = path.find(L'\\', 2);
    if (server == std::wstring::npos || server + 1 >= path.size() || path[server + 1] == L'\\') return {};
    return path.substr(0, path.find(L'\\', server + 1));
}

// The text of an answers file. For the package's run (`package` not empty) only of a file that
// PackageMayReadAnswers allows: its owner is read from the file as opened, which stays open,
// shared for reading alone, until its text is read, so that nothing else takes its place meanwhile.
std::string ReadAnswersText(const std::wstring& file, const std::wstring& package) {
    if (package.empty()) return ReadTextFile(file);
    std::wstring owner;
    const std::optional<std::string> text =
        ReadTextFileOfOwner(file, [&](const std::wstring& sid) { return PackageMayReadAnswers(file, sid, package); }, owner);
    if (!text) {
        throw Error("файл принадлежит другой учетной записи (" + (owner.empty() ? std::string("владелец неизвестен") : Narrow(owner)) +
                    "), а не SYSTEM, Администраторам или TrustedInstaller, и лежит не в сетевой папке пакета: "
                    "его ответы не принимаются");
    }
    return *text;
}

// The answers file. A relative name is looked for in `besideFolder` first: the setup program's
// own (on the deployment share), or the Windows Installer package's (`package`, empty for a run
// of the setup program itself); then in the current folder (System32 for a start-up script).
Answers ReadAnswersFile(const std::string& path, const std::wstring& besideFolder, const std::wstring& package) {
    std::vector<std::wstring> tried;
    if (IsRelativePath(Widen(path))) tried.push_back(FullPath(besideFolder + Widen(path)));
    const std::wstring asGiven = FullPath(Widen(path));
    if (tried.empty() || !SamePath(asGiven, tried.front())) tried.push_back(asGiven);
    std::string missing;
    for (const std::wstring& candidate : tried) {
        if (!FileExists(candidate)) {
            missing += (missing.empty() ? "" : ", ") + Narrow(candidate);
            continue;
        }
        try {
            return ParseConfigText(ReadAnswersText(candidate, package));
        } catch (const Error& error) {
            throw Error("Ключ /config: файл " + Narrow(candidate) + ": " + error.Message());
        }
    }
    throw Error("Ключ /config: файл не найден (искали: " + missing + ")");
}

// The answers of an install, the first given of each winning: the command line's; for the
// Windows Installer package, its properties (on the standard input); the file of /config (for
// the package, its property CONFIG); for the package, "velsetup.ini" in the package's folder.
Answers CollectAnswers(const CommandLine& line, RunLog& log) {
    if (!line.packageFile) {
        const std::wstring program = ProgramPath();
        return line.configFile ? Merge(ReadAnswersFile(*line.configFile, ParentFolder(program), {}), line.answers)
                               : line.answers;
    }
    const std::wstring package = FullPath(Widen(*line.packageFile));
    const std::wstring packageFolder = ParentFolder(package);
    Answers fromFiles;
    const std::wstring beside = packageFolder + kPackageAnswersFile;
    if (FileExists(beside)) {
        try {
            fromFiles = ParseConfigText(ReadAnswersText(beside, package));
        } catch (const Error& error) {
            throw Error("Файл " + Narrow(beside) + ": " + error.Message());
        }
        log.Add("config", "ok", "ответы из файла " + Narrow(beside));
    } else {
        log.Add("config", "ok", "файла " + Narrow(beside) + " нет");
    }
    if (line.configFile) {
        fromFiles = Merge(fromFiles, ReadAnswersFile(*line.configFile, packageFolder, package));
        log.Add("config", "ok", "ответы из файла свойства CONFIG");
    }
    Answers fromPackage;
    try {
        fromPackage = ParseConfigText(ReadStandardInput());
    } catch (const Error& error) {
        throw Error("Свойства пакета: " + error.Message());
    }
    log.Hide(Secrets(fromPackage));
    return Merge(fromFiles, Merge(fromPackage, line.answers));
}

// The start line's message: the version and the switches as DescribeArguments shows them.
std::string StartMessage(const std::vector<std::string>& arguments) {
    return "velsetup.exe " VEL_VERSION_TEXT " " + DescribeArguments(arguments);
}

// The install or the uninstall that the switches ask for, its steps into the log. `instance`:
// this run's hold on the one-copy lock, let go when the uninstall hands over to the package's
// removal, which starts velsetup.exe again.
ExitCode RunLogged(const CommandLine& line, RunLog& log, const Prompts& prompts,
                   const std::function<void(const std::string&)>& tell, std::optional<SingleInstance>& instance) {
    if (line.mode == Mode::Install) {
        InstallRun run;
        run.byPackage = line.packageFile.has_value();
        try {
            run.answers = CollectAnswers(line, log);
        } catch (const Error& error) {
            log.Add("config", "failed", error.Message());
            return ExitCode::BadSwitches;
        }
        return run.Run(log);
    }
    if (!line.silent && !PersonMayBeAtTheScreen()) {
        log.Add("confirm", "failed", "спросить о удалении некого (нет рабочего стола пользователя): добавьте ключ /silent");
        return ExitCode::BadSwitches;
    }
    if (!line.silent && prompts.confirm && !prompts.confirm(kConfirmUninstall)) {
        log.Add("confirm", "failed", "удаление отменено пользователем");
        return ExitCode::Cancelled;
    }
    UninstallRun run;
    run.byPackage = line.packageFile.has_value();
    run.beforeHandOver = [&] { instance.reset(); };
    const ExitCode code = run.Run(log);
    if (code == ExitCode::Done) {
        tell("Vel Setup удалён с этого компьютера.");
    } else if (code == ExitCode::RestartNeeded || code == ExitCode::RestartStarted) {
        tell("Vel Setup удалён с этого компьютера; удаление закончится после перезагрузки.");
    } else {
        tell("Удалено не всё: " + log.LastFailure() + "\r\n\r\nПодробности в журнале " + Narrow(log.Path()));
    }
    return code;
}

int Run(const std::vector<std::string>& arguments, const Prompts& prompts) {
    // A box nobody can answer would hold a deployment tool's run (and a start-up script, the
    // machine's start) until its time-out: none under the system account, in a session without
    // a desktop a person sees, or with "/silent" anywhere in the command line.
    const bool silent = HasSilentSwitch(arguments) || !PersonMayBeAtTheScreen();
    const std::function<void(const std::string&)> tell = [&](const std::string& text) {
        if (!silent && prompts.show) prompts.show(Widen(text));
    };

    CommandLine line;
    try {
        line = ParseCommandLine(arguments);
    } catch (const Error& error) {
        std::string logFailure;
        if (const std::unique_ptr<RunLog> log = OpenLog(FindLogSwitch(arguments), logFailure)) {
            log->Add("start", "ok", StartMessage(arguments));
            log->Add("switches", "failed", error.Message());
            Finish(*log, ExitCode::BadSwitches);
        }
        tell(error.Message() + "\r\n\r\n" + UsageText());
        return Code(ExitCode::BadSwitches);
    }
    if (line.mode == Mode::Help || line.mode == Mode::Wizard) {
        tell(UsageText());
        return Code(ExitCode::Done);
    }

    std::string logFailure;
    const std::unique_ptr<RunLog> log = OpenLog(line.logFile, logFailure);
    if (!log) {
        tell(logFailure);
        return Code(ExitCode::BadSwitches);
    }
    log->Hide(Secrets(line.answers));
    if (line.packageFile) log->EchoToStandardOutput();
    log->Add("start", "ok", StartMessage(arguments));
    ExitCode code = ExitCode::Unexpected;
    try {
        if (line.mode == Mode::DriverAfterPackage) {
            // Takes the one-copy lock itself, once the package's run has let it go.
            code = DriverAfterPackageRun{Widen(*line.driverFolder)}.Run(*log);
            Finish(*log, code);
            return Code(code);
        }
        // One installation or uninstall at a time on the machine, whoever started it.
        std::optional<SingleInstance> instance = SingleInstance::TryAcquire();
        if (!instance) {
            log->Add("start", "failed", kAnotherCopyRuns);
            tell(kAnotherCopyRuns);
            Finish(*log, ExitCode::AnotherInstallation);
            return Code(ExitCode::AnotherInstallation);
        }
        if (instance->TookOverAbandoned()) log->Add("start", "ok", "предыдущая копия velsetup.exe завершилась, не закончив работу");
        if (instance->NameHeldByAnotherProgram()) {
            log->Add("start", "ok", "имя блокировки занято другой программой: другие копии velsetup.exe не исключаются");
        }
        code = RunLogged(line, *log, prompts, tell, instance);
    } catch (const std::exception& error) {
        // A failure of no step's kind (the registry refusing a write halfway, a system program
        // that cannot be started): logged where the run logs, with its own exit code.
        log->Add("unexpected", "failed", error.what());
        tell(error.what());
    }
    Finish(*log, code);
    return Code(code);
}

}  // namespace

bool PackageMayReadAnswers(const std::wstring& file, const std::wstring& owner, const std::wstring& package) {
    if (TrustedOwner(owner)) return true;
    const std::wstring share = ShareOf(file), packageShare = ShareOf(package);
    return !share.empty() && SamePath(share, packageShare);
}

int RunFromCommandLine(const std::vector<std::wstring>& arguments, const Prompts& prompts) {
    std::vector<std::string> narrow;
    for (const std::wstring& argument : arguments) narrow.push_back(Narrow(argument));
    try {
        return Run(narrow, prompts);
    } catch (const std::exception& error) {
        try {
            RunLog log(DefaultLogPath(RunningAsLocalSystem()));
            log.Add("unexpected", "failed", error.what());
        } catch (const std::exception&) {
            // No log can be written: the exit code alone tells the deployment tool.
        }
        return Code(ExitCode::Unexpected);
    }
}

}  // namespace vel::unattended
