// velsetup.exe's switches end to end in the test process, where they end before any step
// could change the machine: the uninstall's confirmation, the answers file that cannot be
// used, the log that cannot be opened, and which boxes a run with and without "/silent" shows.

#include <winsock2.h>
#include <windows.h>

#include <sddl.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <optional>
#include <thread>

#include <gtest/gtest.h>

#include "Version.h"
#include "support/Folders.h"
#include "support/LoopbackPeer.h"
#include "support/Places.h"
#include "support/RefusalTexts.h"
#include "support/RegistrySandbox.h"
#include "settings/Settings.h"
#include "system/Account.h"
#include "system/Error.h"
#include "system/EventLog.h"
#include "system/Folders.h"
#include "system/Paths.h"
#include "system/ProtectedFolder.h"
#include "system/SingleInstance.h"
#include "system/WideText.h"
#include "texts/Texts.h"
#include "unattended/ExitCode.h"
#include "unattended/RunLog.h"
#include "unattended/Switches.h"
#include "unattended/UnattendedRun.h"

namespace vel::unattended {
namespace {

using test::LineKeyLabel;
using test::LineLabel;
using test::ReadAll;
using test::Refusal;
using test::SwitchSays;

// The last line of a run's log, as the table words it.
std::string EndLine(std::string_view outcome, int code) {
    return "\tdone\t" + std::string(outcome) + "\t" + Text(TextId::LogRunEnded, {std::to_string(code)}) + "\r\n";
}

// The text of a run's event, as the table words it.
std::wstring EventText(TextId kind, TextId outcome, int code, const std::wstring& log) {
    const std::string logLine = Text(TextId::EventLogPath, {Narrow(log)});
    return Widen(Text(TextId::EventText, {Text(kind), Text(outcome), std::to_string(code), logLine}));
}

// The test program's folder, ending in a backslash: where a relative answers file is looked for
// before the current folder.
std::wstring ProgramFolder() {
    const std::wstring program = test::ProgramPath();
    return program.substr(0, program.find_last_of(L'\\') + 1);
}

// A relative answers file is taken from beside the setup program first, whatever the current
// folder holds (a start-up script runs it from System32, where anyone may have left a file of
// that name before), and from the current folder only when there is none beside the program and
// the run has no administrator's rights.
TEST(AnswersFile, ARelativeNameIsLookedForBesideTheProgramFirst) {
    test::RegistrySandbox registry{HKEY_LOCAL_MACHINE};
    const std::wstring id = std::to_wstring(GetCurrentProcessId());
    const std::wstring name = L"beside-" + id + L".ini";
    const std::wstring current = test::TempFolder() + L"current-" + id;
    test::RemoveTree(current);
    CreateDirectoryW(current.c_str(), nullptr);
    wchar_t started[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, started);
    SetCurrentDirectoryW(current.c_str());
    // Each file refuses its own line, so that the log tells which one was read.
    std::ofstream((ProgramFolder() + name).c_str(), std::ios::binary) << "[velsetup]\r\ncode=1\r\nproxyport=99999\r\n";
    std::ofstream((current + L"\\" + name).c_str(), std::ios::binary) << "[velsetup]\r\n\r\n\r\nproxyport=99999\r\n";
    const std::wstring log = test::TempFolder() + L"beside-" + id + L".log";
    DeleteFileW(log.c_str());
    const Prompts prompts{[](const std::wstring&) {}, [](const std::wstring&) { return false; }};
    const auto readFrom = [&](const std::wstring& file, int line) {
        const std::size_t before = ReadAll(log).size();
        EXPECT_EQ(RunFromCommandLine({L"/silent", L"/log=" + log, L"/config=" + name}, prompts),
                  static_cast<int>(ExitCode::BadSwitches));
        const std::string lines = ReadAll(log).substr(before);
        EXPECT_NE(lines.find(SwitchSays(
                      "config", Text(TextId::AnswersFileFault, {Narrow(file), LineKeyLabel(line, "proxyport")}))),
                  std::string::npos)
            << lines;
    };
    readFrom(ProgramFolder() + name, 3);
    DeleteFileW((ProgramFolder() + name).c_str());
    if (!RunningElevated()) {
        readFrom(current + L"\\" + name, 4);
    } else {
        // With an administrator's rights the current folder is never looked in: anyone may have
        // left a file of that name there.
        const std::size_t before = ReadAll(log).size();
        EXPECT_EQ(RunFromCommandLine({L"/silent", L"/log=" + log, L"/config=" + name}, prompts),
                  static_cast<int>(ExitCode::BadSwitches));
        const std::string lines = ReadAll(log).substr(before);
        EXPECT_NE(lines.find(SwitchSays("config",
                                        Text(TextId::AnswersFileNotFoundBesideOnly, {Narrow(ProgramFolder() + name)}))),
                  std::string::npos)
            << lines;
    }
    SetCurrentDirectoryW(started);
    test::RemoveTree(current);
    DeleteFileW(log.c_str());
}

// An ordinary user of the workstation, as the owner of a file they made.
const std::wstring kUserSid = L"S-1-5-21-1004336348-1177238915-682003330-1001";

// Which answers files a run takes (the package's as the system account, the program's own
// elevated): by their owner, or by lying on the share the package or program came from; never
// by a path that only looks like that share.
TEST(AnswersFile, ThePackageTakesThemFromTrustedOwnersOrItsOwnShare) {
    const std::wstring onShare = L"\\\\server\\deploy\\vel\\VelSetup.msi", local = L"C:\\deploy\\VelSetup.msi";
    const struct {
        std::wstring file, owner, package;
        bool taken;
    } cases[] = {
        // In a local folder: by the owner alone.
        {L"C:\\deploy\\velsetup.ini", L"S-1-5-18", local, true},      // SYSTEM
        {L"C:\\deploy\\velsetup.ini", L"S-1-5-32-544", local, true},  // Administrators
        {L"C:\\deploy\\velsetup.ini", L"S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464", local,
         true},                                                        // TrustedInstaller
        {L"C:\\deploy\\velsetup.ini", kUserSid, local, false},         // a user who put it there
        {L"C:\\deploy\\velsetup.ini", L"S-1-5-32-545", local, false},  // Users
        {L"C:\\deploy\\velsetup.ini", L"S-1-1-0", local, false},       // Everyone
        {L"C:\\deploy\\velsetup.ini", L"", local, false},              // owner unreadable
        // On the package's own share, whoever owns it, in either spelling, case aside.
        {L"\\\\server\\deploy\\vel\\velsetup.ini", kUserSid, onShare, true},
        {L"\\\\SERVER\\Deploy\\answers\\clinic.ini", kUserSid, onShare, true},
        {L"\\\\?\\UNC\\server\\deploy\\clinic.ini", kUserSid, onShare, true},
        {L"\\\\server\\deploy\\clinic.ini", kUserSid, L"\\\\?\\UNC\\server\\deploy\\VelSetup.msi", true},
        // Anywhere else, a user's file is refused.
        {L"\\\\server\\deployment\\clinic.ini", kUserSid, onShare, false},  // another share of the same start
        {L"\\\\server\\other\\clinic.ini", kUserSid, onShare, false},
        {L"\\\\elsewhere\\deploy\\clinic.ini", kUserSid, onShare, false},
        {L"\\\\server\\deploy\\clinic.ini", kUserSid, local, false},
        {L"C:\\deploy\\velsetup.ini", kUserSid, onShare, false},
        {L"\\\\?\\C:\\deploy\\velsetup.ini", kUserSid, L"\\\\?\\C:\\deploy\\VelSetup.msi", false},
        {L"\\\\.\\C:\\deploy\\velsetup.ini", kUserSid, L"\\\\.\\C:\\deploy\\VelSetup.msi", false},
        // The setup program's own run: the same rule, its own share for the package's.
        {L"\\\\server\\deploy\\clinic.ini", kUserSid, L"\\\\server\\deploy\\velsetup.exe", true},
        {L"C:\\Users\\Public\\clinic.ini", kUserSid, L"\\\\server\\deploy\\velsetup.exe", false},
        {L"C:\\Users\\Public\\clinic.ini", kUserSid, L"C:\\Users\\Public\\velsetup.exe", false},
        {L"C:\\Users\\Public\\clinic.ini", L"S-1-5-32-544", L"C:\\Users\\Public\\velsetup.exe", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MayReadAnswers(c.file, c.owner, c.package), c.taken)
            << Narrow(c.file) << " owned by " << Narrow(c.owner) << ", package " << Narrow(c.package);
    }
}

// The `count` lines after the last run's start line, without their date and time.
std::vector<std::string> LinesAfterStart(const std::string& log, std::size_t count) {
    std::size_t at = log.rfind("\tstart\tok\t");
    std::vector<std::string> lines;
    if (at == std::string::npos) return lines;
    at = log.find('\n', at);
    while (lines.size() < count && at != std::string::npos && at + 1 < log.size()) {
        const std::size_t end = log.find("\r\n", at + 1);
        const std::string line = log.substr(at + 1, end - at - 1);
        lines.push_back(line.substr(std::min(line.size(), line.find('\t') + 1)));
        at = log.find('\n', at + 1);
    }
    return lines;
}

// The standard handle `which` replaced for as long as the object lives.
class StandardHandle {
public:
    StandardHandle(DWORD which, HANDLE replacement) : which_(which), previous_(GetStdHandle(which)) {
        SetStdHandle(which, replacement);
    }
    ~StandardHandle() { SetStdHandle(which_, previous_); }

private:
    DWORD which_;
    HANDLE previous_;
};

class CommandLineRun : public testing::Test {
protected:
    void SetUp() override {
        root = test::TempFolder() + L"velsetup-switches-" + std::to_wstring(GetCurrentProcessId());
        test::RemoveTree(root);
        CreateDirectoryW(root.c_str(), nullptr);
        logPath = root + L"\\журнал.log";
        std::ofstream(logPath.c_str(), std::ios::binary);  // empty: every run's lines follow what is there
    }
    void TearDown() override { test::RemoveTree(root); }

    int Run(std::vector<std::wstring> arguments) {
        const Prompts prompts{[this](const std::wstring& text) { shown.push_back(text); },
                              [this](const std::wstring& text) {
                                  asked.push_back(text);
                                  return answerYes;
                              }};
        return RunFromCommandLine(arguments, prompts);
    }
    std::string Log() const { return ReadAll(logPath); }

    // The run as the Windows Installer package's action starts it: `properties` (INI text) on its
    // standard input, its standard output into the file `echoed`.
    int RunAsPackage(std::vector<std::wstring> arguments, const std::string& properties, const std::wstring& echoed) {
        HANDLE inputRead = nullptr, inputWrite = nullptr;
        if (!CreatePipe(&inputRead, &inputWrite, nullptr, 0)) ADD_FAILURE() << "no pipe";
        DWORD written = 0;
        WriteFile(inputWrite, properties.data(), DWORD(properties.size()), &written, nullptr);
        CloseHandle(inputWrite);
        const HANDLE output =
            CreateFileW(echoed.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, 0, nullptr);
        int code = 0;
        {
            StandardHandle input(STD_INPUT_HANDLE, inputRead), out(STD_OUTPUT_HANDLE, output);
            code = Run(std::move(arguments));
        }
        CloseHandle(inputRead);
        CloseHandle(output);
        return code;
    }

    test::RegistrySandbox registry{HKEY_LOCAL_MACHINE};
    std::wstring root, logPath;
    std::vector<std::wstring> shown, asked;
    bool answerYes = false;
};

TEST_F(CommandLineRun, UninstallAsksFirstUnlessSilent) {
    registry.SetString(test::kSettingsKey, L"id", L"10001");
    registry.SetString(test::kInstalledProgramsKey, L"DisplayName", L"Vel Setup");

    EXPECT_EQ(Run({L"/uninstall", L"/log=" + logPath}), static_cast<int>(ExitCode::Cancelled));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], Widen(Text(TextId::ConfirmUninstall, {"vel_client.exe", "vel_service.exe"})));
    EXPECT_TRUE(registry.KeyExists(test::kSettingsKey)) << "No leaves everything";
    EXPECT_TRUE(registry.KeyExists(test::kInstalledProgramsKey));
    EXPECT_NE(Log().find("\tconfirm\tfailed\t" + std::string(Text(TextId::LogUninstallCancelled))), std::string::npos)
        << Log();

    answerYes = true;
    EXPECT_EQ(Run({L"/uninstall", L"/log=" + logPath}), 0) << Log();
    EXPECT_EQ(shown, std::vector<std::wstring>{Widen(Text(TextId::UninstalledBox))});
    EXPECT_FALSE(registry.KeyExists(test::kSettingsKey));
    EXPECT_FALSE(registry.KeyExists(test::kInstalledProgramsKey));

    asked.clear();
    shown.clear();
    EXPECT_EQ(Run({L"/uninstall", L"/silent", L"/log=" + logPath}), 0);
    EXPECT_TRUE(asked.empty());
    EXPECT_TRUE(shown.empty());
    EXPECT_NE(Log().find(EndLine("ok", 0)), std::string::npos);
}

TEST_F(CommandLineRun, RefusalsEndBeforeAnythingIsWritten) {
    // Started from another folder than its own, as a start-up script starts it from System32.
    wchar_t started[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, started);
    SetCurrentDirectoryW(root.c_str());
    std::ofstream((root + L"\\bad.ini").c_str(), std::ios::binary) << "[velsetup]\r\npassword=тайна\r\nport=80\r\n";
    std::ofstream((root + L"\\utf16.ini").c_str(), std::ios::binary)
        << std::string("\xFF\xFE[\0v\0e\0l\0s\0e\0t\0u\0p\0]\0\n\0d\0r\0i\0v\0e\0r\0=\0m\0a\0y\0b\0e\0", 48);
    std::ofstream((root + L"\\utf16be.ini").c_str(), std::ios::binary)
        << std::string("\xFE\xFF\0[\0v\0e\0l\0s\0e\0t\0u\0p\0]\0\n\0d\0r\0i\0v\0e\0r\0=\0m\0a\0y\0b\0e", 48);
    // The log's line for an answers file in `root` that is refused.
    const auto fileRefused = [&](std::string_view name, std::string_view problem) {
        const std::string file = Narrow(root) + "\\" + std::string(name);
        return "\tconfig\tfailed\t" + SwitchSays("config", Text(TextId::AnswersFileFault, {file, problem}));
    };
    const std::string wantsYesOrNo = Refusal(LineKeyLabel(2, "driver"), TextId::SwitchWantsYesOrNo);
    const struct {
        std::vector<std::wstring> arguments;
        std::string logLine;
    } cases[] = {
        {{L"/silent", L"/log=" + logPath, L"/proxyport=70000"},
         "\tswitches\tfailed\t" + SwitchSays("proxyport", TextId::SwitchPortOutOfRange) + "\r\n"},
        {{L"/silent", L"/log=" + logPath, L"/config=" + root + L"\\нет.ini"},
         "\tconfig\tfailed\t" + SwitchSays("config", Text(TextId::AnswersFileNotFound, {Narrow(root) + "\\нет.ini"}))},
        // A relative name: looked for beside the program, then (without an administrator's rights)
        // in the current folder; each place named.
        {{L"/silent", L"/log=" + logPath, L"/config=нет-" + std::to_wstring(GetCurrentProcessId()) + L".ini"},
         "\tconfig\tfailed\t" +
             SwitchSays(
                 "config",
                 RunningElevated()
                     ? Text(TextId::AnswersFileNotFoundBesideOnly,
                            {Narrow(ProgramFolder()) + "нет-" + std::to_string(GetCurrentProcessId()) + ".ini"})
                     : Text(TextId::AnswersFileNotFound,
                            {Narrow(ProgramFolder()) + "нет-" + std::to_string(GetCurrentProcessId()) + ".ini, " +
                             Narrow(CurrentFolder()) + "\\нет-" + std::to_string(GetCurrentProcessId()) + ".ini"}))},
        {{L"/silent", L"/log=" + logPath, L"/config=" + root + L"\\bad.ini"},
         fileRefused("bad.ini", Refusal(LineLabel(3), TextId::ConfigKeyUnknown))},
        {{L"/silent", L"/log=" + logPath, L"/config=" + root + L"\\utf16.ini"}, fileRefused("utf16.ini", wantsYesOrNo)},
        {{L"/silent", L"/log=" + logPath, L"/config=" + root + L"\\utf16be.ini"},
         fileRefused("utf16be.ini", wantsYesOrNo)},
    };
    for (const auto& c : cases) {
        const std::size_t before = Log().size();
        EXPECT_EQ(Run(c.arguments), static_cast<int>(ExitCode::BadSwitches));
        const std::string lines = Log().substr(before);
        EXPECT_NE(lines.find(c.logLine), std::string::npos) << lines;
        EXPECT_NE(lines.find(EndLine("failed", 2)), std::string::npos) << lines;
    }
    SetCurrentDirectoryW(started);
    EXPECT_EQ(Log().find("тайна"), std::string::npos) << "a password of the answers file reached the log";
    EXPECT_TRUE(shown.empty()) << "a silent run shows no box";
    EXPECT_FALSE(registry.KeyExists(test::kSettingsKey));

    // Without "/silent", the refusal is shown as well, with the list of switches.
    EXPECT_EQ(Run({L"/code=1"}), static_cast<int>(ExitCode::BadSwitches));
    ASSERT_EQ(shown.size(), 1u);
    const std::string refused = SwitchSays("code", TextId::SwitchOnlyWithSilent);
    EXPECT_EQ(shown[0], Widen(Text(TextId::SwitchesRefusedBox, {refused, UsageText()})));
    EXPECT_FALSE(registry.KeyExists(test::kSettingsKey));
}

TEST_F(CommandLineRun, ALogThatCannotBeOpenedIsABadSwitch) {
    registry.SetString(test::kSettingsKey, L"id", L"10001");
    EXPECT_EQ(Run({L"/uninstall", L"/silent", L"/log=" + root + L"\\нет\\velsetup.log"}),
              static_cast<int>(ExitCode::BadSwitches));
    EXPECT_TRUE(registry.KeyExists(test::kSettingsKey)) << "the uninstall ran without its log";
}

// A log made beforehand by someone else, so that the run writes where they want or cannot log
// at all: refused with exit 2 and a line on the standard error; the file it stands for is
// left as it was, and nothing runs. (A link in place of the log is refused too; Wine shows
// only links to folders as such, and those are tested with the file itself.)
TEST_F(CommandLineRun, ALogPreparedBySomeoneElseIsRefused) {
    const std::wstring theirs = root + L"\\theirs.txt";
    const struct {
        const char* name;
        std::function<bool(const std::wstring& log)> prepare;
        std::string reason;
    } cases[] = {
        {"a second name of their file",
         [&](const std::wstring& log) { return CreateHardLinkW(log.c_str(), theirs.c_str(), nullptr) != FALSE; },
         Text(TextId::FileWithOtherNamesRefused, {""})},
    };
    registry.SetString(test::kSettingsKey, L"id", L"10001");
    const std::wstring errors = root + L"\\stderr.txt";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(theirs.c_str(), std::ios::binary | std::ios::trunc) << "theirs";
        const std::wstring log = root + L"\\velsetup-" + std::to_wstring(&c - cases) + L".log";
        ASSERT_TRUE(c.prepare(log));

        const HANDLE file =
            CreateFileW(errors.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, 0, nullptr);
        const HANDLE previous = GetStdHandle(STD_ERROR_HANDLE);
        SetStdHandle(STD_ERROR_HANDLE, file);
        const int code = Run({L"/uninstall", L"/silent", L"/log=" + log});
        SetStdHandle(STD_ERROR_HANDLE, previous);
        CloseHandle(file);

        EXPECT_EQ(code, static_cast<int>(ExitCode::BadSwitches));
        EXPECT_EQ(ReadAll(theirs), "theirs");
        const std::string said = ReadAll(errors);
        EXPECT_EQ(said.rfind(Text(TextId::StandardErrorLine, {SwitchSays("log", "")}), 0), 0u) << said;
        EXPECT_NE(said.find(c.reason), std::string::npos) << said;
        EXPECT_TRUE(registry.KeyExists(test::kSettingsKey)) << "the uninstall ran without its log";
        test::RemoveLink(log);
        DeleteFileW(log.c_str());
    }
}

// The Windows Installer package's run: the answers of its properties on the standard input over
// those of one answers file: the one its CONFIG names, whole, which "velsetup.ini" beside the
// package (another clinic's proxy login and password in it) then adds nothing to; an empty
// value there clears the answer. Each log line on the standard output too (the package's action
// puts them into the installer's log); the first lines name the file read by its full path and
// the answers given as properties and switches, by name. The run gets as far as the login,
// which a closed port ends before anything is installed; its event says so.
TEST_F(CommandLineRun, ThePackagesAnswersComeFromItsPropertiesOverOneFile) {
    const std::wstring share = root + L"\\share\\";
    CreateDirectoryW(share.c_str(), nullptr);
    const std::wstring port = std::to_wstring(web::test::ClosedPort());
    std::ofstream((share + L"velsetup.ini").c_str(), std::ios::binary)
        << "[velsetup]\r\ncode=111\r\npassword=секрет-файла\r\ninstalldir=" << Narrow(root)
        << "\\a\r\nfrontdesk=" << Narrow(root)
        << "\\a\r\nproxyport=1\r\ndriver=yes\r\nproxylogin=clinic07\r\nproxypassword=прокси07\r\n";
    // CONFIG's relative name: beside the package.
    std::ofstream((share + L"clinic.ini").c_str(), std::ios::binary)
        << "[velsetup]\r\ncode=222\r\ninstalldir=" << Narrow(root) << "\\b\r\nfrontdesk=" << Narrow(root)
        << "\r\ndriver=no\r\nproxylogin=\r\n";
    const std::string properties =
        "[velsetup]\r\ncode=\"333\"\r\npassword=\"секрет \"\"шифр-7\"\r\nproxy=\"127.0.0.1\"\r\nproxyport=\"" +
        Narrow(port) + "\"\r\n";
    std::vector<EventLogCall> events;
    WriteEventsThrough([&](const EventLogCall& call) {
        events.push_back(call);
        return 0ul;
    });

    const std::wstring echoed = root + L"\\stdout.txt";
    const int code =
        RunAsPackage({L"/silent", L"/package=" + share + L"VelSetup.msi", L"/config=clinic.ini", L"/log=" + logPath},
                     properties, echoed);
    WriteEventsThrough(nullptr);

    EXPECT_EQ(code, static_cast<int>(ExitCode::NoConnection)) << Log();
    const std::string expected = "\tanswers\tok\t" +
                                 Text(TextId::LogAnswers, {"333", Narrow(root) + "\\b\\", Narrow(root),
                                                           Text(TextId::LogNo), "127.0.0.1:" + Narrow(port)}) +
                                 "\r\n";
    EXPECT_NE(Log().find(expected), std::string::npos) << Log();
    EXPECT_EQ(LinesAfterStart(Log(), 3),
              (std::vector<std::string>{
                  "config\tok\t" + Text(TextId::LogAnswersFromFile, {Narrow(share) + "clinic.ini"}),
                  "config\tok\t" + Text(TextId::LogAnswersFromPackage, {"CODE, PASSWORD, PROXY, PROXYPORT"}),
                  "config\tok\t" + Text(TextId::LogAnswersFromCommandLine, {Text(TextId::LogNone)}),
              }));
    EXPECT_EQ(Log().find("velsetup.ini"), std::string::npos) << "the file beside the package was read too:\n" << Log();
    EXPECT_EQ(Log().find("clinic07"), std::string::npos) << Log();
    // The log's lines, as written (without the file's byte-order mark), are what came out.
    std::string lines = Log();
    if (lines.starts_with("\xEF\xBB\xBF")) lines.erase(0, 3);
    EXPECT_EQ(ReadAll(echoed), lines);
    for (const char* secret : {"секрет", "шифр-7", "прокси07"}) {
        EXPECT_EQ(Log().find(secret), std::string::npos) << "a password reached the log: " << secret;
    }
    EXPECT_FALSE(registry.KeyExists(test::kInstalledProgramsKey));

    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].source, L"Vel Setup");
    EXPECT_EQ(events[0].id, 1005ul);
    EXPECT_EQ(events[0].type, EVENTLOG_ERROR_TYPE);
    EXPECT_EQ(events[0].strings,
              std::vector<std::wstring>{EventText(TextId::EventRunInstall, TextId::EventNoConnection, 5, logPath)});
}

// The setup program's own run: the file of /config alone, and the switches named in the log
// without their values.
TEST_F(CommandLineRun, TheSwitchesAreNamedAfterTheAnswersFile) {
    const std::wstring file = root + L"\\clinic.ini";
    std::ofstream(file.c_str(), std::ios::binary) << "[velsetup]\r\ncode=1\r\nproxyport=99999\r\n";
    EXPECT_EQ(Run({L"/silent", L"/log=" + logPath, L"/config=" + file, L"/password=тайна-42", L"/proxy=", L"/code=5"}),
              static_cast<int>(ExitCode::BadSwitches));
    std::ofstream(file.c_str(), std::ios::binary) << "[velsetup]\r\ncode=1\r\npassword=тайна-42\r\n";
    EXPECT_EQ(Run({L"/silent", L"/log=" + logPath, L"/config=" + file, L"/password=тайна-42", L"/proxy=", L"/code=5",
                   L"/installdir=C:\\Windows"}),
              static_cast<int>(ExitCode::BadSwitches));
    EXPECT_EQ(LinesAfterStart(Log(), 2),
              (std::vector<std::string>{
                  "config\tok\t" + Text(TextId::LogAnswersFromFile, {Narrow(file)}),
                  "config\tok\t" + Text(TextId::LogAnswersFromCommandLine, {"/code, /password, /installdir, /proxy"}),
              }));
    EXPECT_EQ(Log().find("тайна"), std::string::npos) << Log();
}

// Every run with switches ends with one event in the Application log (through the seam here):
// refused switches, a log that cannot be written (its path then the default log's), an
// uninstall; "/?" with none. An event that cannot be written changes no exit code, and the log
// says so.
TEST_F(CommandLineRun, EveryRunEndsWithOneEvent) {
    registry.SetString(test::kSettingsKey, L"id", L"10001");
    const std::wstring missingFolder = root + L"\\нет\\velsetup.log";
    const struct {
        const char* name;
        std::vector<std::wstring> arguments;
        int code;
        std::optional<std::pair<unsigned long, std::wstring>> event;  // id, text
    } cases[] = {
        {"refused switches",
         {L"/silent", L"/log=" + logPath, L"/proxyport=x", L"/password=тайна-42"},
         2,
         std::pair{1002ul, EventText(TextId::EventRunRefused, TextId::EventBadSwitches, 2, logPath)}},
        {"no log",
         {L"/uninstall", L"/silent", L"/log=" + missingFolder},
         2,
         std::pair{1002ul, EventText(TextId::EventRunUninstall, TextId::EventBadSwitches, 2, DefaultLogPath(false))}},
        {"an uninstall",
         {L"/uninstall", L"/silent", L"/log=" + logPath},
         0,
         std::pair{1000ul, EventText(TextId::EventRunUninstall, TextId::EventDone, 0, logPath)}},
        {"the list of switches", {L"/?"}, 0, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<EventLogCall> events;
        WriteEventsThrough([&](const EventLogCall& call) {
            events.push_back(call);
            return 0ul;
        });
        EXPECT_EQ(Run(c.arguments), c.code) << Log();
        WriteEventsThrough(nullptr);
        if (!c.event) {
            EXPECT_TRUE(events.empty());
            continue;
        }
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].id, c.event->first);
        ASSERT_EQ(events[0].strings.size(), 1u);
        EXPECT_EQ(events[0].strings[0], c.event->second);
        EXPECT_EQ(events[0].strings[0].find(L"тайна"), std::wstring::npos);
    }

    WriteEventsThrough([](const EventLogCall&) { return 1502ul; });  // ERROR_LOG_FILE_FULL
    EXPECT_EQ(Run({L"/silent", L"/log=" + logPath, L"/proxyport=x"}), static_cast<int>(ExitCode::BadSwitches));
    WriteEventsThrough(nullptr);
    EXPECT_NE(Log().find("\tevent\tfailed\t" + Text(TextId::EventNotWritten, {""})), std::string::npos) << Log();
}

// Every run with switches ends by keeping its outcome beside the settings for inventory, whatever
// the outcome, but only in a key that is there (a first installation that fails, and an uninstall
// that removed the key, leave nothing of ours), and never for a check, which changes nothing.
TEST_F(CommandLineRun, EveryRunKeepsItsOutcomeWhereTheKeyIsThere) {
    const std::wstring noFolder = L"/frontdesk=" + root + L"\\нет";
    const struct {
        const char* name;
        bool keyBefore;
        std::vector<std::wstring> arguments;
        int code;
        std::optional<DWORD> kept;  // setup_exit_code afterwards; nothing: no value
        bool keyAfter;
    } cases[] = {
        {"refused switches", true, {L"/silent", L"/log=" + logPath, L"/proxyport=x"}, 2, 2, true},
        {"refused switches, no key", false, {L"/silent", L"/log=" + logPath, L"/proxyport=x"}, 2, std::nullopt, false},
        {"an install that cannot work",
         true,
         {L"/silent", L"/log=" + logPath, L"/code=1", L"/password=p", noFolder},
         2,
         2,
         true},
        {"a refused check", true, {L"/check", L"/log=" + logPath, L"/proxyport=x"}, 2, std::nullopt, true},
        {"a check", true, {L"/check", L"/log=" + logPath, L"/code=1", L"/password=p", noFolder}, 2, std::nullopt, true},
        {"an uninstall that removed the key",
         true,
         {L"/uninstall", L"/silent", L"/log=" + logPath},
         0,
         std::nullopt,
         false},
        {"the list of switches", true, {L"/?"}, 0, std::nullopt, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Settings settings;
        settings.Open(false);
        settings.DeleteAll();
        if (c.keyBefore) registry.SetString(test::kSettingsKey, L"id", L"10001");
        EXPECT_EQ(Run(c.arguments), c.code) << Log();
        EXPECT_EQ(registry.GetDword(test::kSettingsKey, L"setup_exit_code"), c.kept);
        EXPECT_EQ(registry.KeyExists(test::kSettingsKey), c.keyAfter) << "a key was made or taken away";
        if (!c.kept) {
            EXPECT_FALSE(registry.ValueExists(test::kSettingsKey, L"setup_run_time"));
            continue;
        }
        const std::wstring time = registry.GetString(test::kSettingsKey, L"setup_run_time");
        EXPECT_TRUE(time.size() == 19 && time[4] == L'-' && time[7] == L'-' && time[10] == L'T' && time[13] == L':' &&
                    time[16] == L':')
            << Narrow(time);
        EXPECT_EQ(Narrow(registry.GetString(test::kSettingsKey, L"setup_version")), VEL_VERSION_TEXT);
    }
}

// The wizard started where nobody can see it (the system account, a session without a desktop
// a person sees) by a script that forgot "/silent": no pages, but the default log's refusal,
// the run's event and exit code 2, so that the tool learns it at once.
TEST(NobodyAtTheScreen, TheWizardsRunLogsItsEventAndEndsWith2) {
    const std::wstring log = DefaultLogPath(false);
    const std::size_t before = ReadAll(log).size();
    std::vector<EventLogCall> events;
    WriteEventsThrough([&](const EventLogCall& call) {
        events.push_back(call);
        return 0ul;
    });
    EXPECT_EQ(RefuseWizardWithNobodyAtTheScreen(), static_cast<int>(ExitCode::BadSwitches));
    WriteEventsThrough(nullptr);
    const std::string lines = ReadAll(log).substr(before);
    EXPECT_NE(lines.find("	switches	failed	" + std::string(Text(TextId::LogNobodyToShowThePages))),
              std::string::npos)
        << lines;
    EXPECT_NE(lines.find(EndLine("failed", 2)), std::string::npos) << lines;
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].id, 1002ul);
    ASSERT_EQ(events[0].strings.size(), 1u);
    EXPECT_EQ(events[0].strings[0], EventText(TextId::EventRunRefused, TextId::EventBadSwitches, 2, log));
}

// The package's run as the system account takes no answers from a file that an ordinary user
// of the workstation could have made: "velsetup.ini" beside a package in a local folder, or
// the file CONFIG names, owned by such a user, ends the run with 2 before anything is done, the
// file named in the log. (Wine reports the running account as every file's owner: the owner
// comes through the run's seam.) Owned by Administrators, the same files are read, and the run
// goes on to the login, which a closed port ends.
TEST_F(CommandLineRun, ThePackageRefusesAnswersFilesOfOrdinaryUsers) {
    const std::wstring folder = root + L"\\downloads\\";
    CreateDirectoryW(folder.c_str(), nullptr);
    const std::string proxyPort = std::to_string(web::test::ClosedPort());
    const std::string answers = "[velsetup]\r\ncode=111\r\npassword=секрет\r\ninstalldir=" + Narrow(root) +
                                "\\a\r\nfrontdesk=" + Narrow(root) +
                                "\r\ndriver=no\r\nproxy=127.0.0.1\r\nproxyport=" + proxyPort + "\r\n";
    const struct {
        const char* name;
        std::wstring file;  // in `folder`
        std::vector<std::wstring> config;
        std::wstring owner;
        ExitCode code;
    } cases[] = {
        {"velsetup.ini beside the package, a user's", L"velsetup.ini", {}, kUserSid, ExitCode::BadSwitches},
        {"CONFIG's file, a user's", L"clinic.ini", {L"/config=clinic.ini"}, kUserSid, ExitCode::BadSwitches},
        {"CONFIG's file by its full path, owner unknown",
         L"clinic.ini",
         {L"/config=" + folder + L"clinic.ini"},
         L"",
         ExitCode::BadSwitches},
        {"velsetup.ini beside the package, Administrators'",
         L"velsetup.ini",
         {},
         L"S-1-5-32-544",
         ExitCode::NoConnection},
        {"CONFIG's file, the system's", L"clinic.ini", {L"/config=clinic.ini"}, L"S-1-5-18", ExitCode::NoConnection},
    };
    std::vector<std::wstring> asked;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DeleteFileW((folder + L"velsetup.ini").c_str());
        DeleteFileW((folder + L"clinic.ini").c_str());
        std::ofstream((folder + c.file).c_str(), std::ios::binary) << answers;
        asked.clear();
        ReadSecurityThrough([&](const std::wstring& path) -> std::optional<SecurityFacts> {
            if (!path.ends_with(L".ini")) return std::nullopt;  // the folders of the run go on as they are
            asked.push_back(path);
            return SecurityFacts{c.owner, false, {}};
        });
        std::vector<std::wstring> arguments{L"/silent", L"/package=" + folder + L"VelSetup.msi", L"/log=" + logPath};
        arguments.insert(arguments.end(), c.config.begin(), c.config.end());
        const std::size_t before = Log().size();
        const int code = RunAsPackage(arguments, "[velsetup]\r\n", root + L"\\stdout.txt");
        ReadSecurityThrough(nullptr);
        const std::string lines = Log().substr(before);

        EXPECT_EQ(code, static_cast<int>(c.code)) << lines;
        EXPECT_EQ(asked, std::vector<std::wstring>{folder + c.file})
            << "the owner was asked of other files than the one read";
        const std::string owner =
            c.owner.empty() ? std::string(Text(TextId::AnswersFileOwnerUnknown)) : Narrow(c.owner);
        const std::string refusal = Refusal(Narrow(folder + c.file), Text(TextId::AnswersFileForeign, {owner}));
        if (c.code == ExitCode::BadSwitches) {
            EXPECT_NE(lines.find("\tconfig\tfailed\t"), std::string::npos) << lines;
            EXPECT_NE(lines.find(refusal), std::string::npos) << lines;
            EXPECT_EQ(lines.find("\tanswers\t"), std::string::npos) << "the run went on with the file's answers:\n"
                                                                    << lines;
        } else {
            const std::string taken = Text(TextId::LogAnswers, {"111", Narrow(root) + "\\a\\", Narrow(root),
                                                                Text(TextId::LogNo), "127.0.0.1:" + proxyPort});
            EXPECT_NE(lines.find("\tanswers\tok\t" + taken), std::string::npos) << lines;
        }
    }
    EXPECT_EQ(Log().find("секрет"), std::string::npos) << "a password of the answers file reached the log";
    EXPECT_FALSE(registry.KeyExists(test::kInstalledProgramsKey));
}

// The setup program's own run, started with switches by a deployment tool or an administrator,
// takes its answers file by the same rule as the package's: a file an ordinary user owns, in a
// local folder, ends the run with 2 before anything is done, the refusal naming the rule (owner,
// and the program's own share); one owned by Administrators or the system is read. (The owner
// comes through the run's seam, as Wine reports the running account as every file's owner.)
TEST_F(CommandLineRun, TheProgramRefusesAnswersFilesOfOrdinaryUsers) {
    const std::wstring file = root + L"\\clinic.ini";
    const std::string proxyPort = std::to_string(web::test::ClosedPort());
    std::ofstream(file.c_str(), std::ios::binary)
        << "[velsetup]\r\ncode=111\r\npassword=секрет\r\ninstalldir=" + Narrow(root) +
               "\\a\r\nfrontdesk=" + Narrow(root) + "\r\ndriver=no\r\nproxy=127.0.0.1\r\nproxyport=" + proxyPort +
               "\r\n";
    const struct {
        const char* name;
        std::wstring owner;
        ExitCode code;
    } cases[] = {
        {"a user's", kUserSid, ExitCode::BadSwitches},
        {"owner unknown", L"", ExitCode::BadSwitches},
        {"Administrators'", L"S-1-5-32-544", ExitCode::NoConnection},
        {"the system's", L"S-1-5-18", ExitCode::NoConnection},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ReadSecurityThrough([&](const std::wstring& path) -> std::optional<SecurityFacts> {
            if (!path.ends_with(L".ini")) return std::nullopt;
            return SecurityFacts{c.owner, false, {}};
        });
        const std::size_t before = Log().size();
        const int code = Run({L"/silent", L"/log=" + logPath, L"/config=" + file});
        ReadSecurityThrough(nullptr);
        const std::string lines = Log().substr(before);
        EXPECT_EQ(code, static_cast<int>(c.code)) << lines;
        const std::string owner =
            c.owner.empty() ? std::string(Text(TextId::AnswersFileOwnerUnknown)) : Narrow(c.owner);
        const std::string refusal = Refusal(Narrow(file), Text(TextId::AnswersFileForeignForProgram, {owner}));
        EXPECT_EQ(lines.find(refusal) != std::string::npos, c.code == ExitCode::BadSwitches) << lines;
        EXPECT_EQ(lines.find("\tanswers\t") != std::string::npos, c.code != ExitCode::BadSwitches) << lines;
    }
    EXPECT_EQ(Log().find("секрет"), std::string::npos) << "a password of the answers file reached the log";
}

// One copy at a time: while another holds the machine's mutex a run ends with 1618 and says so,
// having done nothing; a holder that ended without letting it go never blocks the next run.
TEST_F(CommandLineRun, AnotherCopyRunningEndsWith1618) {
    registry.SetString(test::kSettingsKey, L"id", L"10001");
    {
        // Held by another thread: a mutex lets its own holder in again.
        HANDLE taken = CreateEventW(nullptr, TRUE, FALSE, nullptr), done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        std::thread other([&] {
            const std::optional<SingleInstance> instance = SingleInstance::TryAcquire();
            SetEvent(taken);
            WaitForSingleObject(done, INFINITE);
        });
        WaitForSingleObject(taken, INFINITE);
        EXPECT_EQ(Run({L"/uninstall", L"/silent", L"/log=" + logPath}),
                  static_cast<int>(ExitCode::AnotherInstallation));
        EXPECT_EQ(Run({L"/uninstall", L"/log=" + logPath}), static_cast<int>(ExitCode::AnotherInstallation));
        SetEvent(done);
        other.join();
        CloseHandle(taken);
        CloseHandle(done);
    }
    EXPECT_TRUE(registry.KeyExists(test::kSettingsKey)) << "the uninstall ran beside another copy";
    EXPECT_NE(Log().find("\tstart\tfailed\t" + std::string(Text(TextId::AnotherCopyRuns))), std::string::npos) << Log();
    EXPECT_NE(Log().find(EndLine("failed", 1618)), std::string::npos) << Log();
    ASSERT_EQ(shown.size(), 1u) << "only the run with a person at the screen says so in a box";
    EXPECT_EQ(shown[0], Widen(Text(TextId::AnotherCopyRuns)));
    EXPECT_TRUE(asked.empty()) << "the uninstall's question came although another copy runs";

    // A copy that crashed: its thread ended holding the mutex.
    std::thread([] {
        // Ends without its destructor: the mutex is abandoned, as by a crashed process.
        static std::optional<SingleInstance> leaked;
        leaked.emplace(std::move(*SingleInstance::TryAcquire()));
    }).join();
    EXPECT_EQ(Run({L"/uninstall", L"/silent", L"/log=" + logPath}), 0) << Log();
    EXPECT_NE(Log().find("\tstart\tok\t" + std::string(Text(TextId::LogPreviousCopyAbandoned))), std::string::npos)
        << Log();
    EXPECT_FALSE(registry.KeyExists(test::kSettingsKey));
}

// The package's run, which a console does not retry, waits for another copy to finish: it goes on
// once that copy lets the lock go, and ends with 1618 only after its bound (shortened here), the
// log saying that it waits, for how long, and what held it.
TEST_F(CommandLineRun, ThePackagesRunWaitsBoundedForAnotherCopy) {
    using namespace std::chrono_literals;
    const std::vector<std::wstring> uninstall{L"/silent", L"/package=" + root + L"\\VelSetup.msi", L"/uninstall",
                                              L"/log=" + logPath};
    const auto runHeldFor = [&](std::chrono::milliseconds held) {
        HANDLE taken = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        std::thread other([&] {
            const std::optional<SingleInstance> instance = SingleInstance::TryAcquire();
            SetEvent(taken);
            std::this_thread::sleep_for(held);
        });
        WaitForSingleObject(taken, INFINITE);
        CloseHandle(taken);
        const auto started = std::chrono::steady_clock::now();
        const int code = RunAsPackage(uninstall, "[velsetup]\r\n", root + L"\\stdout.txt");
        const auto waited = std::chrono::steady_clock::now() - started;
        other.join();
        return std::pair{code, waited};
    };
    WaitForOtherCopyAtMost(2s);
    const std::string waiting =
        "\tstart\twaiting\t" + Text(TextId::LogWaitingForOtherCopy, {Text(TextId::LogNone), "1"});

    registry.SetString(test::kSettingsKey, L"id", L"10001");
    const auto [outlasted, waitedOut] = runHeldFor(4s);
    EXPECT_EQ(outlasted, static_cast<int>(ExitCode::AnotherInstallation)) << Log();
    EXPECT_GE(waitedOut, 2s);
    EXPECT_LT(waitedOut, 4s);
    EXPECT_NE(Log().find(waiting), std::string::npos) << Log();
    EXPECT_NE(Log().find("\tstart\tfailed\t" + Text(TextId::OtherCopyOutlastedTheWait, {"1", Text(TextId::LogNone)})),
              std::string::npos)
        << Log();
    EXPECT_TRUE(registry.KeyExists(test::kSettingsKey)) << "the uninstall ran beside another copy";

    const std::size_t before = Log().size();
    const auto [after, waitedIn] = runHeldFor(1s);
    WaitForOtherCopyAtMost(kOtherCopyWaitLimit);
    EXPECT_EQ(after, 0) << Log();
    EXPECT_NE(Log().substr(before).find(waiting), std::string::npos) << Log();
    EXPECT_FALSE(registry.KeyExists(test::kSettingsKey)) << "the uninstall did not run once the other copy ended";

    // The program's own run is retried by the deployment tool: it ends at once.
    registry.SetString(test::kSettingsKey, L"id", L"10001");
    const auto held = SingleInstance::TryAcquire();
    std::thread([&] {
        EXPECT_EQ(Run({L"/uninstall", L"/silent", L"/log=" + logPath}),
                  static_cast<int>(ExitCode::AnotherInstallation));
    }).join();
}

// A program of any user that takes the lock's global name first, holding a mutex there that
// nobody may open, never makes a run end with 1618. Where the system has private namespaces the
// lock is not under that name at all; here (Wine) the run goes on and says so in its log.
TEST_F(CommandLineRun, AProgramHoldingTheLocksGlobalNameDoesNotStopTheRun) {
    registry.SetString(test::kSettingsKey, L"id", L"10001");
    PSECURITY_DESCRIPTOR nobody = nullptr;
    ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:P", SDDL_REVISION_1, &nobody, nullptr));
    SECURITY_ATTRIBUTES attributes{sizeof(attributes), nobody, FALSE};
    const HANDLE squatter = CreateMutexW(&attributes, TRUE, (std::wstring(L"Global\\") + kSingleInstanceName).c_str());
    LocalFree(nobody);
    ASSERT_NE(squatter, nullptr) << GetLastError();

    EXPECT_EQ(Run({L"/uninstall", L"/silent", L"/log=" + logPath}), 0) << Log();
    EXPECT_EQ(Log().find(Text(TextId::AnotherCopyRuns)), std::string::npos) << Log();
    if (const HANDLE boundary = CreateBoundaryDescriptorW(L"VelTest", 0)) {
        DeleteBoundaryDescriptor(boundary);
    } else {
        EXPECT_NE(Log().find("\tstart\tok\t" + std::string(Text(TextId::LogLockNameTaken))), std::string::npos)
            << Log();
    }
    EXPECT_FALSE(registry.KeyExists(test::kSettingsKey)) << "the uninstall did not run";
    CloseHandle(squatter);
}

// Under the system account the common temporary folder is open to every user: the default log
// goes to a folder under the Windows folder, where only administrators and the system can make
// one, made with the protections; a level there of another account is refused, nothing changed.
TEST(DefaultLog, OfTheSystemAccountIsInAFolderOthersCannotWrite) {
    EXPECT_EQ(DefaultLogPath(false), test::TempFolder() + L"velsetup.log");

    std::vector<std::wstring> protectedPaths;
    WitnessSecurity([&](const std::wstring& path, const SecurityFacts& facts) {
        if (facts.isProtected && facts.owner == L"S-1-5-32-544") protectedPaths.push_back(path);
    });
    const std::wstring logs = WindowsFolder() + L"Logs", folder = logs + L"\\Vel Setup";
    const bool logsThere = FolderExists(logs);
    test::RemoveTree(folder);
    // Wine has no temporary folder of the system account's own: the Windows folder's it is.
    const std::wstring path = DefaultLogPath(true);
    EXPECT_EQ(path, folder + L"\\velsetup.log");
    ASSERT_FALSE(protectedPaths.empty());
    EXPECT_EQ(protectedPaths.back(), folder) << "made with the protections";
    EXPECT_TRUE(FolderExists(folder));

    protectedPaths.clear();
    ReadSecurityThrough([&](const std::wstring& level) -> std::optional<SecurityFacts> {
        if (!SamePath(level, folder)) return std::nullopt;
        return SecurityFacts{L"S-1-5-32-545", false, {}};
    });
    try {
        DefaultLogPath(true);
        ADD_FAILURE() << "a folder of Users was taken";
    } catch (const Error& error) {
        EXPECT_EQ(error.Message(), Text(TextId::LogFolderForeign, {Narrow(folder)}));
    }
    ReadSecurityThrough(nullptr);
    WitnessSecurity(nullptr);
    EXPECT_TRUE(protectedPaths.empty());
    RemoveDirectoryW(folder.c_str());
    if (!logsThere) RemoveDirectoryW(logs.c_str());
}

// A drive's root, the Windows folder and below, the Users folder: the run ends with its exit
// code for bad answers before it asks anything of the service, and no descriptor is applied.
TEST_F(CommandLineRun, AFolderOfTheSystemEndsTheRunBeforeAnyRequest) {
    const std::wstring frontDesk = root + L"\\регистратура";
    CreateDirectoryW(frontDesk.c_str(), nullptr);
    web::test::LoopbackPeer peer({});
    int applied = 0;
    WitnessSecurity([&](const std::wstring&, const SecurityFacts&) { ++applied; });
    const std::wstring windows = WindowsFolder();
    for (const std::wstring& folder : {std::wstring(L"C:\\"), windows + L"system32\\",
                                       windows.substr(0, 3) + L"users\\", L"C:\\velserver\\..\\" + windows.substr(3)}) {
        SCOPED_TRACE(Narrow(folder));
        EXPECT_EQ(Run({L"/silent", L"/log=" + logPath, L"/code=10001", L"/password=demo", L"/installdir=" + folder,
                       L"/frontdesk=" + frontDesk, L"/proxy=127.0.0.1", L"/proxyport=" + std::to_wstring(peer.Port())}),
                  static_cast<int>(ExitCode::BadSwitches));
        EXPECT_NE(Log().find("\tanswers\tfailed\t" + SwitchSays("installdir", "Каталог ")), std::string::npos) << Log();
    }
    WitnessSecurity(nullptr);
    EXPECT_EQ(applied, 0);
    EXPECT_EQ(peer.Accepted(), 0);
    for (const TextId protectedFolder :
         {TextId::LogInstallFolderMade, TextId::LogInstallFolderProtected, TextId::LogInstallFolderAlreadyProtected}) {
        EXPECT_EQ(Log().find(Text(protectedFolder)), std::string::npos) << Log();
    }
}

}  // namespace
}  // namespace vel::unattended
