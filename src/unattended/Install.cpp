#include "unattended/Install.h"


#include "install/InstallFolder.h"
#include "install/InstalledPrograms.h"
#include "install/ServiceCheck.h"
#include "install/Shortcut.h"
#include "settings/Settings.h"
#include "system/Account.h"
#include "system/Error.h"
#include "system/Files.h"
#include "system/Launch.h"
#include "system/Text.h"
#include "web/Download.h"
#include "web/Hosts.h"
#include "web/Login.h"

namespace vel::unattended {
namespace {

// The answers made whole: each missing one as the page would have shown it.
struct Complete {
    std::wstring clientCode, password, installFolder, frontDeskFolder;
    bool withDriver = true;
    std::wstring proxyAddress, proxyPort, proxyLogin, proxyPassword;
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
    all.clientCode = answers.clientCode ? Widen(*answers.clientCode) : stored.InitialClientCode();
    all.password = answers.password ? Widen(*answers.password) : stored.InitialPassword();
    all.installFolder = answers.installFolder ? Widen(*answers.installFolder) : stored.Read(L"service_path");
    if (all.installFolder.empty()) all.installFolder = kDefaultInstallFolder;
    if (!all.installFolder.ends_with(L'\\')) all.installFolder += L'\\';
    all.frontDeskFolder = answers.frontDeskFolder ? Widen(*answers.frontDeskFolder) : stored.Read(L"path");
    if (all.frontDeskFolder.empty()) all.frontDeskFolder = stored.LegacySettingsKey.ReadString(L"path");
    all.withDriver = answers.withDriver.value_or(true);
    all.proxyAddress = Given(answers.proxyAddress);
    all.proxyPort = Given(answers.proxyPort);
    all.proxyLogin = Given(answers.proxyLogin);
    all.proxyPassword = Given(answers.proxyPassword);
    all.removeServices = answers.removeServices.value_or(false);

    if (all.clientCode.empty()) throw Stop{"answers", ExitCode::BadSwitches, "Ключ /code: код клиента не указан и не сохранён"};
    if (all.password.empty()) throw Stop{"answers", ExitCode::BadSwitches, "Ключ /password: пароль не указан и не сохранён"};
    if (all.frontDeskFolder.empty()) {
        throw Stop{"answers", ExitCode::BadSwitches, "Ключ /frontdesk: каталог с программой регистратуры не указан и не сохранён"};
    }
    if (!FolderExists(all.frontDeskFolder)) {
        throw Stop{"answers", ExitCode::BadSwitches, "Ключ /frontdesk: " + Narrow(NoFrontDeskFolderMessage(all.frontDeskFolder))};
    }
    if (const InstallFolderFault fault = CheckInstallFolder(all.installFolder); fault != InstallFolderFault::None) {
        throw Stop{"answers", ExitCode::BadSwitches,
                   "Ключ /installdir: " + Narrow(InstallFolderMessage(fault, all.installFolder)) +
                       (fault == InstallFolderFault::Missing ? " - нет ни его, ни каталога над ним" : "")};
    }
    return all;
}

std::string Describe(const Complete& all) {
    std::string text = "код клиента " + Narrow(all.clientCode) + ", каталог установки " + Narrow(all.installFolder) +
                       ", каталог регистратуры " + Narrow(all.frontDeskFolder) + ", драйвер " +
                       (all.withDriver ? "да" : "нет") + ", прокси ";
    text += all.proxyAddress.empty() ? "нет" : Narrow(all.proxyAddress) + (all.proxyPort.empty() ? "" : ":" + Narrow(all.proxyPort));
    if (!all.proxyLogin.empty()) text += ", логин прокси " + Narrow(all.proxyLogin);
    return text;
}

// The registry write test, as at the wizard's start.
void CheckRegistryAccess(Settings& settings, RunLog& log) {
    settings.Open(true);
    if (!settings.RegistryWritable()) throw Stop{"registry", ExitCode::NoRegistryAccess, Narrow(kNoRegistryAccessMessage)};
    log.Add("registry", "ok", "запись в HKLM\\Software\\VelServer проверена");
}

struct ServiceKind {
    const char* found;     // the check page's caption
    const wchar_t* name;   // for the service commands
    bool (*find)(Registry&);
};
constexpr ServiceKind kServices[] = {
    {"Найдена старая версия (служба KorService)", kOldServiceName, FindOldService},
    {"Найдена установленная служба (VelService)", kCurrentServiceName, FindCurrentService},
};

// "Начать установку": the older program's settings moved over, then both services looked for;
// one that is found ends the run, unless the answers ask for it to be removed as "Удалить"
// does, and it is gone once removed.
void RunSystemCheck(Settings& settings, bool removeServices, std::chrono::milliseconds timeout, RunLog& log) {
    settings.MigrateLegacySettings();
    log.Add("migrate", "ok", "настройки старой программы перенесены, если были");
    for (const ServiceKind& service : kServices) {
        Registry key(0);
        if (!service.find(key)) {
            log.Add("service-check", "ok", "служба " + Narrow(service.name) + " не найдена");
            continue;
        }
        if (!removeServices) {
            throw Stop{"service-check", ExitCode::ServiceFound,
                       std::string(service.found) + "; чтобы удалить её при установке, добавьте ключ /removeservices"};
        }
        log.Add("service-check", "found", service.found);
        RemoveServiceAndWait(key, service.name, timeout);
        if (!WaitUntilServiceGone(service.find, timeout)) {
            throw Stop{"service-remove", ExitCode::ServiceFound,
                       std::string(service.found) + ", и удалить её не удалось"};
        }
        log.Add("service-remove", "ok", "удалена служба " + Narrow(service.name));
    }
}

// "Проверить подключение": the proxy answers into the client, the client code and password
// stored, the login asked for; only an accepted login stores the proxy answers.
void CheckLogin(web::Client& client, Settings& settings, const Complete& all, RunLog& log) {
    try {
        web::ApplyProxyFields(client.proxy, {Narrow(all.proxyAddress), Narrow(all.proxyLogin), Narrow(all.proxyPassword),
                                             Narrow(all.proxyPort)});
    } catch (const Error& error) {
        throw Stop{"login", ExitCode::BadSwitches, "Ключ /proxyport: " + error.Message()};
    }
    settings.Write(L"id", all.clientCode);
    settings.Write(L"pass", all.password);
    std::string answer;
    try {
        answer = client.Get(web::BuildLoginUrl(web::kWebHost, Narrow(all.clientCode), Narrow(all.password)));
    } catch (const Error& error) {
        throw Stop{"login", ExitCode::NoConnection, error.Message()};
    }
    const web::LoginVerdict verdict = web::JudgeLoginAnswer(answer);
    if (verdict == web::LoginVerdict::NoAnswer) throw Stop{"login", ExitCode::NoConnection, web::LoginMessage(verdict)};
    if (verdict == web::LoginVerdict::Rejected) throw Stop{"login", ExitCode::LoginRefused, web::LoginMessage(verdict)};
    settings.Write(L"proxy", all.proxyAddress);
    settings.Write(L"proxylogin", all.proxyLogin);
    settings.Write(L"proxypass", all.proxyPassword);
    settings.Write(L"proxyport", all.proxyPort);
    log.Add("login", "ok", web::LoginMessage(verdict));
}

// "Установить", its first steps: the install folder made, the front-desk folder found, both stored.
void PrepareFolders(Settings& settings, const Complete& all, RunLog& log) {
    try {
        PrepareInstallFolder(all.installFolder);
    } catch (const Error& error) {
        throw Stop{"folders", ExitCode::BadSwitches, "Ключ /installdir: " + error.Message()};
    }
    if (!FolderExists(all.frontDeskFolder)) {
        throw Stop{"folders", ExitCode::BadSwitches, "Ключ /frontdesk: " + Narrow(NoFrontDeskFolderMessage(all.frontDeskFolder))};
    }
    settings.Write(L"service_path", all.installFolder);
    settings.Write(L"path", all.frontDeskFolder);
    log.Add("folders", "ok", "каталоги сохранены в настройках");
}

// The packages in order, each saved whole or the run ends with its message and the cause.
void DownloadPackages(web::Client& client, const Complete& all, RunLog& log) {
    const std::uint32_t cacheBuster = web::DrawCacheBuster();
    for (const web::Package* package : web::PackagesOfRun(all.withDriver)) {
        const std::wstring target = all.installFolder + package->fileName;
        bool saved = false;
        try {
            saved = web::DownloadPackage(client, *package, cacheBuster, all.installFolder);
        } catch (const Error& error) {
            throw Stop{"download", ExitCode::PackageFailed, Narrow(package->failureMessage) + " (" + error.Message() + ")"};
        }
        // A page too short to be a package is not saved, and not an error for the pages. Here
        // the run would go on with whatever file of that name was there before: an older
        // package, or one put there by someone else.
        if (!saved) {
            throw Stop{"download", ExitCode::PackageFailed,
                       Narrow(package->failureMessage) + " (ответ сервера слишком короток для программы)"};
        }
        log.Add("download", "ok", Narrow(target) + ", " + std::to_string(FileSize(target)) + " байт");
    }
}

// The service script's steps in order, each waited for and its exit code logged; the first
// that fails, or does not end in time, ends the run. True when the driver asks for a restart.
bool RunScriptSteps(const InstallRun& run, const Complete& all, RunLog& log) {
    bool restartNeeded = false;
    for (const ServiceStep& step : UnattendedServiceSteps(all.withDriver)) {
        const std::string command = std::string(step.program) + " " + std::string(step.arguments);
        std::optional<unsigned long> exitCode;
        try {
            exitCode = run.runStep(step, all.installFolder);
        } catch (const Error& error) {
            throw Stop{step.name.data(), ExitCode::ScriptFailed, command + ": " + error.Message()};
        }
        if (!exitCode) {
            throw Stop{step.name.data(), ExitCode::ScriptFailed,
                       command + ": не завершилась за " + std::to_string(run.stepTimeout.count() / 1000) + " с"};
        }
        const bool driver = step.name == "driver";
        if (driver && *exitCode == kInstallerRestartNeeded) {
            restartNeeded = true;
        } else if (*exitCode != 0) {
            throw Stop{step.name.data(), ExitCode::ScriptFailed, command + ": код завершения " + std::to_string(*exitCode)};
        }
        log.Add(step.name, "ok", command + ": код завершения " + std::to_string(*exitCode) +
                                     (restartNeeded && driver ? " (нужна перезагрузка)" : ""));
    }
    return restartNeeded;
}

// The desktop shortcut to the client program, as after "Установить".
void MakeShortcut(const Complete& all, bool forAllUsers, RunLog& log) {
    std::wstring link;
    try {
        link = CreateDesktopShortcut(all.installFolder, kClientProgramFile, forAllUsers);
    } catch (const Error& error) {
        throw Stop{"shortcut", ExitCode::ShortcutFailed, error.Message()};
    }
    // The link object does not tell whether it saved itself.
    if (!FileExists(link)) throw Stop{"shortcut", ExitCode::ShortcutFailed, "ярлык не создан: " + Narrow(link)};
    log.Add("shortcut", "ok", Narrow(link));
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

}  // namespace

InstallRun::InstallRun()
    : runStep([this](const ServiceStep& step, const std::wstring& folder) { return RunServiceStep(step, folder, stepTimeout); }),
      shortcutForAllUsers(RunningAsLocalSystem()) {}

std::optional<unsigned long> RunServiceStep(const ServiceStep& step, const std::wstring& installFolder,
                                            std::chrono::milliseconds timeout) {
    const std::wstring program = Widen(step.program);
    const std::wstring path = step.systemProgram ? SystemProgram(program) : installFolder + program;
    return RunHiddenAndWait(path, Widen(step.arguments), installFolder, timeout);
}

ExitCode InstallRun::Run(RunLog& log) {
    log.Hide(Secrets(answers));
    Settings settings;
    try {
        // Nothing is written before the answers are complete and workable.
        settings.Open(false);
        const Complete all = CompleteAnswers(answers, settings);
        log.Hide({Narrow(all.password), Narrow(all.proxyPassword)});
        log.Add("answers", "ok", Describe(all));

        CheckRegistryAccess(settings, log);
        RunSystemCheck(settings, all.removeServices, serviceRemovalTimeout, log);
        CheckLogin(client, settings, all, log);
        PrepareFolders(settings, all, log);
        DownloadPackages(client, all, log);
        const bool restartNeeded = RunScriptSteps(*this, all, log);
        MakeShortcut(all, shortcutForAllUsers, log);
        Record(all, log);
        return restartNeeded ? ExitCode::RestartNeeded : ExitCode::Done;
    } catch (const Stop& stop) {
        log.Add(stop.step, "failed", stop.message);
        return stop.code;
    }
}

}  // namespace vel::unattended
