// The wizard run by a deployment tool: velsetup.exe with switches or an INI file of answers,
// no person at the screen. Each run is watched from outside while it goes on (no window of it
// or of anything it starts may show), and ends with its exit code and its log; the machine is
// then checked as after the pages: settings, packages, the running service, the driver, the
// desktop shortcut and the installed-programs entry, and after an uninstall that all of it
// went (what the user or the installed programs put into the install folder excepted). The
// entry's uninstall command for a person asks first, in a box answered from outside.

#include <gtest/gtest.h>
#include <winsock2.h>
#include <msi.h>
#include <msiquery.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cwctype>
#include <iterator>
#include <memory>
#include <optional>
#include <thread>
#include <type_traits>
#include <utility>

#include "e2e/Environment.h"
#include "support/Folders.h"
#include "support/LoopbackPeer.h"
#include "support/TrustedRoot.h"
#include "Version.h"
#include "unattended/AnswerTable.h"

namespace e2e {
namespace {

// A run that does not end within this is a failure of its own (and is ended).
constexpr auto kRunLimit = 240s;

// Logs and INI files of the runs; never inside an install folder.
const std::wstring kWork = L"C:\\e2e\\unattended\\";
const std::wstring kFrontDesk = L"C:\\e2e\\registratura";

void Say(const std::string& line) {
    std::printf("[   e2e    ] %s\n", line.c_str());
    std::fflush(stdout);
}

std::wstring Lower(std::wstring text) {
    std::transform(text.begin(), text.end(), text.begin(), [](wchar_t c) { return wchar_t(std::towlower(c)); });
    return text;
}

std::string Bytes1251(const std::wstring& text) {
    const int size = WideCharToMultiByte(1251, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(std::size_t(size), '\0');
    WideCharToMultiByte(1251, 0, text.data(), int(text.size()), out.data(), size, nullptr, nullptr);
    return out;
}

// The answers of a run, each given as a switch "/name=value" (or as the INI key "name").
using Answers = std::vector<std::pair<std::wstring, std::wstring>>;

std::wstring Answer(const Answers& answers, const std::wstring& name) {
    for (const auto& [key, value] : answers) {
        if (key == name) return value;
    }
    return {};
}

// The answer set to `value`, or added when it was not given.
void Set(Answers& answers, const std::wstring& name, const std::wstring& value) {
    for (auto& [key, given] : answers) {
        if (key == name) {
            given = value;
            return;
        }
    }
    answers.emplace_back(name, value);
}

// The demo client through the stand-in as the proxy, into `installFolder` (ending in a backslash).
Answers DemoAnswers(const Site& setup, const std::wstring& installFolder) {
    return {
        {L"code", setup.code},
        {L"password", setup.password},
        {L"installdir", installFolder},
        {L"frontdesk", kFrontDesk},
        {L"proxy", setup.proxyAddress},
        {L"proxyport", setup.proxyPort},
        {L"proxylogin", Required(L"VEL_E2E_PROXY_USER")},
        {L"proxypassword", Required(L"VEL_E2E_PROXY_PASSWORD")},
    };
}

// One argument of a command line, in double quotes when it holds a blank.
std::wstring Argument(const std::wstring& text) {
    return text.find(L' ') == std::wstring::npos ? text : L"\"" + text + L"\"";
}

std::wstring Switches(const Answers& answers) {
    std::wstring line;
    for (const auto& [name, value] : answers) line += L" " + Argument(L"/" + name + L"=" + value);
    return line;
}

// What must not show in a log: the passwords as given, and the proxy credentials as they
// travel in a header.
struct Secrets {
    std::vector<std::wstring> passwords;
    std::wstring proxyLogin;
};

Secrets SecretsOf(const Answers& answers) {
    Secrets secrets;
    for (const vel::unattended::AnswerRow& row : vel::unattended::kAnswerTable) {
        const std::wstring name(row.name.begin(), row.name.end());
        if (row.secret && !Answer(answers, name).empty()) secrets.passwords.push_back(Answer(answers, name));
    }
    secrets.proxyLogin = Answer(answers, L"proxylogin");
    return secrets;
}

std::string Base64(const std::string& bytes) {
    static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const unsigned chunk = (unsigned(std::uint8_t(bytes[i])) << 16) |
                               (i + 1 < bytes.size() ? unsigned(std::uint8_t(bytes[i + 1])) << 8 : 0u) |
                               (i + 2 < bytes.size() ? unsigned(std::uint8_t(bytes[i + 2])) : 0u);
        out += kDigits[(chunk >> 18) & 63];
        out += kDigits[(chunk >> 12) & 63];
        out += i + 1 < bytes.size() ? kDigits[(chunk >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? kDigits[chunk & 63] : '=';
    }
    return out;
}

// The text with every "%XX" turned back into its byte and "+" into a blank, whichever case its
// digits are in: an address with a password in it shows up in the clear.
std::string PercentDecoded(const std::string& text) {
    const auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && digit(text[i + 1]) >= 0 && digit(text[i + 2]) >= 0) {
            out += char(digit(text[i + 1]) * 16 + digit(text[i + 2]));
            i += 2;
        } else {
            out += text[i] == '+' ? ' ' : text[i];
        }
    }
    return out;
}

struct Log {
    std::string text;                 // as written
    std::vector<std::wstring> lines;  // without their line ends
    bool utf8 = true;
};

Log ReadLog(const std::wstring& path) {
    Log log;
    log.text = ReadBytes(path).value_or("");
    std::string text = log.text;
    if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
    const int size = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), int(text.size()), nullptr, 0);
    log.utf8 = text.empty() || size > 0;
    std::wstring wide(std::size_t(std::max(size, 0)), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), wide.data(), size);
    for (std::size_t start = 0; start < wide.size();) {
        const std::size_t end = std::min(wide.find(L'\n', start), wide.size());
        std::wstring line = wide.substr(start, end - start);
        if (line.ends_with(L'\r')) line.pop_back();
        log.lines.push_back(line);
        start = end + 1;
    }
    return log;
}

// Whether a line of the log names `cause`, case aside.
bool Names(const Log& log, const std::wstring& cause) {
    return std::any_of(log.lines.begin(), log.lines.end(),
                       [&](const std::wstring& line) { return Lower(line).find(Lower(cause)) != std::wstring::npos; });
}

// "2026-12-12 09:30:05"
bool IsTimeStamp(const std::wstring& field) {
    static const wchar_t kShape[] = L"0000-00-00 00:00:00";
    if (field.size() != std::size(kShape) - 1) return false;
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (kShape[i] == L'0' ? !std::iswdigit(field[i]) : field[i] != kShape[i]) return false;
    }
    return true;
}

// Every line "date time<TAB>step<TAB>outcome<TAB>message", and no secret in any form.
void ExpectSoundLog(const Log& log, const Secrets& secrets) {
    EXPECT_TRUE(log.utf8) << "the log is not UTF-8";
    EXPECT_FALSE(log.lines.empty()) << "the log is empty";
    for (const std::wstring& line : log.lines) {
        std::vector<std::wstring> fields;
        for (std::size_t start = 0;;) {
            const std::size_t tab = line.find(L'\t', start);
            fields.push_back(line.substr(start, tab == std::wstring::npos ? std::wstring::npos : tab - start));
            if (tab == std::wstring::npos) break;
            start = tab + 1;
        }
        EXPECT_TRUE(fields.size() == 4 && IsTimeStamp(fields[0]) && !fields[1].empty() && !fields[2].empty())
            << "a log line is not \"date time<TAB>step<TAB>outcome<TAB>message\": \"" << Utf8(line) << "\"";
        // Paths as an administrator types them: two backslashes only where a share's path starts.
        for (std::size_t at = line.find(L"\\\\"); at != std::wstring::npos; at = line.find(L"\\\\", at + 2)) {
            const bool startsPath =
                at == 0 || std::wstring_view(L" \t(\"«=,").find(line[at - 1]) != std::wstring_view::npos;
            EXPECT_TRUE(startsPath) << "a path with a doubled backslash in the log: \"" << Utf8(line) << "\"";
        }
    }
    const std::string decoded = PercentDecoded(log.text);
    for (const std::wstring& password : secrets.passwords) {
        for (const std::string& form : {Utf8(password), Bytes1251(password)}) {
            EXPECT_EQ(log.text.find(form), std::string::npos) << "the log shows the password " << Utf8(password);
            EXPECT_EQ(decoded.find(form), std::string::npos)
                << "the log shows the password " << Utf8(password) << " percent-encoded";
        }
        if (secrets.proxyLogin.empty()) continue;
        for (const std::string& credentials :
             {Utf8(secrets.proxyLogin + L":" + password), Bytes1251(secrets.proxyLogin + L":" + password)}) {
            EXPECT_EQ(log.text.find(Base64(credentials)), std::string::npos)
                << "the log shows the proxy credentials in Base64";
        }
    }
}

// A run of velsetup.exe, watched, with its log.
struct Outcome {
    WatchedRun run;
    Log log;
};

Outcome RunSetup(const std::wstring& program, const std::wstring& arguments, const std::wstring& logFile) {
    Say("run: " + Utf8(program.substr(program.find_last_of(L'\\') + 1) + L" " + arguments));
    Outcome outcome{RunWatched(program, arguments, kWork, kRunLimit), ReadLog(logFile)};
    const WatchedRun& run = outcome.run;
    std::string started;
    for (const auto& image : run.programsStarted) started += " " + Utf8(image);
    Say("  exit code " + (run.exitCode ? std::to_string(*run.exitCode) : std::string("none (ended at the limit)")) +
        " after " + std::to_string(run.took.count()) +
        " ms; programs started:" + (started.empty() ? " none" : started));
    for (const auto& line : outcome.log.lines) Say("  log| " + Utf8(line));
    return outcome;
}

// No window, no box, nothing left behind running.
void ExpectUnseen(const WatchedRun& run) {
    for (const auto& window : run.windowsSeen) ADD_FAILURE() << "a window showed during the run: " << Utf8(window);
    for (const auto& image : run.leftRunning) ADD_FAILURE() << "still running after the run: " << Utf8(image);
}

void ExpectSameFile(const std::wstring& saved, const std::wstring& served) {
    const auto savedBytes = ReadBytes(saved);
    const auto servedBytes = ReadBytes(served);
    ASSERT_TRUE(servedBytes.has_value()) << "the stand-in's package cannot be read: " << Utf8(served);
    EXPECT_TRUE(savedBytes.has_value()) << Utf8(saved) << " was not saved";
    EXPECT_TRUE(savedBytes == servedBytes) << Utf8(saved) << " differs from the package served";
}

// The machine after an installation with these answers, as after the pages. Under the Windows
// Installer package the package's entry stands for the installation: none of ours, no copy.
enum class Entry { Ours, Package };
void ExpectInstalled(const Site& setup, const Answers& answers, Entry entry = Entry::Ours) {
    std::wstring folder = Answer(answers, L"installdir");
    if (!folder.ends_with(L'\\')) folder += L'\\';
    const bool withDriver = Answer(answers, L"driver") != L"no";
    const std::pair<const wchar_t*, std::wstring> settings[] = {
        {L"id", Answer(answers, L"code")},
        {L"pass", Answer(answers, L"password")},
        {L"proxy", Answer(answers, L"proxy")},
        {L"proxyport", Answer(answers, L"proxyport")},
        {L"proxylogin", Answer(answers, L"proxylogin")},
        {L"proxypass", Answer(answers, L"proxypassword")},
        {L"service_path", folder},
        {L"path", Answer(answers, L"frontdesk")},
    };
    for (const auto& [name, expected] : settings) {
        EXPECT_EQ(Utf8(ReadSetting(name).value_or(L"(absent)")), Utf8(expected)) << "setting " << Utf8(name);
    }
    ExpectSameFile(folder + L"vel_client.exe", setup.packages + L"\\vel_client.exe");
    ExpectSameFile(folder + L"vel_service.exe", setup.packages + L"\\vel_service.exe");
    if (withDriver) ExpectSameFile(folder + L"odbc.msi", setup.packages + L"\\VFPOLEDBSetup.msi");
    EXPECT_FALSE(FileExists(folder + L"serv.bat")) << "the service script was left in the install folder";

    const ServiceInfo service = QueryService(kServiceName);
    EXPECT_TRUE(service.registered) << "the service VelService is not registered";
    EXPECT_EQ(service.state, DWORD(SERVICE_RUNNING)) << "the service VelService is not running";
    EXPECT_EQ(Utf8(Lower(service.imagePath)), Utf8(Lower(RegisteredServiceCommand(folder + L"vel_service.exe"))));
    EXPECT_EQ(DriverInstalled(), withDriver) << "the driver package is " << (withDriver ? "not " : "") << "installed";

    // An unattended run puts it where every user sees it, whoever runs it.
    const auto target = ShortcutTarget(CommonDesktopFolder() + L"vel_client.exe.lnk");
    EXPECT_TRUE(target.has_value()) << "no desktop shortcut for every user";
    EXPECT_FALSE(FileExists(DesktopFolder() + L"vel_client.exe.lnk"))
        << "the shortcut went to the running account's desktop";
    if (target) EXPECT_EQ(Utf8(Lower(*target)), Utf8(Lower(folder + L"vel_client.exe")));
    if (entry == Entry::Package) {
        EXPECT_FALSE(ReadProgramEntry().present) << "the setup program wrote its own entry beside the package's";
        EXPECT_FALSE(FileExists(folder + L"velsetup.exe")) << "a copy of the setup program is in the install folder";
        return;
    }
    for (const std::string& problem : ProgramEntryProblems(setup, folder)) ADD_FAILURE() << problem;
}

// What the wizard puts into the install folder; anything else there is the user's or was
// made by the installed programs themselves.
bool PutThereByTheWizard(const std::wstring& file) {
    const std::wstring name = Lower(file);
    return name == L"vel_client.exe" || name == L"vel_service.exe" || name == L"odbc.msi" || name == L"velsetup.exe" ||
           name == L"serv.bat";
}

// The machine after the uninstall of an installation with these answers, whose install folder
// held `before` just before the uninstall: nothing of the installation left but the driver
// package, and in the install folder whatever the wizard did not put there, named by the
// uninstall's log; the folder goes when nothing of that kind was in it.
void ExpectUninstalled(const Answers& answers, const std::vector<std::wstring>& before, const Log& log) {
    const std::wstring folder = Answer(answers, L"installdir");
    std::vector<std::wstring> others;
    std::copy_if(before.begin(), before.end(), std::back_inserter(others),
                 [](const std::wstring& name) { return !PutThereByTheWizard(name); });
    // The copy that ran the uninstall may go only once it has ended.
    WaitUntil([&] { return !FileExists(folder + L"velsetup.exe") && (!others.empty() || !FolderExists(folder)); }, 15s,
              200ms);
    EXPECT_FALSE(QueryService(kServiceName).registered) << "the service VelService is still registered";
    EXPECT_FALSE(FileExists(CommonDesktopFolder() + L"vel_client.exe.lnk")) << "the desktop shortcut is still there";
    EXPECT_FALSE(SettingsKeyExists()) << "the settings key HKLM\\Software\\VelServer is still there";
    EXPECT_FALSE(ReadProgramEntry().present) << "the installed-programs entry is still there";
    if (Answer(answers, L"driver") != L"no") EXPECT_TRUE(DriverInstalled()) << "the driver package went as well";
    std::string left;
    for (const auto& name : FilesIn(folder)) left += " " + Utf8(name);
    if (others.empty()) {
        EXPECT_FALSE(FolderExists(folder)) << "the install folder is still there, holding:" << left;
        return;
    }
    EXPECT_TRUE(FilesIn(folder) == others) << "the install folder holds:" << left;
    for (const auto& name : others) {
        EXPECT_TRUE(Names(log, name)) << "the uninstall's log does not name " << Utf8(name) << ", which stayed";
    }
}

// A clean machine, the front-desk program's folder and an empty work folder.
void Prepare(const Site& setup, const std::wstring& installFolder) {
    ResetMachine(setup, installFolder);
    RemoveTree(kWork);
    MakeFolders(kWork);
    MakeFolders(kFrontDesk);
}

// A box's text on one line of the driver's output.
std::string OneLine(const std::wstring& text) {
    std::string line = Utf8(text);
    for (std::size_t at = 0; (at = line.find("\r\n", at)) != std::string::npos;) line.replace(at, 2, " / ");
    return line;
}

std::string Code(const WatchedRun& run) { return run.exitCode ? std::to_string(*run.exitCode) : "none"; }

// The installed service stopped and its log gone: the files in its folder that a removal must
// leave as they are.
std::vector<std::wstring> FilesBeforeRemoval(const std::wstring& folder) {
    StopService(kServiceName);
    DeleteFileW((folder + L"vel_service.log").c_str());
    return FilesIn(folder);
}

TEST(Unattended, InstallBySwitchesThenUninstall) {
    const Site setup = SiteFor(L"VEL_E2E_PROXY_PORT");
    const Answers answers = DemoAnswers(setup, L"C:\\e2e\\velserver\\");
    const std::wstring folder = Answer(answers, L"installdir");
    Prepare(setup, folder);
    const std::wstring logFile = kWork + L"velsetup.log";

    const Outcome install = RunSetup(setup.velsetup, L"/silent" + Switches(answers) + L" /log=" + logFile, logFile);
    ASSERT_EQ(Code(install.run), "0");
    ExpectUnseen(install.run);
    ExpectSoundLog(install.log, SecretsOf(answers));
    ExpectInstalled(setup, answers);

    // The service stopped by an administrator, who also cleared its log: the uninstall finds
    // only what the wizard put there, and takes the folder too.
    const std::vector<std::wstring> before = FilesBeforeRemoval(folder);

    // The client program open at the front desk: its file cannot go, the log says so, and the
    // settings and the entry stay for a second go once it is closed.
    const std::wstring clientProgram = folder + L"vel_client.exe";
    Process client = Process::Start(clientProgram, L"", folder);
    ASSERT_TRUE(WaitUntil([&] { return !TopWindows(client.Id()).empty(); }, 20s)) << "the client program did not open";
    const std::wstring blockedLog = kWork + L"blocked.log";
    const Outcome blocked = RunSetup(setup.velsetup, L"/uninstall /silent /log=" + blockedLog, blockedLog);
    EXPECT_EQ(Code(blocked.run), "10");
    ExpectUnseen(blocked.run);
    ExpectSoundLog(blocked.log, SecretsOf(answers));
    EXPECT_TRUE(FileExists(clientProgram) && Names(blocked.log, clientProgram))
        << "the log does not name the client program, which stayed";
    EXPECT_TRUE(ReadProgramEntry().present && SettingsKeyExists())
        << "the entry or the settings went: the uninstall cannot be run again";
    for (HWND window : TopWindows(client.Id())) PostMessageW(window, WM_CLOSE, 0, 0);
    if (!client.WaitForExit(15s)) client.Kill();

    const Outcome uninstall = RunSetup(setup.velsetup, L"/uninstall /silent /log=" + logFile, logFile);
    EXPECT_EQ(Code(uninstall.run), "0");
    ExpectUnseen(uninstall.run);
    ExpectSoundLog(uninstall.log, SecretsOf(answers));
    EXPECT_TRUE(uninstall.log.text.starts_with(install.log.text) &&
                uninstall.log.lines.size() > install.log.lines.size())
        << "the uninstall did not append its lines to the log";
    ExpectUninstalled(answers, before, uninstall.log);
}

// The command of the entry's QuietUninstallString: the program, and the rest of the line.
std::pair<std::wstring, std::wstring> SplitCommand(const std::wstring& command) {
    std::size_t end = 0;
    std::wstring program;
    if (command.starts_with(L'"')) {
        end = command.find(L'"', 1);
        program = command.substr(1, end == std::wstring::npos ? std::wstring::npos : end - 1);
        end = end == std::wstring::npos ? command.size() : end + 1;
    } else {
        end = std::min(command.find(L' '), command.size());
        program = command.substr(0, end);
    }
    const std::size_t rest = command.find_first_not_of(L' ', end);
    return {program, rest == std::wstring::npos ? L"" : command.substr(rest)};
}

TEST(Unattended, InstallFromConfigFileThenUninstallByItsEntry) {
    const Site setup = SiteFor(L"VEL_E2E_PROXY_PORT");
    const Answers answers = DemoAnswers(setup, L"C:\\e2e\\Вел сервер\\");
    const std::wstring folder = Answer(answers, L"installdir");
    Prepare(setup, folder);

    // The answers in a file as an administrator writes it: a comment, the folder in quotes
    // and without its final backslash, a front-desk folder that the command line overrides.
    std::wstring text = L"; Vel Setup for the front desk's workstations\r\n[velsetup]\r\n";
    for (const auto& [name, value] : answers) {
        if (name == L"installdir") {
            text += L"installdir=\"" + folder.substr(0, folder.size() - 1) + L"\"\r\n";
        } else if (name == L"frontdesk") {
            text += L"frontdesk=C:\\e2e\\no such folder\r\n";
        } else {
            text += name + L"=" + value + L"\r\n";
        }
    }
    // What an earlier run left: other settings, each of which the answers replace.
    const std::pair<const wchar_t*, const wchar_t*> stored[] = {{L"id", L"99999"},
                                                                {L"pass", L"старый пароль"},
                                                                {L"proxy", L"127.0.0.2"},
                                                                {L"proxyport", L"3128"},
                                                                {L"service_path", L"C:\\e2e\\old place\\"},
                                                                {L"path", L"C:\\e2e\\old desk"}};
    for (const auto& [name, value] : stored) WriteSetting(name, value);
    Secrets secrets = SecretsOf(answers);
    secrets.passwords.push_back(L"старый пароль");
    const std::wstring config = kWork + L"velsetup.ini";
    WriteBytes(config, Utf8(text));
    const std::wstring logFile = kWork + L"velsetup.log";

    const Outcome install = RunSetup(
        setup.velsetup, L"-Silent /config=" + config + L" /FrontDesk=" + kFrontDesk + L" /log=" + logFile, logFile);
    ASSERT_EQ(Code(install.run), "0");
    ExpectUnseen(install.run);
    ExpectSoundLog(install.log, secrets);
    ExpectInstalled(setup, answers);

    // A file of the user's own in the install folder, then the uninstall as the installed
    // programs list starts it: the copy of the setup program in that folder.
    const std::wstring ownFile = L"мои заметки.txt";
    const std::string ownText = "Пароль от почты не здесь.\r\n";
    WriteBytes(folder + ownFile, ownText);
    const std::vector<std::wstring> before = FilesIn(folder);
    const auto [program, arguments] = SplitCommand(ReadProgramEntry().quietUninstallString);
    ASSERT_FALSE(program.empty()) << "the installed-programs entry has no QuietUninstallString";
    const std::wstring uninstallLog = kWork + L"uninstall.log";
    const Outcome uninstall = RunSetup(program, arguments + L" /log=" + uninstallLog, uninstallLog);
    EXPECT_EQ(Code(uninstall.run), "0");
    ExpectUnseen(uninstall.run);
    ExpectSoundLog(uninstall.log, secrets);
    ExpectUninstalled(answers, before, uninstall.log);
    EXPECT_EQ(ReadBytes(folder + ownFile).value_or("(gone)"), ownText) << "the user's own file was changed";
}

// A drive letter that names no drive on this machine ("Q:").
std::wstring AbsentDrive() {
    const DWORD drives = GetLogicalDrives();
    for (wchar_t letter = L'Q'; letter <= L'Y'; ++letter) {
        if (!(drives & (1u << (letter - L'A')))) return std::wstring(1, letter) + L":";
    }
    throw Failure("every drive letter from Q to Y is taken");
}

enum class Peer { StandIn, Hostile, Nobody };

struct FailureCase {
    const char* what;
    Peer peer;        // what the proxy switches point at
    Answers changed;  // over the demo answers and the log
    DWORD exitCode;
    std::wstring cause;       // what a line of the log names, case aside
    bool aboutSwitches;       // then nothing may be written on the machine
    bool defaultLog = false;  // the log asked for cannot be written: the default one tells why
};

TEST(Unattended, FailuresEndWithTheirCodeAndCause) {
    const Site setup = SiteFor(L"VEL_E2E_PROXY_PORT");
    const std::wstring folder = L"C:\\e2e\\velserver\\";
    const std::wstring nowhere = AbsentDrive();
    Prepare(setup, folder);
    // clang-format off
    const FailureCase cases[] = {
        // An unknown switch is named by its position: its text may be a mistyped password.
        {"unknown switch", Peer::StandIn, {{L"colour", L"blue"}}, 2, L"Аргумент 12: неизвестный ключ", true},
        {"switch without its value", Peer::StandIn, {{L"code", L""}}, 2, L"/code", true},
        {"port out of range", Peer::StandIn, {{L"proxyport", L"70000"}}, 2, L"/proxyport", true},
        {"answers file missing", Peer::StandIn, {{L"config", kWork + L"missing.ini"}}, 2, L"/config", true},
        {"front-desk folder missing", Peer::StandIn, {{L"frontdesk", L"C:\\e2e\\nowhere"}}, 2, L"/frontdesk", true},
        {"install folder on no drive", Peer::StandIn, {{L"installdir", nowhere + L"\\velserver\\"}}, 2, L"/installdir",
         true},
        {"log on no drive", Peer::StandIn, {{L"log", nowhere + L"\\logs\\velsetup.log"}}, 2, L"/log", true, true},
        // The system's own folders are never taken over: refused before the first request.
        {"install folder a drive's root", Peer::StandIn, {{L"installdir", L"C:\\"}}, 2, L"/installdir: Каталог C:\\", true},
        {"install folder the system folder", Peer::StandIn, {{L"installdir", L"C:\\windows\\system32\\"}}, 2,
         L"/installdir: Каталог C:\\windows\\system32\\", true},
        {"install folder the Users folder", Peer::StandIn, {{L"installdir", L"C:\\users\\"}}, 2,
         L"/installdir: Каталог C:\\users\\", true},
        {"install folder back into Windows", Peer::StandIn, {{L"installdir", L"C:\\velserver\\..\\windows\\"}}, 2,
         L"/installdir: Каталог C:\\windows\\", true},
        {"wrong password", Peer::StandIn, {{L"password", setup.password + L"x"}}, 6, kLoginRejected, false},
        {"nothing listens at the proxy port", Peer::Nobody, {}, 5, L"10061", false},
        {"client program's download cut", Peer::Hostile,
         {{L"proxylogin", L"cut@upload"}, {L"proxypassword", L"hostile-secret-7"}}, 7, L"vel_client.exe", false},
    };
    // clang-format on
    const std::wstring defaultLog = Environment(L"TEMP") + L"\\velsetup.log";
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.what);
        Answers answers = DemoAnswers(setup, folder);
        Set(answers, L"driver", L"no");
        if (c.peer == Peer::Hostile) Set(answers, L"proxyport", Required(L"VEL_E2E_HOSTILE_PORT"));
        if (c.peer == Peer::Nobody) Set(answers, L"proxyport", std::to_wstring(vel::web::test::ClosedPort()));
        Set(answers, L"log", kWork + L"failure-" + std::to_wstring(&c - cases) + L".log");
        for (const auto& [name, value] : c.changed) Set(answers, name, value);
        if (c.aboutSwitches) {
            DeleteSettings();
            RemoveTree(folder);
        }
        DeleteFileW(defaultLog.c_str());
        const Outcome outcome = RunSetup(setup.velsetup, L"/silent" + Switches(answers),
                                         c.defaultLog ? defaultLog : Answer(answers, L"log"));
        EXPECT_EQ(Code(outcome.run), std::to_string(c.exitCode));
        ExpectUnseen(outcome.run);
        ExpectSoundLog(outcome.log, SecretsOf(answers));
        EXPECT_TRUE(Names(outcome.log, c.cause)) << "no line of the log names " << Utf8(c.cause);
        if (c.aboutSwitches) {
            EXPECT_FALSE(ReadSetting(L"id").has_value()) << "the client code was stored";
            EXPECT_FALSE(SettingsKeyExists()) << "the settings key was made";
            EXPECT_FALSE(FolderExists(folder)) << "the install folder was made";
        }
    }
}

// The service inside TLS, its packages signed by their vendor: the stand-ins that speak TLS (the
// test certificates and signatures made by run-e2e, trusted in this prefix's machine store for
// the test's life), the signer's thumbprint, and what every one of them received on the wire.
struct SafeSite {
    vel::test::TrustedRoot tlsRoot{FromUnixPath(Narrow(Required(L"VEL_E2E_TLS_ROOT")))};
    std::wstring signedFiles = FromUnixPath(Narrow(Required(L"VEL_E2E_SIGNED"))) + L"\\";
    vel::test::TrustedRoot codeRoot{signedFiles + L"ca.der"};
    Site setup = SiteFor(L"VEL_E2E_TLS_PORT");

    SafeSite() { setup.packages = FromUnixPath(Narrow(Required(L"VEL_E2E_SIGNED_PACKAGES"))); }
    bool Trusted() const { return tlsRoot.Trusted() && codeRoot.Trusted(); }
    std::wstring Signer() const {
        const std::string text = vel::test::ReadAll(signedFiles + L"signer.sha256");
        const std::string line = text.substr(0, text.find_first_of("\r\n"));
        return std::wstring(line.begin(), line.end());
    }
    Answers Safe(const std::wstring& folder) const {
        Answers answers = DemoAnswers(setup, folder);
        Set(answers, L"driver", L"no");  // Wine finds no signature in a signed .msi
        Set(answers, L"https", L"yes");
        Set(answers, L"signer", Signer());
        return answers;
    }
    // The client's password, or the login's address it travels in, anywhere in what a stand-in
    // that speaks TLS received: each names the first it found.
    static std::vector<std::string> PasswordsOnTheWire() {
        std::vector<std::string> found;
        for (const char* name : {"tls", "tls-refusing", "tls-otherhost", "tls-untrusted"}) {
            const std::string wire =
                vel::test::ReadAll(FromUnixPath(Narrow(Required(L"VEL_E2E_WIRES")) + "/" + name + ".wire"));
            for (const char* secret : {"pass=", "server.php", "2026"}) {
                if (wire.find(secret) != std::string::npos) found.push_back(std::string(name) + ": " + secret);
            }
        }
        return found;
    }
};

// /https=yes and /signer given once: the whole job through the proxy's tunnel, both kept for a
// refresh that gives neither. Each way the connection cannot be made safe (the proxy refuses the
// tunnel, the certificate names another host, its root is not trusted here) ends a run with 5
// and its reason in the log, the installation as it was. No stand-in ever received the client's
// password in clear.
TEST(Unattended, InsideTlsWithSignedPackagesAndNothingUnsafe) {
    const SafeSite site;
    ASSERT_TRUE(site.Trusted());
    const std::wstring folder = L"C:\\e2e\\velserver\\";
    Prepare(site.setup, folder);
    const Answers answers = site.Safe(folder);
    const std::wstring logFile = kWork + L"tls.log";
    const Outcome install =
        RunSetup(site.setup.velsetup, L"/silent" + Switches(answers) + L" /log=" + logFile, logFile);
    ASSERT_EQ(Code(install.run), "0");
    ExpectSoundLog(install.log, SecretsOf(answers));
    ExpectInstalled(site.setup, answers);
    EXPECT_EQ(ReadSetting(L"https").value_or(L"(absent)"), L"yes");
    EXPECT_TRUE(Names(install.log, L"соединение с сервисом по TLS"));
    EXPECT_TRUE(Names(install.log, L"vel_service.exe: подпись проверена"));

    const std::wstring refreshLog = kWork + L"tls-refresh.log";
    const Outcome refresh = RunSetup(site.setup.velsetup, L"/silent /log=" + refreshLog, refreshLog);
    EXPECT_EQ(Code(refresh.run), "0");
    EXPECT_TRUE(Names(refresh.log, L"соединение с сервисом по TLS")) << "the refresh left TLS";
    EXPECT_TRUE(Names(refresh.log, L"vel_client.exe: подпись проверена")) << "the refresh left the signer";
    ExpectInstalled(site.setup, answers);

    const struct {
        const wchar_t* portVariable;
        std::wstring cause;
    } unsafe[] = {
        {L"VEL_E2E_TLS_REFUSING_PORT", L"403 Forbidden"},
        {L"VEL_E2E_TLS_OTHERHOST_PORT", L"сертификат сервера выдан для другого узла"},
        {L"VEL_E2E_TLS_UNTRUSTED_PORT", L"центром сертификации, которому этот компьютер не доверяет"},
    };
    for (const auto& c : unsafe) {
        SCOPED_TRACE(Utf8(c.portVariable));
        Answers changed = answers;
        Set(changed, L"proxyport", Required(c.portVariable));
        const std::wstring failureLog = kWork + L"tls-unsafe.log";
        DeleteFileW(failureLog.c_str());
        const Outcome failed =
            RunSetup(site.setup.velsetup, L"/silent" + Switches(changed) + L" /log=" + failureLog, failureLog);
        EXPECT_EQ(Code(failed.run), "5");
        ExpectSoundLog(failed.log, SecretsOf(changed));
        EXPECT_TRUE(Names(failed.log, c.cause)) << "no line of the log names " << Utf8(c.cause);
        ExpectInstalled(site.setup, answers);
    }
    EXPECT_EQ(SafeSite::PasswordsOnTheWire(), std::vector<std::string>{});

    const Outcome uninstall = RunSetup(site.setup.velsetup, L"/uninstall /silent /log=" + logFile, logFile);
    EXPECT_EQ(Code(uninstall.run), "0");
}

// A machine with an earlier installation: its settings stored, its service running from its
// folder, and the older program's service as well. A run that gives only the proxy takes the
// rest from the stored settings, as the pages would show them.
TEST(Unattended, ReinstallRemovesFoundServicesOnlyWhenAsked) {
    const Site setup = SiteFor(L"VEL_E2E_PROXY_PORT");
    const std::wstring earlier = L"C:\\e2e\\earlier\\";
    const std::wstring older = L"C:\\e2e\\korserver\\";
    Prepare(setup, earlier);
    RemoveTree(older);
    const std::string serviceProgram = ReadBytes(setup.packages + L"\\vel_service.exe").value_or("");
    for (const auto& folder : {earlier, older}) MakeFolders(folder);
    WriteBytes(earlier + L"vel_service.exe", serviceProgram);
    WriteBytes(older + L"korservice.exe", serviceProgram);
    RegisterService(kServiceName, L"Vel Service", earlier + L"vel_service.exe", true);
    RegisterService(kOldServiceName, L"Kor Service", older + L"korservice.exe", false);
    WriteSetting(L"id", setup.code);
    WriteSetting(L"pass", setup.password);
    WriteSetting(L"service_path", earlier);
    WriteSetting(L"path", kFrontDesk);

    Answers given = DemoAnswers(setup, earlier);
    std::erase_if(given, [](const auto& answer) {
        return answer.first == L"code" || answer.first == L"password" || answer.first == L"installdir" ||
               answer.first == L"frontdesk";
    });
    Set(given, L"driver", L"no");
    Answers expected = DemoAnswers(setup, earlier);
    Set(expected, L"driver", L"no");

    const std::wstring refusedLog = kWork + L"refused.log";
    const Outcome refused = RunSetup(setup.velsetup, L"/silent" + Switches(given) + L" /log=" + refusedLog, refusedLog);
    EXPECT_EQ(Code(refused.run), "4");
    ExpectUnseen(refused.run);
    ExpectSoundLog(refused.log, SecretsOf(expected));
    EXPECT_TRUE(Names(refused.log, kServiceName) || Names(refused.log, kOldServiceName))
        << "no line of the log names the service found";
    const ServiceInfo untouched = QueryService(kServiceName);
    EXPECT_TRUE(untouched.registered && untouched.state == SERVICE_RUNNING)
        << "the earlier service was stopped or removed without /removeservices";
    EXPECT_TRUE(QueryService(kOldServiceName).registered) << "the older program's service went without /removeservices";

    const std::wstring logFile = kWork + L"velsetup.log";
    const Outcome install =
        RunSetup(setup.velsetup, L"/silent" + Switches(given) + L" /removeservices /log=" + logFile, logFile);
    ASSERT_EQ(Code(install.run), "0");
    ExpectUnseen(install.run);
    ExpectSoundLog(install.log, SecretsOf(expected));
    EXPECT_FALSE(QueryService(kOldServiceName).registered) << "the older program's service is still registered";
    ExpectInstalled(setup, expected);
}

// The system box that `program` shows, once it shows one (none when it ends first).
std::optional<Box> WaitForBoxOf(const Process& program, std::chrono::milliseconds timeout) {
    std::optional<Box> found;
    WaitUntil(
        [&] {
            for (HWND top : TopWindows(program.Id())) {
                if (ClassOf(top) == L"#32770") found = Box{top, TextOf(GetDlgItem(top, 0xFFFF)), false};
            }
            return found.has_value() || !program.Running();
        },
        timeout);
    return found;
}

// A click on the box's button with this identifier (IDYES, IDNO, IDOK), as the user's pointer gives it.
bool Press(const Box& box, int button) {
    HWND control = GetDlgItem(box.window, button);
    return control && WaitUntil([&] { return Click(control); }, 5s) &&
           WaitUntil([&] { return !IsWindow(box.window) || !IsWindowVisible(box.window); }, 10s);
}

// The entry's uninstall command as the installed-programs list runs it, for a person at the
// screen: it asks first, in a box of the setup program, and logs where it logs by default.
TEST(Unattended, UninstallByTheEntryAsksFirst) {
    const Site setup = SiteFor(L"VEL_E2E_PROXY_PORT");
    Answers answers = DemoAnswers(setup, L"C:\\e2e\\velserver\\");
    Set(answers, L"driver", L"no");
    const std::wstring folder = Answer(answers, L"installdir");
    Prepare(setup, folder);
    const std::wstring defaultLog = Environment(L"TEMP") + L"\\velsetup.log";
    DeleteFileW(defaultLog.c_str());
    const std::wstring installLog = kWork + L"velsetup.log";
    const Outcome install =
        RunSetup(setup.velsetup, L"/silent" + Switches(answers) + L" /log=" + installLog, installLog);
    ASSERT_EQ(Code(install.run), "0");

    const auto [program, arguments] = SplitCommand(ReadProgramEntry().uninstallString);
    ASSERT_FALSE(program.empty()) << "the installed-programs entry has no UninstallString";
    // Declined, then accepted.
    for (const bool accept : {false, true}) {
        SCOPED_TRACE(accept ? "accepted" : "declined");
        Say("run: " + Utf8(program + L" " + arguments) + (accept ? ", answered \"Да\"" : ", answered \"Нет\""));
        const std::vector<std::wstring> before = FilesIn(folder);
        const Process uninstall = Process::Start(program, arguments, kWork);
        ASSERT_TRUE(uninstall.Handle()) << "the uninstall command does not start";
        const std::optional<Box> question = WaitForBoxOf(uninstall, 30s);
        ASSERT_TRUE(question.has_value()) << "no box asked before the uninstall";
        Say("  box: " + OneLine(question->text));
        EXPECT_EQ(Utf8(TextOf(question->window)), Utf8(kApplicationTitle));
        EXPECT_TRUE(QueryService(kServiceName).state == SERVICE_RUNNING && ReadProgramEntry().present)
            << "the uninstall began before the answer";
        ASSERT_TRUE(Press(*question, accept ? IDYES : IDNO)) << "the box's button cannot be pressed";
        if (accept) {
            // What came of it, in a box of its own.
            const std::optional<Box> told = WaitForBoxOf(uninstall, 60s);
            ASSERT_TRUE(told.has_value()) << "no box told the outcome";
            Say("  box: " + OneLine(told->text));
            ASSERT_TRUE(Press(*told, IDOK)) << "the outcome box's OK cannot be pressed";
        }
        const auto code = uninstall.WaitForExit(60s);
        EXPECT_EQ(code ? std::to_string(*code) : "none", accept ? "0" : "1602");
        const Log log = ReadLog(defaultLog);
        for (const auto& line : log.lines) Say("  log| " + Utf8(line));
        ExpectSoundLog(log, SecretsOf(answers));
        if (accept) {
            ExpectUninstalled(answers, before, log);
        } else {
            ExpectInstalled(setup, answers);
        }
    }
}

// What of an installation a run that fails may not touch: the service, the files, the stored
// answers, the entry.
struct InstalledState {
    bool serviceRunning;
    std::wstring serviceProgram;
    std::vector<std::optional<std::string>> files;
    std::vector<std::optional<std::wstring>> settings;
    bool entry;
    bool operator==(const InstalledState&) const = default;
};

InstalledState StateOf(const std::wstring& folder) {
    InstalledState state;
    const ServiceInfo service = QueryService(kServiceName);
    state.serviceRunning = service.registered && service.state == SERVICE_RUNNING;
    state.serviceProgram = Lower(service.imagePath);
    for (const wchar_t* name : {L"vel_client.exe", L"vel_service.exe", L"odbc.msi", L"velsetup.exe"}) {
        state.files.push_back(ReadBytes(folder + name));
    }
    for (const wchar_t* name : {L"id", L"pass", L"proxy", L"proxyport", L"service_path", L"path"}) {
        state.settings.push_back(ReadSetting(name));
    }
    state.entry = ReadProgramEntry().present;
    return state;
}

// A console re-deploying to a machine already done: the installation is found and refreshed, and
// nothing of it goes before the new packages are all here, even with /removeservices.
TEST(Unattended, ReRunsRefreshAndFailuresLeaveTheInstallationAsItWas) {
    const Site setup = SiteFor(L"VEL_E2E_PROXY_PORT");
    const std::wstring folder = L"C:\\e2e\\velserver\\";
    Prepare(setup, folder);
    Answers answers = DemoAnswers(setup, folder);
    Set(answers, L"driver", L"no");
    const std::wstring logFile = kWork + L"velsetup.log";

    // The same command three times, as a start-up script at three boots: each 0, the service
    // running after each.
    for (int run = 1; run <= 3; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        const Outcome outcome = RunSetup(setup.velsetup, L"/silent" + Switches(answers) + L" /log=" + logFile, logFile);
        ASSERT_EQ(Code(outcome.run), "0");
        ExpectUnseen(outcome.run);
        ExpectSoundLog(outcome.log, SecretsOf(answers));
        ExpectInstalled(setup, answers);
    }
    const InstalledState installed = StateOf(folder);
    ASSERT_TRUE(installed.serviceRunning);

    const struct {
        const char* what;
        Peer peer;
        Answers changed;
        DWORD exitCode;
    } failures[] = {
        {"wrong password", Peer::StandIn, {{L"password", setup.password + L"x"}}, 6},
        {"a package cut short",
         Peer::Hostile,
         {{L"proxylogin", L"cut@upload"}, {L"proxypassword", L"hostile-secret-7"}},
         7},
    };
    for (const auto& c : failures) {
        SCOPED_TRACE(c.what);
        Answers changed = answers;
        if (c.peer == Peer::Hostile) Set(changed, L"proxyport", Required(L"VEL_E2E_HOSTILE_PORT"));
        for (const auto& [name, value] : c.changed) Set(changed, name, value);
        const std::wstring failureLog = kWork + L"failure-" + std::to_wstring(&c - failures) + L".log";
        const Outcome outcome = RunSetup(
            setup.velsetup, L"/silent" + Switches(changed) + L" /removeservices /log=" + failureLog, failureLog);
        EXPECT_EQ(Code(outcome.run), std::to_string(c.exitCode));
        ExpectUnseen(outcome.run);
        ExpectSoundLog(outcome.log, SecretsOf(changed));
        EXPECT_TRUE(StateOf(folder) == installed) << "the installation changed before the new one was certain";
    }
}

// The programs the watch saw the run start that stop, install or start the service or the driver.
std::vector<std::wstring> ServiceProgramsStarted(const WatchedRun& run) {
    std::vector<std::wstring> started;
    for (const std::wstring& image : run.programsStarted) {
        const std::wstring name = Lower(image.substr(image.find_last_of(L"\\/") + 1));
        if (name == L"net.exe" || name == L"vel_service.exe" || name == L"msiexec.exe" || name == L"sc.exe") {
            started.push_back(name);
        }
    }
    return started;
}

// A boot-time refresh where the file host names its packages (ETag, Last-Modified): with nothing
// changed, each package is asked for only if it changed, none comes, the service runs on as it
// was (nothing started, nothing stopped) and the run ends 0 saying so; after the file host changed
// the client program, it alone comes and the service is started again.
TEST(Unattended, ARefreshWhereNothingChangedChangesNothing) {
    Site setup = SiteFor(L"VEL_E2E_VALIDATORS_PORT");
    const std::wstring folder = L"C:\\e2e\\velserver\\";
    Prepare(setup, folder);
    const Answers answers = DemoAnswers(setup, folder);
    const auto run = [&](const Answers& given, const wchar_t* name) {
        const std::wstring logFile = kWork + name + L".log";
        Outcome outcome = RunSetup(setup.velsetup, L"/silent" + Switches(given) + L" /log=" + logFile, logFile);
        EXPECT_EQ(Code(outcome.run), "0");
        ExpectUnseen(outcome.run);
        ExpectSoundLog(outcome.log, SecretsOf(given));
        return outcome;
    };
    run(answers, L"install");
    ExpectInstalled(setup, answers);
    const InstalledState installed = StateOf(folder);
    ASSERT_TRUE(installed.serviceRunning);

    const Outcome unchanged = run(answers, L"refresh");
    EXPECT_TRUE(Names(unchanged.log, L"ничего не изменилось")) << "no line says that nothing changed";
    for (const wchar_t* file : {L"vel_client.exe", L"odbc.msi", L"vel_service.exe"}) {
        EXPECT_TRUE(Names(unchanged.log, std::wstring(file) + L": на сервере не изменился")) << Utf8(file);
        EXPECT_FALSE(Names(unchanged.log, std::wstring(file) + L", ")) << Utf8(file) << " was fetched or placed";
    }
    EXPECT_FALSE(Names(unchanged.log, L"net start VelService")) << "the service was started again";
    EXPECT_FALSE(Names(unchanged.log, L"\tservice-stop\t")) << "the service was stopped";
    const std::vector<std::wstring> started = ServiceProgramsStarted(unchanged.run);
    EXPECT_TRUE(started.empty()) << "the service or the driver was touched: " << Utf8(started.front());
    EXPECT_TRUE(StateOf(folder) == installed) << "the installation changed";
    ExpectInstalled(setup, answers);

    // The client program changes on the file host with every run from here on.
    Answers changing = answers;
    Set(changing, L"proxyport", Required(L"VEL_E2E_CHANGING_PORT"));
    const Outcome changed = run(changing, L"changed");
    EXPECT_TRUE(Names(changed.log, L"vel_client.exe, ")) << "the changed client program was not fetched";
    for (const wchar_t* file : {L"odbc.msi", L"vel_service.exe"}) {
        EXPECT_TRUE(Names(changed.log, std::wstring(file) + L": на сервере не изменился")) << Utf8(file);
    }
    EXPECT_FALSE(Names(changed.log, L"ничего не изменилось"));
    // A program that ends at once may end before the watch sees it: the log says what ran.
    EXPECT_TRUE(Names(changed.log, L"\tservice-stop\tok\t")) << "the service was not stopped for the update";
    EXPECT_TRUE(Names(changed.log, L"\tservice-start\tok\tnet start VelService"))
        << "the service was not started again";
    const auto client = ReadBytes(folder + L"vel_client.exe");
    const auto served = ReadBytes(setup.packages + L"\\vel_client.exe");
    ASSERT_TRUE(client && served);
    EXPECT_TRUE(client->starts_with(*served) && client->find("changed for run") != std::string::npos)
        << "the client program on disk is not the changed one";
    EXPECT_TRUE(ReadBytes(folder + L"vel_service.exe") == ReadBytes(setup.packages + L"\\vel_service.exe"));
    EXPECT_TRUE(StateOf(folder).serviceRunning) << "the service is not running after the refresh";
}

// No box where nobody can answer it: every silent spelling of other installers, and a "/silent"
// swallowed by a quoted folder ending in a backslash (which also swallows the passwords after it).
TEST(Unattended, SilentSpellingsShowNoBox) {
    const Site setup = SiteFor(L"VEL_E2E_PROXY_PORT");
    const std::wstring folder = L"C:\\e2e\\velserver\\";
    Prepare(setup, folder);
    Answers answers = DemoAnswers(setup, folder);
    Set(answers, L"driver", L"no");
    const std::wstring logFile = kWork + L"silent.log";
    const std::wstring secret = Answer(answers, L"password");
    const struct {
        const char* what;
        std::wstring arguments;
        const char* exitCode;
    } cases[] = {
        {"/verysilent, refused", L"/VERYSILENT /colour=blue /log=" + logFile, "2"},
        {"/quiet, refused", L"/quiet /proxyport=70000 /log=" + logFile, "2"},
        {"/qn, refused", L"/qn /colour=blue /log=" + logFile, "2"},
        {"/s, refused", L"-S /colour=blue /log=" + logFile, "2"},
        {"swallowed by a quoted folder",
         L"/log=" + logFile + L" \"/installdir=C:\\e2e\\Vel server\\\" /silent /password=" + secret, "2"},
        {"/qn, installing", L"/qn" + Switches(answers) + L" /log=" + logFile, "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DeleteFileW(logFile.c_str());
        const Outcome outcome = RunSetup(setup.velsetup, c.arguments, logFile);
        EXPECT_EQ(Code(outcome.run), c.exitCode);
        ExpectUnseen(outcome.run);
        ExpectSoundLog(outcome.log, SecretsOf(answers));
        EXPECT_TRUE(outcome.log.lines.size() >= 2 &&
                    outcome.log.lines[0].find(L"\tstart\tok\tvelsetup.exe ") != std::wstring::npos)
            << "no start line before the outcome";
    }
    ExpectInstalled(setup, answers);
}

// The log of a run never depends on its passwords: the same runs with passwords of 1, 2 and 30
// characters, and again with others of those lengths, write the same lines (the time aside).
TEST(Unattended, LogsAreTheSameWhateverThePasswords) {
    const Site setup = SiteFor(L"VEL_E2E_PROXY_PORT");
    const std::wstring folder = L"C:\\e2e\\velserver\\";
    Prepare(setup, folder);
    const std::wstring logFile = kWork + L"secrets.log";
    const std::wstring iniFile = kWork + L"secrets.ini";
    // Without the time of each line.
    const auto linesOf = [](const Log& log) {
        std::vector<std::wstring> lines;
        for (const std::wstring& line : log.lines)
            lines.push_back(line.substr(std::min(line.find(L'\t'), line.size())));
        return lines;
    };
    const std::pair<std::wstring, std::wstring> secrets[] = {
        {L"0", L"1"},
        {L"ab", L"юя"},
        {std::wstring(30, L'q'), L"секрет длиной тридцать символов"},
    };
    enum class Way { CommandLine, AnswersFile, Refused };
    for (const auto& [one, other] : secrets) {
        for (const Way way : {Way::CommandLine, Way::AnswersFile, Way::Refused}) {
            SCOPED_TRACE(Utf8(one) + " / way " + std::to_string(int(way)));
            std::vector<std::wstring> seen[2];
            for (int which = 0; which < 2; ++which) {
                const std::wstring password = which == 0 ? one : other;
                Answers answers = DemoAnswers(setup, folder);
                Set(answers, L"driver", L"no");
                Set(answers, L"password", password);  // refused by the service: the run ends at the login
                std::wstring arguments = L"/silent /log=" + logFile;
                if (way == Way::AnswersFile) {
                    std::string ini = "[velsetup]\r\n";
                    for (const auto& [name, value] : answers) ini += Utf8(name) + "=\"" + Utf8(value) + "\"\r\n";
                    WriteBytes(iniFile, ini);
                    arguments += L" /config=" + iniFile;
                } else {
                    arguments += Switches(answers);
                }
                if (way == Way::Refused) arguments += L" /colour=blue";
                DeleteFileW(logFile.c_str());
                const Outcome outcome = RunSetup(setup.velsetup, arguments, logFile);
                EXPECT_EQ(Code(outcome.run), way == Way::Refused ? "2" : "6");
                seen[which] = linesOf(outcome.log);
                // A password of a character or two is in any log by chance ("0" in the date): for
                // those, the same lines with another one are what shows it is not there.
                Secrets secretsOf = SecretsOf(answers);
                std::erase_if(secretsOf.passwords, [](const std::wstring& p) { return p.size() < 4; });
                ExpectSoundLog(outcome.log, secretsOf);
            }
            EXPECT_EQ(seen[0], seen[1]);
        }
    }
}

// As a start-up script runs it: from System32, the setup program and its answers file (UTF-16,
// big-endian) on the share, the file named without a folder, the install folder three levels deep.
TEST(Unattended, AsAStartUpScriptRunsIt) {
    const Site setup = SiteFor(L"VEL_E2E_PROXY_PORT");
    const std::wstring folder = L"C:\\e2e\\три\\уровня\\вниз\\";
    Prepare(setup, folder);
    RemoveTree(L"C:\\e2e\\три");
    const std::wstring share = kWork + L"share\\";
    MakeFolders(share);
    ASSERT_TRUE(CopyFileW(setup.velsetup.c_str(), (share + L"velsetup.exe").c_str(), FALSE));
    Answers answers = DemoAnswers(setup, folder);
    Set(answers, L"driver", L"no");
    std::wstring ini = L"[velsetup]\r\n";
    for (const auto& [name, value] : answers) ini += name + L"=" + value + L"\r\n";
    std::string bigEndian = "\xFE\xFF";
    for (const wchar_t ch : ini) {
        bigEndian += char((ch >> 8) & 0xFF);
        bigEndian += char(ch & 0xFF);
    }
    WriteBytes(share + L"velsetup.ini", bigEndian);
    const std::wstring logFile = kWork + L"startup.log";
    Say("run: (from C:\\windows\\system32) velsetup.exe /silent /config=velsetup.ini");
    const WatchedRun run = RunWatched(share + L"velsetup.exe", L"/silent /config=velsetup.ini /log=" + logFile,
                                      Environment(L"SystemRoot") + L"\\system32", kRunLimit);
    const Log log = ReadLog(logFile);
    for (const auto& line : log.lines) Say("  log| " + Utf8(line));
    EXPECT_EQ(Code(run), "0");
    ExpectUnseen(run);
    ExpectSoundLog(log, SecretsOf(answers));
    ExpectInstalled(setup, answers);
}

// ---- The Windows Installer package, run by Wine's msiexec as a console or Group Policy runs it.
// The cases share one machine, one after another, each starting from a clean one.

const std::wstring kMsiexec = L"C:\\windows\\system32\\msiexec.exe";
const std::wstring kProgramFolder = L"C:\\Program Files\\Vel Setup\\";
const std::wstring kUpgradeCode = L"{5D7A3E2B-9C41-4F0E-8B6D-1A2C3E4F5061}";

std::wstring BuildFile(const std::string& relative) {
    return FromUnixPath(Narrow(Required(L"VEL_E2E_BUILD")) + "/" + relative);
}

// What a query of the package's tables gives, one row a string (its fields joined by tabs).
std::vector<std::wstring> QueryPackage(const std::wstring& package, const std::wstring& query) {
    MSIHANDLE database = 0, view = 0;
    std::vector<std::wstring> rows;
    if (MsiOpenDatabaseW(package.c_str(), MSIDBOPEN_READONLY, &database) != ERROR_SUCCESS)
        throw Failure("the package cannot be opened");
    if (MsiDatabaseOpenViewW(database, query.c_str(), &view) == ERROR_SUCCESS &&
        MsiViewExecute(view, 0) == ERROR_SUCCESS) {
        MSIHANDLE record = 0;
        while (MsiViewFetch(view, &record) == ERROR_SUCCESS) {
            std::wstring row;
            for (UINT field = 1; field <= MsiRecordGetFieldCount(record); ++field) {
                wchar_t buffer[2048] = {};
                DWORD size = 2048;
                MsiRecordGetStringW(record, field, buffer, &size);
                row += (field > 1 ? L"\t" : L"") + std::wstring(buffer);
            }
            rows.push_back(row);
            MsiCloseHandle(record);
        }
        MsiCloseHandle(view);
    }
    MsiCloseHandle(database);
    return rows;
}

std::wstring ProductCodeOf(const std::wstring& package) {
    const auto rows = QueryPackage(package, L"SELECT `Value` FROM `Property` WHERE `Property` = 'ProductCode'");
    return rows.empty() ? L"" : rows.front();
}

// The packages of the build (this one and the older one that the tests upgrade from) that
// Windows Installer knows as installed, by product code. (Wine's msiexec forgets the upgrade code
// of both when a newer package removes an older one, so the related products are not listed.)
std::vector<std::wstring> InstalledPackages() {
    std::vector<std::wstring> codes;
    for (const std::string package : {"VelSetup.msi", "tests/e2e/VelSetup-older.msi"}) {
        const std::wstring code = ProductCodeOf(BuildFile(package));
        if (MsiQueryProductStateW(code.c_str()) == INSTALLSTATE_DEFAULT) codes.push_back(code);
    }
    return codes;
}

// The installer's verbose log as lines (in the system's ANSI code page, or UTF-16 with its mark);
// `beforeDump`: its bytes up to Wine's closing list of every property's value.
struct InstallerLog {
    std::string bytes, beforeDump;
    std::vector<std::wstring> lines;
};

InstallerLog ReadInstallerLog(const std::wstring& path) {
    InstallerLog log;
    log.bytes = ReadBytes(path).value_or("");
    std::wstring wide;
    if (log.bytes.starts_with("\xFF\xFE")) {
        wide.assign(reinterpret_cast<const wchar_t*>(log.bytes.data() + 2), (log.bytes.size() - 2) / 2);
    } else {
        const int size = MultiByteToWideChar(CP_ACP, 0, log.bytes.data(), int(log.bytes.size()), nullptr, 0);
        wide.assign(std::size_t(size), L'\0');
        MultiByteToWideChar(CP_ACP, 0, log.bytes.data(), int(log.bytes.size()), wide.data(), size);
    }
    for (std::size_t start = 0; start < wide.size();) {
        const std::size_t end = std::min(wide.find(L'\n', start), wide.size());
        std::wstring line = wide.substr(start, end - start);
        if (line.ends_with(L'\r')) line.pop_back();
        log.lines.push_back(line);
        start = end + 1;
    }
    std::size_t dump = log.bytes.find("\nProperty(");
    if (dump == std::string::npos) dump = log.bytes.find("P\0r\0o\0p\0e\0r\0t\0y\0(\0");
    log.beforeDump = log.bytes.substr(0, dump);
    return log;
}

bool LogNames(const InstallerLog& log, const std::wstring& text) {
    return std::any_of(log.lines.begin(), log.lines.end(),
                       [&](const std::wstring& line) { return line.find(text) != std::wstring::npos; });
}

// No password in the installer's log in any form the package's code could give it (UTF-8, the
// ANSI code page, UTF-16, Base64, the proxy's credentials as a header carries them), but in Wine's closing list of every property, which Windows
// writes with stars for the hidden ones.
void ExpectNoSecretInInstallerLog(const InstallerLog& log, const Secrets& secrets) {
    EXPECT_LT(log.beforeDump.size(), log.bytes.size()) << "no closing list of properties: is this Wine's log?";
    for (const std::wstring& password : secrets.passwords) {
        const std::string utf16(reinterpret_cast<const char*>(password.data()), password.size() * sizeof(wchar_t));
        for (const std::string& form : {Utf8(password), Bytes1251(password), utf16, Base64(Utf8(password))}) {
            EXPECT_EQ(log.beforeDump.find(form), std::string::npos)
                << "the installer's log shows the password " << Utf8(password);
        }
        if (secrets.proxyLogin.empty()) continue;
        for (const std::wstring& credentials : {secrets.proxyLogin + L":" + password}) {
            for (const std::string& form : {Base64(Utf8(credentials)), Base64(Bytes1251(credentials))}) {
                EXPECT_EQ(log.beforeDump.find(form), std::string::npos)
                    << "the installer's log shows the proxy credentials in Base64";
            }
        }
    }
}

// A run of msiexec with a verbose log; its exit code as the process gives it (not cut to a byte).
struct PackageRun {
    WatchedRun run;
    InstallerLog log;
};

PackageRun RunMsiexec(const std::wstring& arguments, const std::wstring& logFile) {
    Say("run: msiexec " + Utf8(arguments));
    DeleteFileW(logFile.c_str());
    PackageRun outcome{RunWatched(kMsiexec, arguments + L" /l*v " + logFile, kWork, kRunLimit), {}};
    outcome.log = ReadInstallerLog(logFile);
    Say("  exit code " + Code(outcome.run) + " after " + std::to_string(outcome.run.took.count()) + " ms");
    for (const auto& line : outcome.log.lines) {
        if (line.starts_with(L"Vel Setup: ")) Say("  msi log| " + Utf8(line));
    }
    return outcome;
}

// An answer's property in the package, by the answer's name.
std::wstring PropertyOf(const std::wstring& name) {
    for (const vel::unattended::AnswerRow& row : vel::unattended::kAnswerTable) {
        if (std::wstring(row.name.begin(), row.name.end()) == name)
            return std::wstring(row.property.begin(), row.property.end());
    }
    ADD_FAILURE() << "no answer " << Utf8(name) << " in the table of answers";
    return name;
}

// The properties of the answers: NAME="value".
std::wstring Properties(const Answers& answers) {
    std::wstring line;
    for (const auto& [name, value] : answers) {
        const std::wstring upper = PropertyOf(name);
        std::wstring plain = value;
        if (name == L"installdir" && plain.ends_with(L'\\')) plain.pop_back();
        line += L" " + upper + L"=\"" + plain + L"\"";
    }
    return line;
}

// A clean machine with no package of ours installed.
void PreparePackage(const Site& setup, const std::wstring& installFolder) {
    for (const std::wstring& code : InstalledPackages()) {
        RunWatched(kMsiexec, L"/x " + code + L" /qn", kWork, kRunLimit);
    }
    Prepare(setup, installFolder);
    RemoveTree(kProgramFolder);
}

// Nothing of ours on the machine: no package, no program folder, and what ExpectUninstalled checks.
void ExpectNothingOfOurs(const Answers& answers, const std::vector<std::wstring>& before, const Log& log) {
    EXPECT_TRUE(InstalledPackages().empty()) << "Windows Installer still knows the package as installed";
    std::string left;
    for (const auto& name : FilesIn(kProgramFolder)) left += " " + Utf8(name);
    EXPECT_FALSE(FolderExists(kProgramFolder)) << Utf8(kProgramFolder) << " is still there, holding:" << left;
    ExpectUninstalled(answers, before, log);
}

// The package's tables as Group Policy's installation depends on them: the actions that run
// the setup program deferred, as the system account, their data kept out of the log; the
// passwords hidden; the answers' properties allowed through from the command line.
TEST(Package, TablesAsTheInstallationAsTheSystemNeedsThem) {
    const std::wstring package = BuildFile("VelSetup.msi");
    const std::vector<std::wstring> actions = QueryPackage(package, L"SELECT `Action`, `Type` FROM `CustomAction`");
    for (const wchar_t* name :
         {L"VelSetupInstall", L"VelSetupUninstall", L"VelSetupInstallData", L"VelSetupUninstallData"}) {
        const auto found = std::find_if(actions.begin(), actions.end(), [&](const std::wstring& row) {
            return row.starts_with(std::wstring(name) + L"\t");
        });
        ASSERT_NE(found, actions.end()) << "no custom action " << Utf8(name);
        const int type = std::stoi(found->substr(found->find(L'\t') + 1));
        EXPECT_TRUE(type & 0x2000) << Utf8(name) << ": its target (the data) is not hidden from the log";
        if (!std::wstring(name).ends_with(L"Data")) {
            EXPECT_EQ(type & 0x0C00, 0x0C00) << Utf8(name) << " is not deferred without impersonation (" << type << ")";
        }
    }
    const auto property = [&](const wchar_t* name) {
        const auto rows =
            QueryPackage(package, L"SELECT `Value` FROM `Property` WHERE `Property` = '" + std::wstring(name) + L"'");
        return L";" + (rows.empty() ? std::wstring() : rows.front()) + L";";
    };
    // Every answer's property allowed through; the passwords, every other secret answer and the
    // actions' data hidden, no other answer.
    const auto names = [&](const wchar_t* list, const std::wstring& name) {
        return property(list).find(L";" + name + L";") != std::wstring::npos;
    };
    for (const wchar_t* hidden : {L"PASSWORD", L"PROXYPASSWORD", L"VelSetupInstall", L"VelSetupUninstall"}) {
        EXPECT_TRUE(names(L"MsiHiddenProperties", hidden)) << "MsiHiddenProperties does not name " << Utf8(hidden);
    }
    for (const vel::unattended::AnswerRow& row : vel::unattended::kAnswerTable) {
        const std::wstring answer(row.property.begin(), row.property.end());
        EXPECT_EQ(names(L"MsiHiddenProperties", answer), row.secret)
            << "MsiHiddenProperties " << (row.secret ? "does not name " : "names ") << Utf8(answer);
        EXPECT_TRUE(names(L"SecureCustomProperties", answer))
            << "SecureCustomProperties does not name " << Utf8(answer);
    }
    EXPECT_TRUE(names(L"SecureCustomProperties", L"CONFIG")) << "SecureCustomProperties does not name CONFIG";
    EXPECT_EQ(property(L"ALLUSERS"), L";1;") << "not a package for the machine";
}

// The answers of a package case (the demo answers, install folder and driver as given), the
// machine made ready for it.
Answers PackageCase(const Site& setup, const std::wstring& folder, const wchar_t* driver) {
    Answers answers = DemoAnswers(setup, folder);
    Set(answers, L"driver", driver);
    PreparePackage(setup, folder);
    return answers;
}

// msiexec /i of the build's package with the answers as properties; no window of it shows.
PackageRun InstallByProperties(const Answers& answers, const std::wstring& logName) {
    const PackageRun install =
        RunMsiexec(L"/i " + BuildFile("VelSetup.msi") + L" /qn" + Properties(answers), kWork + logName);
    ExpectUnseen(install.run);
    return install;
}

// msiexec /i with the answers as properties, then msiexec /x: the machine as after the pages,
// the package's entry alone; nothing of ours left after the removal; no password in either log.
TEST(Package, InstallByPropertiesThenRemove) {
    const Site setup = SiteFor(L"VEL_E2E_PROXY_PORT");
    Answers answers = PackageCase(setup, L"C:\\e2e\\velserver\\", L"no");
    const std::wstring folder = Answer(answers, L"installdir");
    const std::wstring package = BuildFile("VelSetup.msi");

    const PackageRun install = InstallByProperties(answers, L"install.msi.log");
    ASSERT_EQ(Code(install.run), "0");
    ExpectInstalled(setup, answers, Entry::Package);
    EXPECT_TRUE(FileExists(kProgramFolder + L"velsetup.exe"));
    EXPECT_EQ(InstalledPackages(), std::vector<std::wstring>{ProductCodeOf(package)});
    EXPECT_TRUE(LogNames(install.log, L"\tanswers\tok\tкод клиента " + setup.code))
        << "the run's lines are not in the installer's log";
    ExpectNoSecretInInstallerLog(install.log, SecretsOf(answers));

    const std::vector<std::wstring> before = FilesBeforeRemoval(folder);
    const PackageRun removal = RunMsiexec(L"/x " + package + L" /qn", kWork + L"remove.msi.log");
    EXPECT_EQ(Code(removal.run), "0");
    ExpectUnseen(removal.run);
    Log lines;
    for (const auto& line : removal.log.lines) {
        if (line.starts_with(L"Vel Setup: ")) lines.lines.push_back(line);
    }
    ExpectNothingOfOurs(answers, before, lines);
    ExpectNoSecretInInstallerLog(removal.log, SecretsOf(answers));
}

// HTTPS and SIGNER as the package's properties: the whole job inside TLS with signed packages,
// through msiexec, then its removal.
TEST(Package, InsideTlsWithSignedPackagesByProperties) {
    const SafeSite site;
    ASSERT_TRUE(site.Trusted());
    const std::wstring folder = L"C:\\e2e\\velserver\\";
    PreparePackage(site.setup, folder);
    const Answers answers = site.Safe(folder);
    const PackageRun install = InstallByProperties(answers, L"tls.msi.log");
    ASSERT_EQ(Code(install.run), "0");
    ExpectInstalled(site.setup, answers, Entry::Package);
    EXPECT_EQ(ReadSetting(L"https").value_or(L"(absent)"), L"yes");
    EXPECT_TRUE(LogNames(install.log, L"соединение с сервисом по TLS"));
    EXPECT_TRUE(LogNames(install.log, L"vel_service.exe: подпись проверена"));
    ExpectNoSecretInInstallerLog(install.log, SecretsOf(answers));
    EXPECT_EQ(SafeSite::PasswordsOnTheWire(), std::vector<std::string>{});
    const PackageRun removal = RunMsiexec(L"/x " + BuildFile("VelSetup.msi") + L" /qn", kWork + L"tls-remove.msi.log");
    EXPECT_EQ(Code(removal.run), "0");
}

// Group Policy's way: the package on a share with "velsetup.ini" beside it, no properties; then
// a newer package (a major upgrade) over it keeps the installation, with a clinic's own answers
// file (CONFIG) that replaces the "velsetup.ini" beside it whole: that file names another
// clinic's install folder, which the clinic's file leaves unsaid, so the stored one is kept;
// then removal by product code.
TEST(Package, AnswersBesideThePackageThenANewerPackageOverIt) {
    const Site setup = SiteFor(L"VEL_E2E_PROXY_PORT");
    Answers answers = PackageCase(setup, L"C:\\e2e\\Вел сервер\\", L"no");
    const std::wstring folder = Answer(answers, L"installdir");
    const std::wstring share = kWork + L"share\\", newer = kWork + L"newer\\";
    MakeFolders(share);
    MakeFolders(newer);
    ASSERT_TRUE(CopyFileW(BuildFile("tests/e2e/VelSetup-older.msi").c_str(), (share + L"VelSetup.msi").c_str(), FALSE));
    ASSERT_TRUE(CopyFileW(BuildFile("VelSetup.msi").c_str(), (newer + L"VelSetup.msi").c_str(), FALSE));
    std::wstring ini = L"[velsetup]\r\n";
    for (const auto& [name, value] : answers) ini += name + L"=" + value + L"\r\n";
    // The newer package beside the same answers, as an administrator puts it on the share: an
    // upgrade runs the install again, which takes the proxy only from its answers.
    WriteBytes(share + L"velsetup.ini", Utf8(ini));
    std::wstring otherClinic = L"[velsetup]\r\n", clinic = L"[velsetup]\r\n";
    for (const auto& [name, value] : answers) {
        otherClinic += name + L"=" + (name == L"installdir" ? L"C:\\e2e\\clinic07\\" : value) + L"\r\n";
        if (name != L"installdir") clinic += name + L"=" + value + L"\r\n";
    }
    WriteBytes(newer + L"velsetup.ini", Utf8(otherClinic));
    WriteBytes(newer + L"clinic12.ini", Utf8(clinic));

    const PackageRun older = RunMsiexec(L"/i " + share + L"VelSetup.msi /qn", kWork + L"older.msi.log");
    ASSERT_EQ(Code(older.run), "0");
    ExpectInstalled(setup, answers, Entry::Package);
    ExpectNoSecretInInstallerLog(older.log, SecretsOf(answers));

    const PackageRun upgrade =
        RunMsiexec(L"/i " + newer + L"VelSetup.msi /qn CONFIG=clinic12.ini", kWork + L"upgrade.msi.log");
    ASSERT_EQ(Code(upgrade.run), "0");
    EXPECT_TRUE(LogNames(upgrade.log, L"\tanswers\tok\tкод клиента " + setup.code))
        << "the newer package did not run the installation";
    EXPECT_TRUE(LogNames(upgrade.log, L"\tconfig\tok\tответы из файла " + newer + L"clinic12.ini"));
    EXPECT_FALSE(FolderExists(L"C:\\e2e\\clinic07")) << "the other clinic's file beside the package was read";
    ExpectInstalled(setup, answers, Entry::Package);
    EXPECT_EQ(InstalledPackages(), std::vector<std::wstring>{ProductCodeOf(newer + L"VelSetup.msi")})
        << "the older package is still installed beside the newer";
    EXPECT_TRUE(FileExists(kProgramFolder + L"velsetup.exe"));

    const std::vector<std::wstring> before = FilesBeforeRemoval(folder);
    const PackageRun removal =
        RunMsiexec(L"/x " + ProductCodeOf(newer + L"VelSetup.msi") + L" /qn", kWork + L"remove.msi.log");
    EXPECT_EQ(Code(removal.run), "0");
    ExpectNothingOfOurs(answers, before, Log{});
}

// The package's entry in the installed programs (the 64-bit view, as the package is 64-bit):
// what Programs and Features and the consoles' inventories read.
bool PackageEntryPresent(const std::wstring& product) {
    HKEY key = nullptr;
    const std::wstring path = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + product;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ | KEY_WOW64_64KEY, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

// The package's installation removed by velsetup.exe itself, started from the package's folder
// as an administrator would: the run hands the removal to msiexec by the package's product code
// (whose removal starts velsetup.exe again, under the package, which must not hand over again
// nor find the first run's lock), so that Windows Installer forgets the package as well and
// every console's detection rule says "not installed"; msiexec's exit code is the run's.
TEST(Package, UninstallByTheProgramHandsOverToWindowsInstaller) {
    const Site setup = SiteFor(L"VEL_E2E_PROXY_PORT");
    Answers answers = PackageCase(setup, L"C:\\e2e\\velserver\\", L"no");
    const std::wstring folder = Answer(answers, L"installdir");
    const std::wstring product = ProductCodeOf(BuildFile("VelSetup.msi"));

    const PackageRun install = InstallByProperties(answers, L"install.msi.log");
    ASSERT_EQ(Code(install.run), "0");
    ASSERT_EQ(InstalledPackages(), std::vector<std::wstring>{product});
    ASSERT_TRUE(PackageEntryPresent(product)) << "no installed-programs entry of the package to see go";

    const std::vector<std::wstring> before = FilesBeforeRemoval(folder);
    const std::wstring logFile = kWork + L"handed-over.log";
    const Outcome removal = RunSetup(kProgramFolder + L"velsetup.exe", L"/uninstall /silent /log=" + logFile, logFile);
    EXPECT_EQ(Code(removal.run), "0");
    ExpectUnseen(removal.run);
    ExpectSoundLog(removal.log, SecretsOf(answers));
    EXPECT_TRUE(Names(removal.log, L"\tuninstall\tok\tустановлено пакетом Windows Installer " + product +
                                       L": удаление передано \"C:\\windows\\system32\\msiexec.exe\" /x " + product +
                                       L" /qn"))
        << "the run did not hand over to the system's msiexec by the product code";
    EXPECT_TRUE(Names(removal.log, L"\tuninstall\tok\tmsiexec завершился с кодом 0"));
    EXPECT_FALSE(Names(removal.log, L"\tservice\t")) << "the first run removed the installation itself";
    EXPECT_NE(MsiQueryProductStateW(product.c_str()), INSTALLSTATE_DEFAULT)
        << "Windows Installer still has the package installed";
    EXPECT_FALSE(PackageEntryPresent(product)) << "the package's installed-programs entry stayed";
    ExpectNothingOfOurs(answers, before, Log{});

    // Nothing left to hand over: the program's own uninstall finds nothing and says so.
    const Outcome again = RunSetup(setup.velsetup, L"/uninstall /silent /log=" + logFile, logFile);
    EXPECT_EQ(Code(again.run), "0");
    EXPECT_TRUE(Names(again.log, L"\tinstalled-programs\tok\tзаписи \"Vel Setup\" в списке программ уже не было"));
}

// A repair or a change of the installed package, which anyone on the workstation may start,
// with other proxy values: the package's own file comes back, and nothing else happens. The
// installation does not run again as the system account, so nothing is sent anywhere (a
// listener of the given port sees no connection) and the stored answers stay as they were.
TEST(Package, ARepairRestoresTheProgramAloneWhateverItsProperties) {
    const Site setup = SiteFor(L"VEL_E2E_PROXY_PORT");
    Answers answers = PackageCase(setup, L"C:\\e2e\\velserver\\", L"no");
    const std::wstring folder = Answer(answers, L"installdir");
    const std::wstring package = BuildFile("VelSetup.msi");
    const std::wstring product = ProductCodeOf(package);
    ASSERT_EQ(Code(InstallByProperties(answers, L"install.msi.log").run), "0");
    ExpectInstalled(setup, answers, Entry::Package);
    DWORD noRepair = 0, size = sizeof(noRepair);
    EXPECT_EQ(RegGetValueW(HKEY_LOCAL_MACHINE,
                           (L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + product).c_str(),
                           L"NoRepair", RRF_RT_REG_DWORD, nullptr, &noRepair, &size),
              ERROR_SUCCESS);
    EXPECT_EQ(noRepair, 1u) << "the installed programs offer to repair the package";

    const vel::web::test::LoopbackPeer listener({});
    const std::wstring theirs = L" PROXY=127.0.0.1 PROXYPORT=" + std::to_wstring(listener.Port()) + L" PROXYLOGIN=them";
    const struct {
        const char* name;
        std::wstring arguments;
        bool restores;  // velsetup.exe is deleted before, and must be back after
    } repairs[] = {
        {"repair", L"/i " + product + L" REINSTALL=ALL REINSTALLMODE=omus" + theirs, true},
        {"the installed package again", L"/i " + package + theirs, false},
    };
    for (const auto& repair : repairs) {
        SCOPED_TRACE(repair.name);
        if (repair.restores) ASSERT_TRUE(DeleteFileW((kProgramFolder + L"velsetup.exe").c_str()));
        const PackageRun run = RunMsiexec(repair.arguments + L" /qn", kWork + L"repair.msi.log");
        EXPECT_EQ(Code(run.run), "0");
        ExpectUnseen(run.run);
        EXPECT_TRUE(FileExists(kProgramFolder + L"velsetup.exe")) << "the package's own file is missing";
        EXPECT_FALSE(LogNames(run.log, L"Vel Setup: ")) << "the package's action ran";
        EXPECT_EQ(listener.Accepted(), 0) << "something connected to the port given";
        EXPECT_EQ(InstalledPackages(), std::vector<std::wstring>{product});
        ExpectInstalled(setup, answers, Entry::Package);
    }

    const std::vector<std::wstring> before = FilesBeforeRemoval(folder);
    const PackageRun removal = RunMsiexec(L"/x " + product + L" /qn", kWork + L"remove.msi.log");
    EXPECT_EQ(Code(removal.run), "0");
    ExpectNothingOfOurs(answers, before, Log{});
}

struct HandleCloser {
    void operator()(HANDLE handle) const { CloseHandle(handle); }
};
using OwnedHandle = std::unique_ptr<std::remove_pointer_t<HANDLE>, HandleCloser>;

// The lines of a log whose step and outcome are these ("\tdriver\twaiting\t"), from the last
// hand-over of the driver on (the log is appended to by every run).
std::vector<std::wstring> LinesOf(const Log& log, const std::wstring& step, const std::wstring& outcome) {
    auto from = std::find_if(log.lines.rbegin(), log.lines.rend(), [](const std::wstring& line) {
                    return line.find(L"\tdriver\tlater\t") != std::wstring::npos;
                }).base();
    if (from != log.lines.begin()) --from;
    std::vector<std::wstring> found;
    for (auto line = from; line != log.lines.end(); ++line) {
        if (line->find(L"\t" + step + L"\t" + outcome + L"\t") != std::wstring::npos) found.push_back(*line);
    }
    return found;
}

// The driver under the package, its package asking for a restart. Windows Installer's lock is
// held here (as another installation would hold it, and as the package's own does on Windows)
// while the package installs: the package ends with 0 and hands the driver over to a process of
// ours that outlives it; the driver's installation starts only once the lock is let go, writes
// its own verbose log beside ours, and its 3010 reaches our log and the settings value.
TEST(Package, TheDriverInstallsOnlyOnceTheInstallersLockIsFree) {
    Site setup = SiteFor(L"VEL_E2E_RESTART_PORT");
    setup.packages = BuildFile("packages-restart");
    Answers answers = PackageCase(setup, L"C:\\e2e\\velserver\\", L"yes");
    const std::wstring package = BuildFile("VelSetup.msi");

    OwnedHandle lock(CreateMutexW(nullptr, TRUE, L"Global\\_MSIExecute"));
    ASSERT_TRUE(lock) << "the installer's lock cannot be made";
    ASSERT_NE(GetLastError(), DWORD(ERROR_ALREADY_EXISTS)) << "something else holds the installer's lock";

    const PackageRun install = RunMsiexec(L"/i " + package + L" /qn" + Properties(answers), kWork + L"driver.msi.log");
    EXPECT_EQ(Code(install.run), "0") << "the package's code cannot tell the driver's, which comes later";
    for (const auto& window : install.run.windowsSeen)
        ADD_FAILURE() << "a window showed during the run: " << Utf8(window);
    ExpectNoSecretInInstallerLog(install.log, SecretsOf(answers));
    const auto handedOver =
        std::find_if(install.log.lines.begin(), install.log.lines.end(),
                     [](const std::wstring& line) { return line.find(L"\tdriver\tlater\t") != std::wstring::npos; });
    ASSERT_NE(handedOver, install.log.lines.end()) << "the package's run did not hand the driver over";
    const std::wstring logMark = L"в журнале ";
    ASSERT_NE(handedOver->rfind(logMark), std::wstring::npos) << Utf8(*handedOver);
    const std::wstring runLog = handedOver->substr(handedOver->rfind(logMark) + logMark.size());
    const std::wstring driverLog = runLog.substr(0, runLog.find_last_of(L'\\') + 1) + L"velsetup-driver.log";
    DeleteFileW(driverLog.c_str());
    // Held a while longer: the driver waits, in a process that outlived the package's (its
    // lines come after msiexec has ended).
    std::this_thread::sleep_for(4s);
    const Log held = ReadLog(runLog);
    EXPECT_FALSE(LinesOf(held, L"driver", L"waiting").empty()) << "the driver's process did not say that it waits";
    EXPECT_TRUE(LinesOf(held, L"driver", L"ok").empty()) << "the driver's installation started while the lock was held";
    EXPECT_FALSE(DriverInstalled()) << "the driver was installed while the installer's lock was held";
    EXPECT_FALSE(FileExists(driverLog)) << "the driver's installer ran while the lock was held";
    EXPECT_EQ(Utf8(ReadSetting(L"driver_install").value_or(L"(absent)")), "pending");

    const std::size_t linesBefore = held.lines.size();
    ReleaseMutex(lock.get());
    lock.reset();
    Log after;
    EXPECT_TRUE(WaitUntil(
        [&] {
            after = ReadLog(runLog);
            return after.lines.size() > linesBefore && after.lines.back().find(L"\tdone\t") != std::wstring::npos;
        },
        120s, 500ms))
        << "the driver's process did not end after the lock was let go";
    for (std::size_t line = linesBefore; line < after.lines.size(); ++line) Say("  log| " + Utf8(after.lines[line]));
    const std::vector<std::wstring> started = LinesOf(after, L"driver", L"ok");
    ASSERT_EQ(started.size(), 2u) << "expected the driver's start and its result";
    EXPECT_NE(started[1].find(L"код завершения 3010 (нужна перезагрузка)"), std::wstring::npos) << Utf8(started[1]);
    EXPECT_NE(after.lines.back().find(L"\tdone\trestart\tкод завершения 3010"), std::wstring::npos)
        << Utf8(after.lines.back());
    EXPECT_TRUE(after.text.starts_with(held.text)) << "the driver's lines did not go after the run's";
    ExpectSoundLog(after, SecretsOf(answers));
    EXPECT_EQ(Utf8(ReadSetting(L"driver_install").value_or(L"(absent)")), "3010");
    EXPECT_TRUE(ReadBytes(driverLog).value_or("").size() > 0) << "the driver's installer wrote no log beside ours";
    ExpectInstalled(setup, answers, Entry::Package);

    const PackageRun removal = RunMsiexec(L"/x " + package + L" /qn", kWork + L"remove.msi.log");
    EXPECT_EQ(Code(removal.run), "0");
    EXPECT_TRUE(InstalledPackages().empty());
    UninstallDriver();
}

// An older package over a newer one: the downgrade's condition refuses it with its message (in
// both packages' tables), and the newer installation stays as it was.
TEST(Package, AnOlderPackageOverANewerIsRefusedWithItsMessage) {
    const Site setup = SiteFor(L"VEL_E2E_PROXY_PORT");
    Answers answers = PackageCase(setup, L"C:\\e2e\\velserver\\", L"no");
    const std::wstring folder = Answer(answers, L"installdir");
    const std::wstring newer = BuildFile("VelSetup.msi"), older = BuildFile("tests/e2e/VelSetup-older.msi");
    const std::wstring message = L"Установлена более новая версия Vel Setup.";
    for (const std::wstring& package : {newer, older}) {
        EXPECT_EQ(QueryPackage(
                      package,
                      L"SELECT `Description` FROM `LaunchCondition` WHERE `Condition` = 'NOT WIX_DOWNGRADE_DETECTED'"),
                  std::vector<std::wstring>{message})
            << "the downgrade's message is not in " << Utf8(package);
    }

    ASSERT_EQ(Code(InstallByProperties(answers, L"newer.msi.log").run), "0");
    const InstalledState before = StateOf(folder);
    const std::optional<std::string> program = ReadBytes(kProgramFolder + L"velsetup.exe");

    // Without an interface, as consoles run it: found and refused (Wine's msiexec writes the
    // message nowhere then; Windows puts it into the log).
    const PackageRun downgrade = RunMsiexec(L"/i " + older + L" /qn" + Properties(answers), kWork + L"older.msi.log");
    EXPECT_EQ(Code(downgrade.run), "1603");
    ExpectUnseen(downgrade.run);
    EXPECT_TRUE(LogNames(downgrade.log, L"WIX_DOWNGRADE_DETECTED = " + ProductCodeOf(newer)))
        << "the newer package was not found";
    EXPECT_FALSE(LogNames(downgrade.log, L"Vel Setup: ")) << "the older package's action ran";
    // With the installer's own interface, as a person starting the package sees it: the message.
    Process shown = Process::Start(kMsiexec, L"/i " + older + L" /qb", kWork);
    const std::optional<Box> box = WaitForBoxOf(shown, 60s);
    ASSERT_TRUE(box.has_value()) << "the older package showed no box";
    Say("box: " + OneLine(box->text));
    EXPECT_EQ(Utf8(box->text), Utf8(message));
    PostMessageW(box->window, WM_COMMAND, IDOK, 0);
    EXPECT_EQ(shown.WaitForExit(30s).value_or(0), 1603u);
    EXPECT_EQ(InstalledPackages(), std::vector<std::wstring>{ProductCodeOf(newer)});
    EXPECT_TRUE(StateOf(folder) == before) << "the installation changed";
    EXPECT_TRUE(ReadBytes(kProgramFolder + L"velsetup.exe") == program) << "the newer package's program changed";
    ExpectInstalled(setup, answers, Entry::Package);

    const std::vector<std::wstring> files = FilesBeforeRemoval(folder);
    const PackageRun removal = RunMsiexec(L"/x " + ProductCodeOf(newer) + L" /qn", kWork + L"remove.msi.log");
    EXPECT_EQ(Code(removal.run), "0");
    ExpectNothingOfOurs(answers, files, Log{});
}

// A refused password fails the package (1603) with the run's reason in the installer's log, and
// leaves nothing of ours; so does a value with a line feed. A second copy of the setup program
// says so in a box and brings the running wizard to the front; the package's run waits for the
// wizard to close, then installs.
TEST(Package, FailuresLeaveNothingAndASecondCopyIsTurnedAway) {
    const Site setup = SiteFor(L"VEL_E2E_PROXY_PORT");
    Answers answers = PackageCase(setup, L"C:\\e2e\\velserver\\", L"no");
    Set(answers, L"password", L"не тот пароль");
    const std::wstring folder = Answer(answers, L"installdir");
    const std::wstring package = BuildFile("VelSetup.msi");
    // The wizard's own start writes the settings key: while it is open only the package's part counts.
    const auto expectNothingLeft = [&](bool wizardOpen) {
        EXPECT_TRUE(InstalledPackages().empty()) << "the failed package is registered as installed";
        EXPECT_FALSE(FolderExists(kProgramFolder)) << Utf8(kProgramFolder) << " stayed";
        EXPECT_TRUE(wizardOpen || !SettingsKeyExists()) << "the settings key stayed";
        EXPECT_FALSE(FolderExists(folder)) << "the install folder stayed";
        EXPECT_FALSE(QueryService(kServiceName).registered) << "a service was registered";
    };

    const PackageRun refused = InstallByProperties(answers, L"refused.msi.log");
    EXPECT_EQ(Code(refused.run), "1603");
    EXPECT_TRUE(LogNames(refused.log, L"\tlogin\tfailed\t")) << "the installer's log does not say why";
    EXPECT_TRUE(LogNames(refused.log, L"Vel Setup: velsetup.exe завершилась с кодом 6"));
    ExpectNoSecretInInstallerLog(refused.log, SecretsOf(answers));
    expectNothingLeft(false);

    // A value holding a line feed would make a line of the action's data of its own, and could
    // name another program to run as the system, or be cut at the line feed (the password
    // "demo<LF>zzz" taken as "demo"): the data is refused whole, nothing is run.
    const struct {
        const wchar_t* answer;
        const wchar_t* value;
        const wchar_t* why;
    } fedCases[] = {
        {L"proxylogin", L"x\nprogram=C:\\e2e\\not-ours.exe",
         L"дважды: значение одного из свойств содержит перевод строки"},
        {L"password", L"demo\nzzz", L"без знака «=»: значение одного из свойств содержит перевод строки"},
    };
    for (const auto& fedCase : fedCases) {
        Answers fed = answers;
        Set(fed, fedCase.answer, fedCase.value);
        const PackageRun lineFeed = InstallByProperties(fed, L"linefeed.msi.log");
        EXPECT_EQ(Code(lineFeed.run), "1603");
        EXPECT_TRUE(LogNames(lineFeed.log, fedCase.why)) << "the installer's log does not say why";
        EXPECT_FALSE(LogNames(lineFeed.log, L"\tlogin\t")) << "the program ran";
        expectNothingLeft(false);
    }

    // The wizard open at the screen: an unattended run is turned away at once.
    WizardApp first = WizardApp::Start(setup.velsetup);
    Set(answers, L"password", setup.password);
    const std::wstring logFile = kWork + L"second.log";
    const Outcome unattended = RunSetup(setup.velsetup, L"/silent /uninstall /log=" + logFile, logFile);
    EXPECT_EQ(Code(unattended.run), "1618");
    EXPECT_TRUE(Names(unattended.log, L"уже работает другая копия velsetup.exe"));

    // A second wizard: its box, then the first wizard's window in front.
    Process second = Process::Start(setup.velsetup);
    HWND box = nullptr;
    ASSERT_TRUE(WaitUntil(
        [&] {
            for (HWND top : TopWindows(second.Id())) {
                if (ClassOf(top) == L"#32770") box = top;
            }
            return box != nullptr || !second.Running();
        },
        20s))
        << "the second copy showed no box";
    ASSERT_NE(box, nullptr) << "the second copy ended without a box";
    wchar_t text[1024] = {};
    GetWindowTextW(GetDlgItem(box, 0xFFFF), text, 1024);
    Say("second copy's box: " + OneLine(text));
    EXPECT_TRUE(std::wstring(text).starts_with(L"Программа установки Vel Setup уже запущена")) << Utf8(text);
    PostMessageW(box, WM_COMMAND, IDOK, 0);
    const auto code = second.WaitForExit(15s);
    EXPECT_EQ(code.value_or(0), 1618u);
    EXPECT_TRUE(WaitUntil([&] { return GetForegroundWindow() == first.Window(); }, 5s))
        << "the running wizard's window was not brought to the front";

    // The package's run, whose failure the console would not retry, waits for the wizard (at
    // most ten minutes), saying what holds it, and installs once the wizard is closed.
    std::optional<PackageRun> beside;
    std::thread waiting(
        [&] { beside = RunMsiexec(L"/i " + package + L" /qn" + Properties(answers), kWork + L"beside.msi.log"); });
    std::this_thread::sleep_for(8s);
    EXPECT_FALSE(beside.has_value()) << "the package did not wait for the wizard";
    // Windows Installer has registered the product by then (its action runs inside the
    // installation): what shows that our part waits is an install folder not yet made.
    EXPECT_FALSE(FolderExists(folder)) << "the package installed beside the wizard";
    first.Close();
    waiting.join();
    ASSERT_TRUE(beside.has_value());
    EXPECT_EQ(Code(beside->run), "0");
    EXPECT_TRUE(LogNames(beside->log, L"\tstart\twaiting\tработает другая копия velsetup.exe (velsetup.exe (процесс "))
        << "the installer's log does not say what held the package";
    EXPECT_TRUE(LogNames(beside->log, L"установка пакета ждёт её завершения не дольше 10 мин"));
    EXPECT_EQ(InstalledPackages(), std::vector<std::wstring>{ProductCodeOf(package)});
    FilesBeforeRemoval(folder);
    const PackageRun removal = RunMsiexec(L"/x " + package + L" /qn", kWork + L"remove.msi.log");
    EXPECT_EQ(Code(removal.run), "0");
    expectNothingLeft(false);
}

// The outcome of the last run as inventory reads it: setup_exit_code (REG_DWORD) beside the
// settings; none when the key or the value is not there.
std::optional<DWORD> StatusExitCode() {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"Software\\VelServer", 0, KEY_READ | KEY_WOW64_32KEY, &key) != ERROR_SUCCESS)
        return std::nullopt;
    DWORD type = 0, value = 0, size = sizeof(value);
    const LONG read = RegQueryValueExW(key, L"setup_exit_code", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
    RegCloseKey(key);
    if (read != ERROR_SUCCESS || type != REG_DWORD) return std::nullopt;
    return value;
}

// "2026-12-12T09:30:05"
bool IsIsoLocalTime(const std::wstring& text) {
    static const wchar_t kShape[] = L"0000-00-00T00:00:00";
    if (text.size() != std::size(kShape) - 1) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (kShape[i] == L'0' ? !std::iswdigit(text[i]) : text[i] != kShape[i]) return false;
    }
    return true;
}

// Everything of ours a person, a console or an inventory could see on the machine.
struct Visible {
    InstalledState installed;
    bool key = false, folder = false, programFolder = false, shortcut = false;
    std::vector<std::wstring> folderFiles, packages;
    std::optional<std::wstring> runTime, driverChoice;
    bool operator==(const Visible&) const = default;
};

Visible VisibleOf(const std::wstring& folder) {
    return {StateOf(folder),
            SettingsKeyExists(),
            FolderExists(folder),
            FolderExists(kProgramFolder),
            FileExists(CommonDesktopFolder() + L"vel_client.exe.lnk"),
            FilesIn(folder),
            InstalledPackages(),
            ReadSetting(L"setup_run_time"),
            ReadSetting(L"setup_driver")};
}

// Whether an uninstall of the install folder left only what the service and the client program
// made there themselves (the service's log), none of ours.
bool OnlyTheirFilesIn(const std::wstring& folder) {
    const std::vector<std::wstring> files = FilesIn(folder);
    return std::none_of(files.begin(), files.end(), PutThereByTheWizard);
}

// Whether the install folder an uninstall left, holding the service's own log, is ours again for
// the next install. Until it is, the rows that install into it take the folder away first, as an
// administrator had to.
constexpr bool kLeftFolderIsOursAgain = false;

// The lifecycle of one workstation, every route after every other, as a fleet sees it: each step
// with the exit code it must end with and what it must leave (the files, the settings, the
// service, the entries, the package's registration, the status values for inventory). The
// service runs between the steps and keeps its log in the install folder. A check comes before
// each install and changes nothing; a run with no answers after one with all of them keeps the
// proxy and the driver's answer; the exe over the package's installation leaves the entry to the
// package; an older package is refused.
TEST(Lifecycle, EveryRouteAfterEveryOther) {
    // The file host that names its packages (ETag, Last-Modified), so that a refresh can find
    // nothing changed.
    const Site setup = SiteFor(L"VEL_E2E_VALIDATORS_PORT");
    Answers answers = PackageCase(setup, L"C:\\e2e\\velserver\\", L"no");
    const std::wstring folder = Answer(answers, L"installdir");
    const std::wstring package = BuildFile("VelSetup.msi"), older = BuildFile("tests/e2e/VelSetup-older.msi");
    const std::wstring product = ProductCodeOf(package);
    const std::wstring logFile = kWork + L"lifecycle.log";

    enum class Do { Check, Exe, ExeUninstall, Package, PackageOlder, Repair, PackageUninstall };
    enum class Then { Unchanged, ByExe, ByPackage, Removed };
    const struct {
        const char* what;
        Do action;
        bool allAnswers;  // every answer given, or none at all
        DWORD exitCode;
        Then then;
        bool intoLeftFolder = false;  // installs into the folder an uninstall left
    } steps[] = {
        {"a check on a clean machine", Do::Check, true, 0, Then::Unchanged},
        {"install by the exe, every answer", Do::Exe, true, 0, Then::ByExe},
        {"a refresh with no answer: the stored proxy and driver", Do::Exe, false, 0, Then::ByExe},
        {"a refresh with nothing changed", Do::Exe, false, 0, Then::ByExe},
        {"a check of the installation, no answer", Do::Check, false, 0, Then::Unchanged},
        {"an upgrade by the package, no property", Do::Package, false, 0, Then::ByPackage},
        {"the exe over the package's installation", Do::Exe, false, 0, Then::ByPackage},
        {"a downgrade by the older package", Do::PackageOlder, false, 1603, Then::Unchanged},
        {"uninstall by the exe, handed over to the package", Do::ExeUninstall, false, 0, Then::Removed},
        {"a check before the reinstall", Do::Check, true, 0, Then::Unchanged, true},
        {"reinstall by the package, every answer", Do::Package, true, 0, Then::ByPackage, true},
        {"a repair of the package", Do::Repair, false, 0, Then::Unchanged},
        {"uninstall by the package", Do::PackageUninstall, false, 0, Then::Removed},
        {"a check before the reinstall", Do::Check, true, 0, Then::Unchanged, true},
        {"reinstall by the exe, every answer", Do::Exe, true, 0, Then::ByExe, true},
        {"uninstall by the exe", Do::ExeUninstall, false, 0, Then::Removed},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        Say(std::string("step: ") + step.what);
        if (step.intoLeftFolder && !kLeftFolderIsOursAgain) RemoveTree(folder);
        const Visible before = VisibleOf(folder);
        const std::wstring given = step.allAnswers ? Switches(answers) : L"";
        DeleteFileW(logFile.c_str());
        WatchedRun run;
        Log log;
        switch (step.action) {
        case Do::Check:
        case Do::Exe:
        case Do::ExeUninstall: {
            const std::wstring command = step.action == Do::Check ? L"/check" + given
                                         : step.action == Do::Exe ? L"/silent" + given
                                                                  : L"/uninstall /silent";
            Outcome outcome = RunSetup(setup.velsetup, command + L" /log=" + logFile, logFile);
            run = outcome.run;
            log = outcome.log;
            ExpectSoundLog(log, SecretsOf(answers));
            break;
        }
        case Do::Package:
        case Do::PackageOlder:
        case Do::Repair:
        case Do::PackageUninstall: {
            const std::wstring command =
                step.action == Do::Package        ? L"/i " + package + (step.allAnswers ? Properties(answers) : L"")
                : step.action == Do::PackageOlder ? L"/i " + older
                : step.action == Do::Repair       ? L"/i " + product + L" REINSTALL=ALL REINSTALLMODE=omus"
                                                  : L"/x " + product;
            const PackageRun outcome = RunMsiexec(command + L" /qn", kWork + L"lifecycle.msi.log");
            run = outcome.run;
            ExpectNoSecretInInstallerLog(outcome.log, SecretsOf(answers));
            break;
        }
        }
        ASSERT_EQ(Code(run), std::to_string(step.exitCode));
        ExpectUnseen(run);

        switch (step.then) {
        case Then::Unchanged: EXPECT_TRUE(VisibleOf(folder) == before) << "the machine changed"; break;
        case Then::ByExe:
        case Then::ByPackage:
            ExpectInstalled(setup, answers, step.then == Then::ByExe ? Entry::Ours : Entry::Package);
            EXPECT_EQ(InstalledPackages(),
                      step.then == Then::ByExe ? std::vector<std::wstring>{} : std::vector<std::wstring>{product});
            EXPECT_EQ(ReadSetting(L"setup_driver").value_or(L"(absent)"), L"no");
            EXPECT_EQ(StatusExitCode(), std::optional<DWORD>(0));
            EXPECT_EQ(ReadSetting(L"setup_version").value_or(L"(absent)"), L"" VEL_VERSION_TEXT);
            EXPECT_TRUE(IsIsoLocalTime(ReadSetting(L"setup_run_time").value_or(L"")));
            EXPECT_GE(ReadSetting(L"setup_run_time").value_or(L""), before.runTime.value_or(L""));
            break;
        case Then::Removed:
            WaitUntil([&] { return OnlyTheirFilesIn(folder); }, 15s, 200ms);
            EXPECT_TRUE(OnlyTheirFilesIn(folder)) << "a file of ours stayed in the install folder";
            EXPECT_FALSE(QueryService(kServiceName).registered) << "the service is still registered";
            EXPECT_FALSE(SettingsKeyExists()) << "the settings key stayed (status values included)";
            EXPECT_FALSE(ReadProgramEntry().present) << "the setup program's entry stayed";
            EXPECT_TRUE(InstalledPackages().empty()) << "the package is still registered";
            EXPECT_FALSE(FileExists(CommonDesktopFolder() + L"vel_client.exe.lnk")) << "the shortcut stayed";
            break;
        }
        if (std::string_view(step.what) == "a refresh with nothing changed") {
            EXPECT_TRUE(Names(log, L"\tinstall\tunchanged\tничего не изменилось"))
                << "a refresh with nothing changed replaced the installation";
        }
        if (!step.allAnswers && step.action == Do::Exe) {
            // Where each answer came from, none of them given.
            EXPECT_TRUE(Names(log, L"proxy - сохранено прошлой установкой"));
            EXPECT_TRUE(Names(log, L"driver - сохранено прошлой установкой"));
        }
        if (step.action == Do::Check) {
            EXPECT_TRUE(Names(log, L"\tcheck\tok\tпроверка пройдена"));
            EXPECT_FALSE(Names(log, L"\tsettings\t")) << "the check stored something";
        }
        if (step.then == Then::ByPackage && step.action == Do::Exe) {
            EXPECT_TRUE(Names(log, L"установку ведёт пакет Windows Installer " + product));
        }
        if (step.then != Then::Removed && step.action != Do::Check && QueryService(kServiceName).registered) {
            // The service at work leaves its own log in the folder, as on a workstation.
            WaitUntil([&] { return FileExists(folder + L"vel_service.log"); }, 10s, 200ms);
        }
    }
}

}  // namespace
}  // namespace e2e
