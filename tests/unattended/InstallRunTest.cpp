// The unattended install in the test process: the real steps against a loopback peer reached
// through the proxy answers, on a sandboxed registry and a desktop of the test's own; only the
// service script's steps are recorded instead of run. What is stored, what is fetched, which
// exit code each kind of failure gives, and what the log says (never a password).

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "install/Packages.h"
#include "support/Folders.h"
#include "support/InstallPlaces.h"
#include "support/LoopbackPeer.h"
#include "support/Places.h"
#include "support/RefusalTexts.h"
#include "support/RegistrySandbox.h"
#include "support/TrustedRoot.h"
#include "system/Digest.h"
#include "system/Error.h"
#include "system/Folders.h"
#include "system/Paths.h"
#include "system/ProtectedFolder.h"
#include "system/WideText.h"
#include "texts/Texts.h"
#include "unattended/Install.h"

namespace vel::unattended {
namespace {

using test::Opening;
using test::ReadAll;
using test::SwitchSays;

using web::test::LoopbackPeer;

// A text as a line of the log holds it: its line breaks and tabs as spaces.
std::string OnOneLine(std::string_view text) {
    std::string line(text);
    std::replace_if(
        line.begin(), line.end(), [](char ch) { return ch == '\r' || ch == '\n' || ch == '\t'; }, ' ');
    return line;
}

const std::string kPassword = "секрет&1";
const std::string kProxyPassword = "прокси 2";

std::string Ok(const std::string& body) {
    return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}
const std::string kNotFound = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// "{1}: exit code {2}" of a step of the service script, as the table words it.
std::string StepEnded(std::string_view command, std::string_view code) {
    return Text(TextId::StepEnded, {command, code});
}

// The driver's step; the test puts the driver's log in for "{driver log}".
const std::string kDriverCommand = "msiexec /qn /i odbc.msi ALLUSERS=\"1\" REBOOT=\"R\" /l*v \"{driver log}\"";

struct Machine {
    test::RegistrySandbox registry{HKEY_LOCAL_MACHINE};
    test::InstallPlaces places{L"velsetup-unattended"};
    const std::wstring &root = places.root, &frontDesk = places.frontDesk, &desktop = places.desktop;
    const std::wstring install = root + L"\\Вел сервер 100%\\";
    const std::wstring logPath = root + L"\\velsetup.log";

    // Every answer given, the proxy being the peer.
    Answers AllAnswers(std::uint16_t port) const {
        Answers answers;
        answers.clientCode = "10001";
        answers.password = kPassword;
        answers.installFolder = Narrow(install);
        answers.frontDeskFolder = Narrow(frontDesk);
        answers.proxyAddress = "127.0.0.1";
        answers.proxyPort = std::to_string(port);
        answers.proxyLogin = "регистратура";
        answers.proxyPassword = kProxyPassword;
        return answers;
    }
    std::string Setting(const wchar_t* name) const { return Narrow(registry.GetString(test::kSettingsKey, name)); }
    std::string Log() const { return ReadAll(logPath); }
};

// A peer that responds to one request per connection, in the order given.
std::unique_ptr<LoopbackPeer> Serve(const std::vector<std::string>& responses) {
    std::vector<LoopbackPeer::Script> scripts;
    for (const std::string& response : responses)
        scripts.push_back(LoopbackPeer::Script().Request().Respond(response).Hangup());
    return std::make_unique<LoopbackPeer>(std::move(scripts));
}

struct Recorded {
    std::vector<std::string> steps;
    std::vector<std::wstring> folders;
};

// The run with its script steps recorded; each step ends with the exit code that `exitOf`
// gives for its name (0 unless told), or does not end at all (nullopt).
// How a run is set up beyond its answers.
struct RunShape {
    bool checkOnly = false;
    std::optional<std::wstring> package;  // the product code of a package installed on the machine
};

ExitCode RunInstall(Machine& machine, const Answers& answers, Recorded& recorded,
                    std::function<std::optional<unsigned long>(std::string_view)> exitOf = {}, bool forAllUsers = false,
                    const RunShape& shape = {}) {
    InstallRun run;
    run.answers = answers;
    run.shortcutForAllUsers = forAllUsers;
    run.checkOnly = shape.checkOnly;
    run.findPackage = [&shape] { return shape.package; };
    run.runStep = [&](const ServiceStep& step, const std::wstring& folder) -> std::optional<unsigned long> {
        recorded.steps.push_back(std::string(step.name) + ": " + std::string(step.program) + " " +
                                 std::string(step.arguments));
        recorded.folders.push_back(folder);
        return exitOf ? exitOf(step.name) : std::optional<unsigned long>(0);
    };
    RunLog log(machine.logPath);
    return run.Run(log);
}

TEST(UnattendedInstall, StoresFetchesAndRunsWhatThePagesWould) {
    Machine machine;
    const std::string client(150000, 'c'), driver(100001, 'd'), service(200000, 's');
    auto peer = Serve({Ok("1"), Ok(client), Ok(driver), Ok(service)});
    Recorded recorded;
    ASSERT_EQ(RunInstall(machine, machine.AllAnswers(peer->Port()), recorded), ExitCode::Done) << machine.Log();

    // The settings, as after the pages.
    EXPECT_EQ(machine.Setting(L"id"), "10001");
    EXPECT_EQ(machine.Setting(L"pass"), kPassword);
    EXPECT_EQ(machine.Setting(L"proxy"), "127.0.0.1");
    EXPECT_EQ(machine.Setting(L"proxyport"), std::to_string(peer->Port()));
    EXPECT_EQ(machine.Setting(L"proxylogin"), "регистратура");
    EXPECT_EQ(machine.Setting(L"proxypass"), kProxyPassword);
    EXPECT_EQ(machine.Setting(L"service_path"), Narrow(machine.install));
    EXPECT_EQ(machine.Setting(L"path"), Narrow(machine.frontDesk));

    // The login and three packages through the proxy, with its credentials.
    const std::vector<std::string> requests = peer->Requests();
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_NE(requests[0].find("mode=login&id=10001&pass=%F1%E5%EA%F0%E5%F2%261 "), std::string::npos) << requests[0];
    EXPECT_NE(requests[0].find("Proxy-Authorization: Basic "), std::string::npos);
    EXPECT_NE(requests[3].find("/upload/vel_service.exe?"), std::string::npos);
    EXPECT_EQ(ReadAll(machine.install + L"vel_client.exe"), client);
    EXPECT_EQ(ReadAll(machine.install + L"odbc.msi"), driver);
    EXPECT_EQ(ReadAll(machine.install + L"vel_service.exe"), service);

    // The script's steps, waited for, from the install folder; no script file, no "pause".
    EXPECT_EQ(recorded.steps, (std::vector<std::string>{
                                  "driver: msiexec /qn /i odbc.msi ALLUSERS=\"1\" REBOOT=\"R\" /l*v \"" +
                                      Narrow(machine.root) + "\\velsetup-driver.log\"",
                                  "service-install: vel_service.exe /install", "service-start: net start VelService"}));
    EXPECT_EQ(recorded.folders, std::vector<std::wstring>(3, machine.install));
    EXPECT_EQ(machine.Setting(L"driver_install"), "0");
    EXPECT_FALSE(Exists(machine.install + L"serv.bat"));

    EXPECT_TRUE(Exists(machine.desktop + L"\\vel_client.exe.lnk"));
    EXPECT_EQ(machine.registry.GetString(test::kInstalledProgramsKey, L"InstallLocation"), machine.install);
    EXPECT_EQ(ReadAll(machine.install + L"velsetup.exe"), ReadAll(test::ProgramPath()));

    // One line per step, four fields each; neither password in any form.
    const std::string log = machine.Log();
    std::istringstream lines(log);
    int count = 0;
    for (std::string line; std::getline(lines, line); ++count) {
        EXPECT_EQ(std::count(line.begin(), line.end(), '\t'), 3) << line;
    }
    EXPECT_GE(count, 10);
    for (const std::string& secret : {kPassword, kProxyPassword, std::string("%F1%E5%EA%F0%E5%F2%261")}) {
        EXPECT_EQ(log.find(secret), std::string::npos) << secret << " in\n" << log;
    }
    EXPECT_NE(log.find("\tservice-start\tok\t" + StepEnded("net start VelService", "0")), std::string::npos) << log;
}

TEST(UnattendedInstall, MissingAnswersAreWhatThePagesWouldShow) {
    Machine machine;
    // The older program's client code and password, and the folders of an earlier run.
    machine.registry.SetString(test::kLegacySettingsKey, L"obj", L"20002");
    machine.registry.SetString(test::kLegacySettingsKey, L"key", L"старый");
    machine.registry.SetString(test::kSettingsKey, L"path", machine.frontDesk);
    machine.registry.SetString(test::kSettingsKey, L"service_path",
                               machine.install.substr(0, machine.install.size() - 1));
    auto peer =
        Serve({Ok("1"), Ok(std::string(100001, 'c')), Ok(std::string(100001, 'd')), Ok(std::string(100001, 's'))});
    Answers answers;
    answers.proxyAddress = "127.0.0.1";
    answers.proxyPort = std::to_string(peer->Port());
    Recorded recorded;
    ASSERT_EQ(RunInstall(machine, answers, recorded), ExitCode::Done) << machine.Log();
    EXPECT_NE(peer->Requests().at(0).find("id=20002&pass=%F1%F2%E0%F0%FB%E9 "), std::string::npos);
    EXPECT_EQ(machine.Setting(L"id"), "20002");
    EXPECT_EQ(machine.Setting(L"service_path"), Narrow(machine.install));
    EXPECT_TRUE(Exists(machine.install + L"vel_service.exe"));
    EXPECT_FALSE(machine.registry.KeyExists(test::kLegacySettingsKey));
    EXPECT_EQ(machine.Log().find("старый"), std::string::npos);
}

// Run as the system account (a deployment tool's start-up script), the shortcut goes where
// every user sees it.
TEST(UnattendedInstall, AsTheSystemTheShortcutGoesToEveryUsersDesktop) {
    Machine machine;
    const std::wstring common = machine.root + L"\\all users desktop";
    CreateDirectoryW(common.c_str(), nullptr);
    machine.registry.SetString(test::kShellFoldersKey, L"Common Desktop", common, 0);
    const std::string package(100001, 'p');
    auto peer = Serve({Ok("1"), Ok(package), Ok(package), Ok(package)});
    Recorded recorded;
    ASSERT_EQ(RunInstall(machine, machine.AllAnswers(peer->Port()), recorded, {}, true), ExitCode::Done)
        << machine.Log();
    EXPECT_TRUE(Exists(common + L"\\vel_client.exe.lnk"));
    EXPECT_FALSE(Exists(machine.desktop + L"\\vel_client.exe.lnk"));
}

// Each kind of failure: its exit code, its log line, and what it leaves.
TEST(UnattendedInstall, EachFailureHasItsExitCodeAndLogLine) {
    const std::string package(100001, 'p');
    const struct Case {
        const char* name;
        std::function<void(Machine&, Answers&)> prepare;
        std::vector<std::string> responses;  // of the peer, in order
        std::function<std::optional<unsigned long>(std::string_view)> exitOf;
        ExitCode expected;
        std::string logLine;            // a part of the failed step's line
        bool settingsWritten;           // anything under the settings key
        bool installed;                 // shortcut and entry made
        std::string driverRecord = {};  // the driver's outcome in the settings, when it ran
        // clang-format off
    } cases[] = {
        {"no client code anywhere", [](Machine&, Answers& a) { a.clientCode.reset(); }, {}, {},
         ExitCode::BadSwitches, "\tanswers\tfailed\t" + SwitchSays("code", TextId::AnswerCodeMissing), false, false},
        {"front-desk folder missing", [](Machine& m, Answers& a) { a.frontDeskFolder = Narrow(m.root) + "\\нет"; }, {}, {},
         ExitCode::BadSwitches, "\tanswers\tfailed\t" + SwitchSays("frontdesk", Opening(TextId::FrontDeskFolderNotFound)), false, false},
        {"install folder's drive missing", [](Machine&, Answers& a) { a.installFolder = "Q:\\vel\\"; }, {}, {},
         ExitCode::BadSwitches, "\tanswers\tfailed\t" + SwitchSays("installdir", Opening(TextId::InstallFolderNotFound)), false, false},
        {"settings key read-only", [](Machine& m, Answers&) { m.registry.MakeReadOnly(test::kSettingsKey); }, {}, {},
         ExitCode::NoRegistryAccess, "\tregistry\tfailed\t" + OnOneLine(Text(TextId::NoRegistryAccessBox)), false, false},
        {"current service registered",
         [](Machine& m, Answers&) { m.registry.SetString(test::kServiceKey, L"DisplayName", L"VelService", 0); }, {}, {},
         ExitCode::ServiceFound, "\tservice-check\tfailed\t" + Text(TextId::ServiceFoundWantsSwitch, {Text(TextId::CurrentServiceFound)}),
         false, false},
        {"old service registered",
         [](Machine& m, Answers&) { m.registry.SetString(test::kLegacyServiceKey, L"DisplayName", L"KorService", 0); }, {}, {},
         ExitCode::ServiceFound, "\tservice-check\tfailed\t" + std::string(Text(TextId::OldServiceFound)), false, false},
        {"login refused", {}, {Ok("0")}, {}, ExitCode::LoginRefused,
         "\tlogin\tfailed\t" + std::string(Text(TextId::LoginRefused)), false, false},
        {"login responded empty", {}, {Ok("")}, {}, ExitCode::NoConnection,
         "\tlogin\tfailed\t" + std::string(Text(TextId::LoginNoResponse)), false, false},
        {"proxy refuses", {}, {"HTTP/1.1 407 Proxy Authentication Required\r\nContent-Length: 0\r\n\r\n"}, {},
         ExitCode::NoConnection, "\tlogin\tfailed\tHTTP/1.1 407 Proxy Authentication Required", false, false},
        {"driver package missing", {}, {Ok("1"), Ok(package), kNotFound}, {}, ExitCode::PackageFailed,
         "\tdownload\tfailed\t" + std::string(Text(TextId::DownloadDriverFailed)) + " (", false, false},
        {"a short page instead of the client", {}, {Ok("1"), Ok("<html>portal</html>")}, {}, ExitCode::PackageFailed,
         "\tdownload\tfailed\t" + Text(TextId::DownloadProgramFailed, {"vel_client.exe"}) + " (" + std::string(Opening(TextId::ResponseTooShortForProgram)), false, false},
        {"a short page where an older client program lies",
         [](Machine& m, Answers&) {
             CreateDirectoryW(m.install.c_str(), nullptr);
             std::ofstream((m.install + L"vel_client.exe").c_str(), std::ios::binary) << "an older program, or a planted one";
         },
         {Ok("1"), Ok("<html>portal</html>")}, {}, ExitCode::PackageFailed,
         "\tdownload\tfailed\t" + Text(TextId::DownloadProgramFailed, {"vel_client.exe"}) + " (" + std::string(Opening(TextId::ResponseTooShortForProgram)),
         false, false},
        {"install folder on a share", [](Machine&, Answers& a) { a.installFolder = "\\\\server\\vel\\"; }, {}, {},
         ExitCode::BadSwitches, "\tanswers\tfailed\t" + SwitchSays("installdir", Opening(TextId::InstallFolderNotOnDrive)),
         false, false},
        {"install folder is a link",
         [](Machine& m, Answers& a) {
             CreateDirectoryW((m.root + L"\\elsewhere").c_str(), nullptr);
             test::MakeLink(m.root + L"\\linked", m.root + L"\\elsewhere");
             a.installFolder = Narrow(m.root) + "\\linked\\";
         },
         {}, {}, ExitCode::BadSwitches, "\tanswers\tfailed\t" + SwitchSays("installdir", Opening(TextId::InstallFolderIsLink)), false, false},
        {"driver installer fails", {}, {Ok("1"), Ok(package), Ok(package), Ok(package)},
         [](std::string_view step) { return std::optional<unsigned long>(step == "driver" ? 1603 : 0); },
         ExitCode::ScriptFailed, "\tdriver\tfailed\t" + StepEnded(kDriverCommand, "1603"), true, false, "1603"},
        {"service start fails", {}, {Ok("1"), Ok(package), Ok(package), Ok(package)},
         [](std::string_view step) { return std::optional<unsigned long>(step == "service-start" ? 2 : 0); },
         ExitCode::ScriptFailed, "\tservice-start\tfailed\t" + StepEnded("net start VelService", "2"), true, false},
        {"service program never ends", {}, {Ok("1"), Ok(package), Ok(package), Ok(package)},
         [](std::string_view step) { return step == "service-install" ? std::nullopt : std::optional<unsigned long>(0); },
         ExitCode::ScriptFailed, "\tservice-install\tfailed\t" + Text(TextId::StepTimedOut, {"vel_service.exe /install", std::to_string(InstallRun().stepTimeout.count() / 1000)}), true, false},
        {"driver finds another installation under way", {}, {Ok("1"), Ok(package), Ok(package), Ok(package)},
         [](std::string_view step) { return std::optional<unsigned long>(step == "driver" ? 1618 : 0); },
         ExitCode::AnotherInstallation, "\tdriver\tfailed\t" + StepEnded(kDriverCommand, "1618") + std::string(Text(TextId::DriverInstallerBusyNote)),
         true, false, "1618"},
        {"driver starts a restart", {}, {Ok("1"), Ok(package), Ok(package), Ok(package)},
         [](std::string_view step) { return std::optional<unsigned long>(step == "driver" ? 1641 : 0); },
         ExitCode::RestartStarted, "\tdriver\tok\t" + StepEnded(kDriverCommand, "1641") + std::string(Text(TextId::DriverRestartStartedNote)),
         true, true, "1641"},
        {"driver asks for a restart", {}, {Ok("1"), Ok(package), Ok(package), Ok(package)},
         [](std::string_view step) { return std::optional<unsigned long>(step == "driver" ? 3010 : 0); },
         ExitCode::RestartNeeded, "\tdriver\tok\t" + StepEnded(kDriverCommand, "3010") + std::string(Text(TextId::DriverRestartNeededNote)),
         true, true, "3010"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Machine machine;
        auto peer = Serve(c.responses);
        Answers answers = machine.AllAnswers(peer->Port());
        if (c.prepare) c.prepare(machine, answers);
        Recorded recorded;
        EXPECT_EQ(RunInstall(machine, answers, recorded, c.exitOf), c.expected);
        const std::string log = machine.Log();
        std::string logLine = c.logLine;
        if (const std::size_t at = logLine.find("{driver log}"); at != std::string::npos) {
            logLine.replace(at, 12, Narrow(machine.root) + "\\velsetup-driver.log");
        }
        EXPECT_NE(log.find(logLine), std::string::npos) << log;
        EXPECT_EQ(log.find(kPassword), std::string::npos) << log;
        if (!c.driverRecord.empty()) EXPECT_EQ(machine.Setting(L"driver_install"), c.driverRecord);
        if (c.settingsWritten) {
            EXPECT_TRUE(machine.registry.ValueExists(test::kSettingsKey, L"id"));
        } else if (c.expected == ExitCode::NoRegistryAccess) {
            EXPECT_FALSE(machine.registry.ValueExists(test::kSettingsKey, L"test"));
        } else if (c.logLine.find("\tanswers\t") != std::string::npos) {
            EXPECT_FALSE(machine.registry.KeyExists(test::kSettingsKey)) << "written before the answers were known";
        } else {
            EXPECT_FALSE(machine.registry.ValueExists(test::kSettingsKey, L"id"))
                << "stored before the installation was certain";
        }
        EXPECT_EQ(Exists(machine.desktop + L"\\vel_client.exe.lnk"), c.installed);
        EXPECT_EQ(machine.registry.KeyExists(test::kInstalledProgramsKey), c.installed);
        if (c.expected != ExitCode::Done && c.expected != ExitCode::RestartNeeded) {
            EXPECT_TRUE(recorded.steps.empty() || c.expected == ExitCode::ScriptFailed ||
                        c.expected == ExitCode::AnotherInstallation || c.installed)
                << "a step ran after the failure";
        }
        EXPECT_FALSE(Exists(machine.root + L"\\elsewhere\\vel_client.exe")) << "written through a link";
        test::RemoveLink(machine.root + L"\\linked");
    }
}

// Under the Windows Installer package the run does not install the driver inside the package's
// installation: once everything else is done (the shortcut made, the entry left to the package)
// it starts the process that installs the driver later, and says so; the package's run succeeds
// without the driver's code. A process that cannot be started fails the run. Where the package's
// actions run in a job object that lets no process out and ends its processes with it, none is
// started (it would be ended halfway): the driver stays pending, and the next run installs it.
TEST(UnattendedInstall, UnderThePackageTheDriverIsHandedOverLast) {
    const std::string package(100001, 'p');
    const struct {
        const char* name;
        JobStanding job;
        bool starts;
        bool handedOver;
        std::optional<TextId> jobLine;
    } cases[] = {
        {"the process starts", JobStanding::None, true, true, std::nullopt},
        {"the process cannot be started", JobStanding::None, false, true, std::nullopt},
        {"in a job that lets it out", JobStanding::BreakawayAllowed, true, true, std::nullopt},
        {"in a job that keeps it alive", JobStanding::KeptButSurvives, true, true, TextId::LogDriverInPackagesJob},
        {"in a job that ends it with the package", JobStanding::KeptAndEnded, true, false,
         TextId::LogDriverLeftForNextRun},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Machine machine;
        auto peer = Serve({Ok("1"), Ok(package), Ok(package), Ok(package)});
        InstallRun run;
        run.answers = machine.AllAnswers(peer->Port());
        run.shortcutForAllUsers = false;
        run.byPackage = true;
        run.jobStanding = [&] { return c.job; };
        std::vector<std::string> order;
        run.runStep = [&](const ServiceStep& step, const std::wstring&) {
            order.push_back(std::string(step.name));
            return std::optional<unsigned long>(0);
        };
        run.startDriverLater = [&](const std::wstring& folder, const std::wstring& logPath) -> unsigned long {
            order.push_back("handed over");
            EXPECT_EQ(folder, machine.install);
            EXPECT_EQ(logPath, machine.logPath);
            EXPECT_TRUE(Exists(machine.desktop + L"\\vel_client.exe.lnk")) << "handed over before the rest was done";
            if (!c.starts) throw Error("Отказано в доступе");
            return 4242;
        };
        RunLog log(machine.logPath);
        EXPECT_EQ(run.Run(log), c.starts ? ExitCode::Done : ExitCode::ScriptFailed);
        std::vector<std::string> expected{"service-install", "service-start"};
        if (c.handedOver) expected.push_back("handed over");
        EXPECT_EQ(order, expected);
        EXPECT_EQ(ReadAll(machine.install + L"odbc.msi"), package) << "the driver package was not fetched for later";
        const std::string text = machine.Log();
        if (c.jobLine) {
            EXPECT_NE(text.find(Text(*c.jobLine, {"driver_install"})), std::string::npos) << text;
        }
        if (!c.handedOver) {
            EXPECT_EQ(machine.Setting(L"driver_install"), "pending");
            // The next run, with nothing said of the driver, takes it up.
            auto again = Serve({Ok("1"), Ok(package), Ok(package), Ok(package)});
            InstallRun next;
            next.answers = machine.AllAnswers(again->Port());
            next.answers.withDriver.reset();
            next.shortcutForAllUsers = false;
            order.clear();
            next.runStep = run.runStep;
            RunLog nextLog(machine.logPath);
            EXPECT_EQ(next.Run(nextLog), ExitCode::Done) << machine.Log();
            EXPECT_NE(machine.Log().find("\tdriver\tok\t" + Text(TextId::LogPendingDriverRetried, {"driver_install"})),
                      std::string::npos)
                << machine.Log();
            EXPECT_EQ(order, (std::vector<std::string>{"driver", "service-install", "service-start"}));
            EXPECT_EQ(machine.Setting(L"driver_install"), "0");
        } else if (c.starts) {
            // The process, and where the driver's exit code will be: the setting and this log.
            const std::string later =
                Text(TextId::LogDriverHandedOver, {"4242", "driver_install", Narrow(machine.logPath)});
            EXPECT_NE(text.find("\tdriver\tlater\t" + later), std::string::npos) << text;
        } else {
            EXPECT_NE(text.find("\tdriver\tfailed\t" + Text(TextId::DriverNotStarted, {"Отказано в доступе"})),
                      std::string::npos)
                << text;
        }
    }
}

// An earlier installation of this program, as the machine keeps it: the service registered with
// its program in the install folder, the files, the entry, the stored answers; and the older
// program's service beside it.
void InstallEarlier(Machine& machine) {
    CreateDirectoryW(machine.install.c_str(), nullptr);
    for (const wchar_t* name : {L"vel_client.exe", L"odbc.msi", L"vel_service.exe"}) {
        std::ofstream((machine.install + name).c_str(), std::ios::binary) << "earlier " << Narrow(name);
    }
    machine.registry.SetString(test::kServiceKey, L"DisplayName", L"VelService", 0);
    machine.registry.SetString(test::kServiceKey, L"ImagePath", machine.install + L"vel_service.exe", 0);
    machine.registry.SetString(test::kLegacyServiceKey, L"DisplayName", L"KorService", 0);
    machine.registry.SetString(test::kSettingsKey, L"id", L"10001");
    machine.registry.SetString(test::kSettingsKey, L"pass", L"прежний");
    machine.registry.SetString(test::kSettingsKey, L"service_path", machine.install);
    machine.registry.SetString(test::kInstalledProgramsKey, L"DisplayName", L"Vel Setup", 0);
}

// What of the machine a run may change.
std::vector<std::string> Snapshot(const Machine& machine) {
    std::vector<std::string> state;
    for (const wchar_t* name : {L"vel_client.exe", L"odbc.msi", L"vel_service.exe"})
        state.push_back(ReadAll(machine.install + name));
    state.push_back(Narrow(machine.registry.GetString(test::kServiceKey, L"ImagePath")));
    state.push_back(machine.registry.KeyExists(test::kLegacyServiceKey) ? "older service" : "no older service");
    state.push_back(machine.registry.KeyExists(test::kInstalledProgramsKey) ? "entry" : "no entry");
    for (const wchar_t* name : {L"id", L"pass", L"proxy", L"proxyport", L"service_path", L"path"}) {
        state.push_back(Narrow(name) + "=" + machine.Setting(name));
    }
    std::vector<std::wstring> names;
    for (const std::wstring& name : NamesIn(machine.install)) state.push_back(Narrow(name));
    return state;
}

// Until every package is here, whole, nothing is removed, replaced or protected: a refused
// password, a package that cannot be fetched or an old file held by a program leave the machine
// as it was, the services found and the folder's permissions included, even with /removeservices.
TEST(UnattendedInstall, NothingChangesBeforeTheNewInstallationIsCertain) {
    const std::string package(100001, 'p');
    const struct {
        const char* name;
        std::vector<std::string> responses;
        bool holdTheClient;
        ExitCode expected;
    } cases[] = {
        {"password refused", {Ok("0")}, false, ExitCode::LoginRefused},
        {"a package refused", {Ok("1"), Ok(package), kNotFound}, false, ExitCode::PackageFailed},
        {"the client program's file held",
         {Ok("1"), Ok(package), Ok(package), Ok(package)},
         true,
         ExitCode::PackageFailed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Machine machine;
        InstallEarlier(machine);
        const std::vector<std::string> before = Snapshot(machine);
        struct Closer {
            void operator()(HANDLE handle) const { CloseHandle(handle); }
        };
        std::unique_ptr<void, Closer> held;
        if (c.holdTheClient) {
            held.reset(CreateFileW((machine.install + L"vel_client.exe").c_str(), GENERIC_READ, 0, nullptr,
                                   OPEN_EXISTING, 0, nullptr));
            ASSERT_NE(held.get(), INVALID_HANDLE_VALUE);
        }
        auto peer = Serve(c.responses);
        Answers answers = machine.AllAnswers(peer->Port());
        answers.removeServices = true;
        Recorded recorded;
        int applied = 0;
        WitnessSecurity([&](const std::wstring&, const SecurityFacts&) { ++applied; });
        EXPECT_EQ(RunInstall(machine, answers, recorded), c.expected) << machine.Log();
        WitnessSecurity(nullptr);
        held.reset();
        if (c.holdTheClient) {
            // The file named as an administrator types it: one backslash after the folder.
            EXPECT_NE(
                machine.Log().find("\tdownload\tfailed\tфайл " + Narrow(machine.install) + "vel_client.exe занят"),
                std::string::npos)
                << machine.Log();
        }
        EXPECT_EQ(Snapshot(machine), before);
        EXPECT_EQ(applied, 0) << "the folder's protections changed before the installation was certain";
        EXPECT_TRUE(recorded.steps.empty());
        EXPECT_EQ(machine.Log().find("service-remove"), std::string::npos) << machine.Log();
    }
}

// Packages proved by their signer, on files signed at test time (tests/install/make-signed-files)
// by a throwaway authority that only the sandboxed machine store trusts: signed by the named
// certificate, the run installs them and keeps the answer; unsigned, signed by another
// certificate or changed after signing, the first such package ends the run as a failed
// download, its own message and what was found in the log, nothing of the earlier installation
// replaced.
TEST(UnattendedInstall, EveryPackageMustCarryTheNamedSignature) {
    const std::wstring files = Widen(SIGNED_FILES_DIR) + L"\\";
    const auto file = [&](const std::string& name) { return ReadAll(files + Widen(name)); };
    const auto thumbprint = [&](const std::string& name) { return file(name).substr(0, file(name).find('\n')); };
    const std::string signer = thumbprint("signer.sha256");
    const auto failed = [](const Package& package, const std::string& cause) {
        return "\tdownload\tfailed\t" + Text(TextId::WithReason, {FailureMessage(package), cause});
    };
    // Without the driver: Wine's check finds no signature in a signed Windows Installer package
    // (docs/developing.md, "What Wine does not show").
    const struct {
        const char* name;
        std::string client, service;
        ExitCode expected;
        std::string logged;
    } cases[] = {
        {"both signed by the signer", "signed-vel_client.exe", "signed-vel_service.exe", ExitCode::Done,
         "\tdownload\tok\t" + Text(TextId::LogPackageSignerProved, {"vel_service.exe", signer})},
        {"the client unsigned", "unsigned-vel_client.exe", "signed-vel_service.exe", ExitCode::PackageFailed,
         failed(kClientProgram, std::string(Text(TextId::PackageUnsigned)))},
        {"the service by another signer", "signed-vel_client.exe", "other-vel_service.exe", ExitCode::PackageFailed,
         failed(kServiceProgram, Text(TextId::PackageOtherSigner, {thumbprint("other.sha256")}))},
        {"the client changed after signing", "changed-vel_client.exe", "signed-vel_service.exe",
         ExitCode::PackageFailed, failed(kClientProgram, Text(TextId::PackageSignatureBroken, {"0x80096010"}))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Machine machine;
        machine.registry.CopyFromSystem(L"Software\\Microsoft\\Cryptography");
        const test::TrustedRoot root(files + L"ca.der");
        ASSERT_TRUE(root.Trusted());
        // An earlier installation, whose services stand for the real ones, where it must stay.
        if (c.expected != ExitCode::Done) InstallEarlier(machine);
        const std::vector<std::string> before = Snapshot(machine);
        auto peer = Serve({Ok("1"), Ok(file(c.client)), Ok(file(c.service))});
        Answers answers = machine.AllAnswers(peer->Port());
        answers.removeServices = true;
        answers.withDriver = false;
        answers.signer = signer;
        Recorded recorded;
        EXPECT_EQ(RunInstall(machine, answers, recorded), c.expected) << machine.Log();
        EXPECT_NE(machine.Log().find(c.logged), std::string::npos) << machine.Log();
        if (c.expected == ExitCode::Done) {
            EXPECT_TRUE(ReadAll(machine.install + L"vel_client.exe") == file(c.client));
            EXPECT_TRUE(ReadAll(machine.install + L"vel_service.exe") == file(c.service));
            EXPECT_EQ(machine.Setting(L"signer"), signer);
        } else {
            EXPECT_EQ(Snapshot(machine), before);
            EXPECT_TRUE(recorded.steps.empty());
        }
    }
}

// A peer that sends a package slowly, yet above the least rate, for longer than the run may take:
// the run ends at its deadline with its own exit code and log line, and nothing of the earlier
// installation replaced, no temporary file left.
TEST(UnattendedInstall, ADeadlineEndsASlowRunWithNothingReplaced) {
    Machine machine;
    InstallEarlier(machine);
    const std::vector<std::string> before = Snapshot(machine);
    const std::string head = "HTTP/1.1 200 OK\r\nContent-Length: 200000\r\nConnection: close\r\n\r\n";
    std::vector<LoopbackPeer::Script> scripts;
    scripts.push_back(LoopbackPeer::Script().Request().Respond(Ok("1")).Hangup());
    scripts.push_back(
        LoopbackPeer::Script().Request().Respond(head).Trickle(std::string(40000, 'p'), 4096, 400).Stall());
    LoopbackPeer peer(std::move(scripts));
    Answers answers = machine.AllAnswers(peer.Port());
    answers.removeServices = true;

    InstallRun run;
    run.answers = answers;
    run.shortcutForAllUsers = false;
    run.deadline = std::chrono::seconds(2);
    bool stepRun = false;
    run.runStep = [&](const ServiceStep&, const std::wstring&) -> std::optional<unsigned long> {
        stepRun = true;
        return 0;
    };
    const auto started = std::chrono::steady_clock::now();
    {
        RunLog log(machine.logPath);
        EXPECT_EQ(run.Run(log), ExitCode::DeadlinePassed);
    }
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(30)) << "the slow peer held the run";
    const std::string passed = Text(TextId::DeadlinePassed, {Text(TextId::DurationSeconds, {"2"})});
    EXPECT_NE(machine.Log().find("\tdeadline\tfailed\t" + passed), std::string::npos) << machine.Log();
    EXPECT_EQ(Snapshot(machine), before);
    EXPECT_FALSE(stepRun);
}

// A start-up script runs the same install at every boot: each run finds this program's own
// service and updates it in place, without /removeservices, and leaves the folder's permissions
// alone once they are ours.
TEST(UnattendedInstall, ARunAgainUpdatesItsOwnInstallationInPlace) {
    Machine machine;
    for (int run = 1; run <= 3; ++run) {
        SCOPED_TRACE(run);
        const std::string package(100001, static_cast<char>('0' + run));
        auto peer = Serve({Ok("1"), Ok(package), Ok(package), Ok(package)});
        // The third run finds the folder with the protections the first gave it (which Wine does
        // not keep): no permission is changed.
        std::vector<std::wstring> applied;
        WitnessSecurity([&](const std::wstring& path, const SecurityFacts&) { applied.push_back(path); });
        if (run == 3) {
            ReadSecurityThrough([&](const std::wstring& path) -> std::optional<SecurityFacts> {
                if (!SamePath(path + L"\\", machine.install)) return std::nullopt;
                return ProtectedFolderFacts();
            });
        }
        Recorded recorded;
        const ExitCode code =
            RunInstall(machine, machine.AllAnswers(peer->Port()), recorded,
                       [&](std::string_view step) -> std::optional<unsigned long> {
                           if (step == "service-install") {
                               // As the service program registers itself.
                               machine.registry.SetString(test::kServiceKey, L"DisplayName", L"VelService", 0);
                               machine.registry.SetString(test::kServiceKey, L"ImagePath",
                                                          machine.install + L"vel_service.exe", 0);
                           }
                           return 0;
                       });
        ReadSecurityThrough(nullptr);
        WitnessSecurity(nullptr);
        EXPECT_EQ(code, ExitCode::Done) << machine.Log();
        EXPECT_EQ(recorded.steps.size(), 3u);
        EXPECT_EQ(ReadAll(machine.install + L"vel_service.exe"), package);
        if (run == 3) {
            EXPECT_TRUE(applied.empty()) << "a descriptor was applied to " << Narrow(applied.front());
            EXPECT_NE(machine.Log().find(Text(TextId::LogInstallFolderAlreadyProtected)), std::string::npos)
                << machine.Log();
        } else {
            ASSERT_FALSE(applied.empty());
            EXPECT_TRUE(SamePath(applied.front() + L"\\", machine.install)) << Narrow(applied.front());
        }
        if (run > 1) {
            const std::string updated = Text(TextId::LogOwnServiceFound, {Text(TextId::CurrentServiceFound)});
            EXPECT_NE(machine.Log().find(updated), std::string::npos) << machine.Log();
        }
    }
    // A service of the same name whose program lies elsewhere is not this installation's.
    machine.registry.SetString(test::kServiceKey, L"ImagePath", machine.root + L"\\elsewhere\\vel_service.exe", 0);
    auto peer = Serve({Ok("1")});
    Recorded recorded;
    EXPECT_EQ(RunInstall(machine, machine.AllAnswers(peer->Port()), recorded), ExitCode::ServiceFound);
}

// A package named by an ETag, in a response of its own.
std::string Tagged(const std::string& body, const std::string& tag) {
    return "HTTP/1.1 200 OK\r\nETag: " + tag + "\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
}
const std::string kNotModified = "HTTP/1.1 304 Not Modified\r\nConnection: close\r\n\r\n";

std::string DigestOf(const std::string& bytes) {
    Sha256 digest;
    digest.Add({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
    return digest.Finish();
}

// Each run after the first asks for a package only if it changed: a 304 keeps the file in place
// once it is the one placed last; a file changed on disk since then comes whole, asked for without
// condition; each record names the file that was placed. (Here no service runs, so each run still
// runs the script's steps: the run that leaves the service alone is an end-to-end case.)
TEST(UnattendedInstall, ARefreshFetchesOnlyWhatChanged) {
    Machine machine;
    const std::string client(150000, 'c'), driver(100001, 'd'), service(200000, 's'), newService(200000, 'S');
    const auto record = [&](const wchar_t* file, const wchar_t* value) {
        return Narrow(machine.registry.GetString(test::kSettingsKey + L"\\packages\\" + file, value));
    };
    const auto condition = [](const std::string& request) {
        const std::size_t at = request.find("If-None-Match: ");
        return at == std::string::npos ? std::string() : request.substr(at + 15, request.find('\r', at) - at - 15);
    };
    {
        auto peer = Serve({Ok("1"), Tagged(client, "\"c1\""), Tagged(driver, "\"d1\""), Tagged(service, "\"s1\"")});
        Recorded recorded;
        ASSERT_EQ(RunInstall(machine, machine.AllAnswers(peer->Port()), recorded), ExitCode::Done) << machine.Log();
        for (const std::string& request : peer->Requests()) EXPECT_EQ(condition(request), "") << request;
    }
    EXPECT_EQ(record(L"vel_service.exe", L"etag"), "\"s1\"");
    EXPECT_EQ(record(L"vel_service.exe", L"sha256"), DigestOf(service));

    // The driver's file changed on disk: its record no longer names it, as a run cut off after
    // placing a file would leave it, had the old record not gone first.
    std::ofstream((machine.install + L"odbc.msi").c_str(), std::ios::binary) << "some other file";
    {
        auto peer = Serve({Ok("1"), kNotModified, Tagged(driver, "\"d1\""), kNotModified});
        Recorded recorded;
        ASSERT_EQ(RunInstall(machine, machine.AllAnswers(peer->Port()), recorded), ExitCode::Done) << machine.Log();
        const std::vector<std::string> requests = peer->Requests();
        ASSERT_EQ(requests.size(), 4u);
        EXPECT_EQ(condition(requests[1]), "\"c1\"");
        EXPECT_EQ(condition(requests[2]), "") << "asked only if changed for a file that is not the one placed";
        EXPECT_EQ(condition(requests[3]), "\"s1\"");
        EXPECT_EQ(recorded.steps.size(), 3u);
    }
    EXPECT_EQ(ReadAll(machine.install + L"vel_client.exe"), client);
    EXPECT_EQ(ReadAll(machine.install + L"odbc.msi"), driver);
    EXPECT_EQ(ReadAll(machine.install + L"vel_service.exe"), service);
    const std::string log = machine.Log();
    for (const char* file : {"vel_client.exe", "vel_service.exe"}) {
        EXPECT_NE(log.find("\tdownload\tunchanged\t" + Text(TextId::LogPackageUnchanged, {file})), std::string::npos)
            << log;
    }
    EXPECT_NE(log.find(Text(TextId::LogPackageDifferentOnDisk, {"odbc.msi"})), std::string::npos) << log;

    // The service program changed on the file host: it alone comes, and its record names it.
    {
        auto peer = Serve({Ok("1"), kNotModified, kNotModified, Tagged(newService, "\"s2\"")});
        Recorded recorded;
        ASSERT_EQ(RunInstall(machine, machine.AllAnswers(peer->Port()), recorded), ExitCode::Done) << machine.Log();
    }
    EXPECT_EQ(ReadAll(machine.install + L"vel_service.exe"), newService);
    EXPECT_EQ(record(L"vel_service.exe", L"etag"), "\"s2\"");
    EXPECT_EQ(record(L"vel_service.exe", L"sha256"), DigestOf(newService));
    EXPECT_EQ(record(L"vel_client.exe", L"sha256"), DigestOf(client));
}

// An unattended run makes every missing level of its install folder, each protected, and takes
// the levels it made away again when it gives up before the installation is certain.
TEST(UnattendedInstall, EveryMissingLevelIsMadeAndTakenAwayWhenTheRunGivesUp) {
    Machine machine;
    const std::string package(100001, 'p');
    const std::wstring top = machine.root + L"\\три", folder = top + L"\\уровня\\каталога\\";
    std::vector<std::wstring> protectedLevels;
    WitnessSecurity([&](const std::wstring& path, const SecurityFacts& facts) {
        if (facts.isProtected) protectedLevels.push_back(path);
    });
    {
        auto peer = Serve({Ok("1"), Ok(package), kNotFound});
        Answers answers = machine.AllAnswers(peer->Port());
        answers.installFolder = Narrow(folder);
        Recorded recorded;
        EXPECT_EQ(RunInstall(machine, answers, recorded), ExitCode::PackageFailed) << machine.Log();
        EXPECT_FALSE(Exists(top)) << "the levels made by the run stayed";
    }
    protectedLevels.clear();
    auto peer = Serve({Ok("1"), Ok(package), Ok(package), Ok(package)});
    Answers answers = machine.AllAnswers(peer->Port());
    answers.installFolder = Narrow(folder);
    Recorded recorded;
    EXPECT_EQ(RunInstall(machine, answers, recorded), ExitCode::Done) << machine.Log();
    WitnessSecurity(nullptr);
    EXPECT_TRUE(Exists(folder + L"vel_service.exe"));
    EXPECT_EQ(protectedLevels, (std::vector<std::wstring>{top, top + L"\\уровня", top + L"\\уровня\\каталога"}));
}

// A re-run with no answers at all (a boot-time refresh, an upgrade without them) is the
// installation as it was made: through the stored proxy with its login, without the driver when
// it was installed without it.
TEST(UnattendedInstall, ARunWithoutAnswersKeepsTheInstallationAsMade) {
    Machine machine;
    const std::string package(100001, 'p');
    auto peer = Serve({Ok("1"), Ok(package), Ok(package), Ok("1"), Ok(package), Ok(package)});
    Answers all = machine.AllAnswers(peer->Port());
    all.withDriver = false;
    Recorded first, second;
    ASSERT_EQ(RunInstall(machine, all, first), ExitCode::Done) << machine.Log();
    EXPECT_EQ(machine.Setting(L"setup_driver"), "no");
    ASSERT_EQ(RunInstall(machine, Answers{}, second), ExitCode::Done) << machine.Log();

    const std::vector<std::string> requests = peer->Requests();
    ASSERT_EQ(requests.size(), 6u);
    EXPECT_NE(requests[3].find("Proxy-Authorization: Basic "), std::string::npos) << "the stored proxy login was lost";
    EXPECT_EQ(second.steps, first.steps) << "the second run did other steps (the driver?)";
    EXPECT_EQ(machine.Setting(L"proxy"), "127.0.0.1");
    EXPECT_EQ(machine.Setting(L"proxylogin"), "регистратура");
    EXPECT_EQ(machine.Setting(L"proxypass"), kProxyPassword);
    EXPECT_EQ(machine.Setting(L"setup_driver"), "no");
    const std::string stored(Text(TextId::AnswerFromStored));
    EXPECT_NE(machine.Log().find(Text(TextId::AnswerOriginItem, {"proxypassword", stored})), std::string::npos)
        << machine.Log();
    EXPECT_EQ(machine.Log().find(kProxyPassword), std::string::npos);
}

// A check before the installation does every step up to the point where every package is here
// and then ends with the code the installation would have given there, leaving nothing: no
// folder, no setting, no key, no file, no step of the script, no shortcut, no entry.
TEST(UnattendedInstall, ACheckChangesNothing) {
    const std::string package(100001, 'p');
    const struct {
        const char* name;
        std::vector<std::string> responses;
        bool keyBefore;
        ExitCode expected;
        std::string lastStep;
    } cases[] = {
        {"all well", {Ok("1"), Ok(package), Ok(package), Ok(package)}, false, ExitCode::Done, "\tcheck\tok\t"},
        {"all well over an earlier key",
         {Ok("1"), Ok(package), Ok(package), Ok(package)},
         true,
         ExitCode::Done,
         "\tcheck\tok\t"},
        {"password refused", {Ok("0")}, false, ExitCode::LoginRefused, "\tlogin\tfailed\t"},
        {"a package cut short",
         {Ok("1"), Ok(package), Ok("short")},
         false,
         ExitCode::PackageFailed,
         "\tdownload\tfailed\t"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Machine machine;
        if (c.keyBefore) {
            machine.registry.SetString(test::kSettingsKey, L"id", L"20002");
            machine.registry.SetString(test::kSettingsKey, L"test", L"12345");
        }
        auto peer = Serve(c.responses);
        Recorded recorded;
        EXPECT_EQ(RunInstall(machine, machine.AllAnswers(peer->Port()), recorded, {}, false, {.checkOnly = true}),
                  c.expected)
            << machine.Log();
        EXPECT_EQ(peer->Requests().size(), c.responses.size());
        EXPECT_FALSE(Exists(machine.install)) << "the install folder was made";
        EXPECT_EQ(machine.registry.KeyExists(test::kSettingsKey), c.keyBefore);
        if (c.keyBefore) {
            EXPECT_EQ(machine.Setting(L"id"), "20002");
            EXPECT_EQ(machine.Setting(L"test"), "12345") << "the write test's value was not put back";
            EXPECT_FALSE(machine.registry.ValueExists(test::kSettingsKey, L"pass"));
        }
        EXPECT_TRUE(recorded.steps.empty());
        EXPECT_FALSE(Exists(machine.desktop + L"\\vel_client.exe.lnk"));
        EXPECT_FALSE(machine.registry.KeyExists(test::kInstalledProgramsKey));
        const std::string log = machine.Log();
        EXPECT_NE(log.find(c.lastStep), std::string::npos) << log;
        EXPECT_NE(log.find("\tcheck\tok\t" + std::string(Text(TextId::LogCheckNothingChanged))), std::string::npos)
            << log;
        EXPECT_EQ(log.find("\tsettings\t"), std::string::npos) << log;
    }
}

// The setup program run by itself over the Windows Installer package's installation refreshes
// it and leaves the installed-programs entry, its copy and the version to the package: no second
// "Vel Setup" entry, and one an earlier build wrote goes.
TEST(UnattendedInstall, OverThePackagesInstallationTheEntryStaysThePackages) {
    Machine machine;
    const std::string package(100001, 'p');
    const std::wstring product = L"{B0F76615-5FF3-5BE7-A913-E4AF6C132EF4}";
    for (const bool earlierEntry : {false, true}) {
        SCOPED_TRACE(earlierEntry ? "with an entry of an earlier build" : "alone");
        if (earlierEntry) machine.registry.SetString(test::kInstalledProgramsKey, L"DisplayName", L"Vel Setup");
        auto peer = Serve({Ok("1"), Ok(package), Ok(package), Ok(package)});
        Recorded recorded;
        ASSERT_EQ(RunInstall(machine, machine.AllAnswers(peer->Port()), recorded, {}, false, {.package = product}),
                  ExitCode::Done)
            << machine.Log();
        EXPECT_EQ(recorded.steps.size(), 3u) << "the driver is the run's own: it is not inside the package's";
        EXPECT_TRUE(Exists(machine.install + L"vel_service.exe"));
        EXPECT_FALSE(machine.registry.KeyExists(test::kInstalledProgramsKey)) << "a second entry";
        EXPECT_FALSE(Exists(machine.install + L"velsetup.exe")) << "a copy of the setup program beside the package's";
        EXPECT_NE(machine.Log().find(Text(TextId::LogInstallationOfPackage, {Narrow(product)})), std::string::npos)
            << machine.Log();
    }
}

// The install folder and the level above it are held from the check to the run's end: a rename
// of either, tried while a package downloads, fails (Wine enforces the sharing of folders); once
// the run has ended both are free again.
TEST(UnattendedInstall, NeitherTheFolderNorALevelAboveCanBeRenamedWhileAPackageDownloads) {
    Machine machine;
    CreateDirectoryW(machine.install.c_str(), nullptr);
    const std::string package(100001, 'p');
    std::vector<LoopbackPeer::Script> scripts;
    scripts.push_back(LoopbackPeer::Script().Request().Respond(Ok("1")).Hangup());
    scripts.push_back(LoopbackPeer::Script()
                          .Request()
                          .Respond("HTTP/1.1 200 OK\r\nContent-Length: 100001\r\nConnection: close\r\n\r\n")
                          .Trickle(package, 10000, 150)
                          .Hangup());
    for (int i = 0; i < 2; ++i) scripts.push_back(LoopbackPeer::Script().Request().Respond(Ok(package)).Hangup());
    LoopbackPeer peer(std::move(scripts));
    const Answers answers = machine.AllAnswers(peer.Port());

    const std::wstring folder = machine.install.substr(0, machine.install.size() - 1);
    std::atomic<bool> tried = false;
    std::vector<std::string> renamed;
    std::thread other([&] {
        // Once a package's temporary file is there, the download is under way.
        for (int wait = 0; wait < 400 && !tried; ++wait) {
            for (const std::wstring& name : NamesIn(machine.install)) {
                if (!name.starts_with(L"~")) continue;
                for (const std::wstring& level : {folder, machine.root}) {
                    if (MoveFileW(level.c_str(), (level + L"-moved").c_str())) renamed.push_back(Narrow(level));
                }
                tried = true;
                break;
            }
            Sleep(10);
        }
    });
    Recorded recorded;
    const ExitCode code = RunInstall(machine, answers, recorded);
    other.join();
    EXPECT_TRUE(tried) << "no download was seen under way";
    EXPECT_TRUE(renamed.empty()) << renamed.front() << " was renamed during the run";
    EXPECT_EQ(code, ExitCode::Done) << machine.Log();
    EXPECT_TRUE(MoveFileW(folder.c_str(), (folder + L"-moved").c_str())) << "the folder stayed held after the run";
    EXPECT_TRUE(MoveFileW((folder + L"-moved").c_str(), folder.c_str()));
}

// Another program that holds the install folder, or a level above it, with the right to delete it
// before the run starts: the folder is refused by name before the first request, with 2.
TEST(UnattendedInstall, AFolderHeldByAnotherProgramEndsTheRunBeforeAnyRequest) {
    Machine machine;
    InstallEarlier(machine);
    const std::wstring folder = machine.install.substr(0, machine.install.size() - 1);
    for (const std::wstring& held : {folder, machine.root}) {
        SCOPED_TRACE(Narrow(held));
        const HANDLE other = CreateFileW(held.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                         nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        ASSERT_NE(other, INVALID_HANDLE_VALUE);
        auto peer = Serve({});
        Recorded recorded;
        const ExitCode code = RunInstall(machine, machine.AllAnswers(peer->Port()), recorded);
        CloseHandle(other);
        EXPECT_EQ(code, ExitCode::BadSwitches) << machine.Log();
        EXPECT_NE(machine.Log().find(OnOneLine(Text(TextId::InstallFolderHeldByAnotherProgram, {Narrow(held)}))),
                  std::string::npos)
            << machine.Log();
        EXPECT_EQ(machine.Log().find("\tlogin\t"), std::string::npos) << "a request was made";
    }
}

// An earlier installation whose folder others may change (an older program's c:\velserver under
// C:\ inherits Modify for every signed-in user) is protected before anything is written into it,
// even by a run that protects what it finds only once every package is here; and only then are a
// cut run's leftovers removed, ours alone.
TEST(UnattendedInstall, AFolderOthersMayChangeIsProtectedBeforeTheFirstWrite) {
    Machine machine;
    InstallEarlier(machine);
    std::ofstream((machine.install + L"~vel_client.exe.1-1.part").c_str()) << "cut";
    std::ofstream((machine.install + L"~report.docx.1-1.part").c_str()) << "someone else's";
    ReadSecurityThrough([&](const std::wstring& path) -> std::optional<SecurityFacts> {
        if (!SamePath(path + L"\\", machine.install)) return std::nullopt;
        SecurityFacts open{L"S-1-5-32-544", false, {}};
        open.openToOthers = true;
        return open;
    });
    std::vector<std::string> order;
    WitnessSecurity([&](const std::wstring& path, const SecurityFacts&) {
        if (SamePath(path + L"\\", machine.install))
            order.push_back(Exists(machine.install + L"~vel_client.exe.1-1.part")
                                ? "protected, leftover still there"
                                : "protected after the leftover went");
    });
    auto peer = Serve({Ok("1"), kNotFound});
    Answers answers = machine.AllAnswers(peer->Port());
    answers.removeServices = true;
    Recorded recorded;
    const ExitCode code = RunInstall(machine, answers, recorded);
    WitnessSecurity(nullptr);
    ReadSecurityThrough(nullptr);
    EXPECT_EQ(code, ExitCode::PackageFailed) << machine.Log();
    EXPECT_EQ(order, std::vector<std::string>{"protected, leftover still there"});
    EXPECT_FALSE(Exists(machine.install + L"~vel_client.exe.1-1.part"));
    EXPECT_TRUE(Exists(machine.install + L"~report.docx.1-1.part")) << "another program's file was removed";
}

}  // namespace
}  // namespace vel::unattended
