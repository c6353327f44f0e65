// The uninstall in the test process, after a real unattended install on a sandboxed registry:
// nothing of ours left behind, a user's own file untouched, and a file that cannot be deleted
// keeping the settings and the entry for another try. An installation of the Windows Installer
// package handed over to msiexec (a stand-in here), unless the package's own removal runs it.

#include <windows.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/InstallPlaces.h"
#include "support/LoopbackPeer.h"
#include "support/Places.h"
#include "support/RegistrySandbox.h"
#include "system/Error.h"
#include "system/WideText.h"
#include "texts/Texts.h"
#include "unattended/Install.h"
#include "unattended/Uninstall.h"

namespace vel::unattended {
namespace {

using test::ReadAll;

using web::test::LoopbackPeer;

std::string Ok(const std::string& body) {
    return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// The command that the log tells to remove the package by hand, as the table words it.
std::string Removal(const std::wstring& product) {
    return Text(TextId::PackageRemovalCommand, {"/x " + Narrow(product) + " /qn"});
}

class Uninstall : public testing::Test {
protected:
    void SetUp() override {
        std::vector<LoopbackPeer::Script> scripts;
        for (const std::string& body :
             {std::string("1"), std::string(100001, 'c'), std::string(100001, 'd'), std::string(100001, 's')}) {
            scripts.push_back(LoopbackPeer::Script().Request().Respond(Ok(body)).Hangup());
        }
        LoopbackPeer peer(std::move(scripts));
        InstallRun run;
        run.answers.clientCode = "10001";
        run.answers.password = "demo";
        run.answers.installFolder = Narrow(install);
        run.answers.frontDeskFolder = Narrow(places.frontDesk);
        run.answers.proxyAddress = "127.0.0.1";
        run.answers.proxyPort = std::to_string(peer.Port());
        run.shortcutForAllUsers = false;  // on the test's own desktop
        run.runStep = [](const ServiceStep&, const std::wstring&) { return std::optional<unsigned long>(0); };
        RunLog log(logPath);
        ASSERT_EQ(run.Run(log), ExitCode::Done);
        ASSERT_TRUE(Exists(install + L"velsetup.exe"));
        ASSERT_TRUE(Exists(Shortcut())) << ReadAll(logPath);
    }

    ExitCode RunUninstall(UninstallRun run = {}) {
        // Saving a shell link makes Wine's shell write the real folders back into the value.
        places.desktopValue.Set(places.desktop);
        RunLog log(logPath);
        return run.Run(log);
    }

    // Nothing of the installation was touched.
    void ExpectStillInstalled() {
        for (const wchar_t* ours : {L"vel_client.exe", L"odbc.msi", L"vel_service.exe", L"velsetup.exe"}) {
            EXPECT_TRUE(Exists(install + ours)) << Narrow(ours);
        }
        EXPECT_TRUE(Exists(Shortcut()));
        EXPECT_TRUE(registry.KeyExists(test::kSettingsKey));
        EXPECT_TRUE(registry.KeyExists(test::kInstalledProgramsKey));
    }
    std::wstring Shortcut() const { return places.desktop + L"\\vel_client.exe.lnk"; }

    test::RegistrySandbox registry{HKEY_LOCAL_MACHINE};
    test::InstallPlaces places{L"velsetup-uninstall"};
    const std::wstring& root = places.root;
    const std::wstring install = root + L"\\velserver\\";
    const std::wstring logPath = root + L"\\velsetup.log";
};

TEST_F(Uninstall, LeavesNothingOfOursBehind) {
    EXPECT_EQ(RunUninstall(), ExitCode::Done) << ReadAll(logPath);
    EXPECT_FALSE(Exists(install)) << "the install folder, empty, is removed\n" << ReadAll(logPath);
    EXPECT_FALSE(Exists(Shortcut())) << ReadAll(logPath);
    EXPECT_FALSE(registry.KeyExists(test::kSettingsKey));
    EXPECT_FALSE(registry.KeyExists(test::kInstalledProgramsKey));
    EXPECT_TRUE(Exists(places.frontDesk)) << "the front desk's folder is not ours";
    const std::string first = ReadAll(logPath);
    EXPECT_NE(first.find("\tsettings\tok\t" + std::string(Text(TextId::LogSettingsDeleted))), std::string::npos)
        << first;
    EXPECT_NE(first.find("\tinstalled-programs\tok\t" + std::string(Text(TextId::LogEntryDeleted))), std::string::npos)
        << first;
    // A second uninstall finds nothing to do, and says so rather than that it deleted it.
    EXPECT_EQ(RunUninstall(), ExitCode::Done);
    const std::string second = ReadAll(logPath).substr(first.size());
    EXPECT_NE(second.find("\tuninstall\tok\t" + std::string(Text(TextId::LogInstallFolderNotRecorded))),
              std::string::npos)
        << second;
    EXPECT_NE(second.find("\tservice\tok\t" + std::string(Text(TextId::LogVelServiceNotFound))), std::string::npos)
        << second;
    EXPECT_NE(second.find("\tsettings\tok\t" + std::string(Text(TextId::LogSettingsAlreadyGone))), std::string::npos)
        << second;
    EXPECT_NE(second.find("\tinstalled-programs\tok\t" + std::string(Text(TextId::LogEntryAlreadyGone))),
              std::string::npos)
        << second;
}

TEST_F(Uninstall, KeepsTheUsersOwnFiles) {
    std::ofstream((install + L"заметки.txt").c_str(), std::ios::binary) << "мои заметки";
    CreateDirectoryW((install + L"backup").c_str(), nullptr);
    EXPECT_EQ(RunUninstall(), ExitCode::Done);
    EXPECT_EQ(ReadAll(install + L"заметки.txt"), "мои заметки");
    EXPECT_TRUE(Exists(install + L"backup"));
    for (const wchar_t* ours : {L"vel_client.exe", L"odbc.msi", L"vel_service.exe", L"velsetup.exe"}) {
        EXPECT_FALSE(Exists(install + ours)) << Narrow(ours);
    }
    EXPECT_NE(
        ReadAll(logPath).find("\tfolder\tok\t" + Text(TextId::LogFolderKept, {Narrow(install), "backup, заметки.txt"})),
        std::string::npos);
}

TEST_F(Uninstall, AFileInUseKeepsTheSettingsAndTheEntryForAnotherTry) {
    {
        // The client program running: its file cannot be deleted.
        const HANDLE held = CreateFileW((install + L"vel_client.exe").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                        OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(held, INVALID_HANDLE_VALUE);
        EXPECT_EQ(RunUninstall(), ExitCode::UninstallIncomplete);
        CloseHandle(held);
    }
    const std::string log = ReadAll(logPath);
    EXPECT_NE(log.find("\tfiles\tfailed\t" + Text(TextId::LogFileNotDeleted, {Narrow(install) + "vel_client.exe"})),
              std::string::npos)
        << log;
    EXPECT_TRUE(registry.KeyExists(test::kSettingsKey));
    EXPECT_TRUE(registry.KeyExists(test::kInstalledProgramsKey));
    EXPECT_TRUE(Exists(install + L"velsetup.exe")) << "the uninstall command must still work";

    EXPECT_EQ(RunUninstall(), ExitCode::Done) << "once the file is free, a second uninstall completes";
    EXPECT_FALSE(Exists(install));
}

// An installation of the package, found by its upgrade code: the removal goes to the system's
// msiexec by the package's product code, after the one-copy lock is let go (the package's removal
// starts velsetup.exe again), and msiexec's exit code is the run's; this run removes nothing itself.
TEST_F(Uninstall, OfThePackagesInstallationHandsOverToMsiexec) {
    const std::wstring product = L"{B0F76615-5FF3-5BE7-A913-E4AF6C132EF4}";
    wchar_t system[MAX_PATH] = {};
    GetSystemDirectoryW(system, MAX_PATH);
    const struct {
        unsigned long msiexecCode;
        std::string outcome;
    } cases[] = {{0, "ok"}, {1603, "failed"}, {1618, "failed"}, {3010, "restart"}, {1605, "failed"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.msiexecCode);
        std::vector<std::wstring> calls;
        UninstallRun run;
        run.findPackage = [&] { return std::optional<std::wstring>(product); };
        run.beforeHandOver = [&] { calls.push_back(L"lock let go"); };
        run.runRemoval = [&](const std::wstring& program, const std::wstring& arguments, std::chrono::milliseconds) {
            calls.push_back(program + L" " + arguments);
            return std::optional<unsigned long>(c.msiexecCode);
        };
        const std::size_t before = ReadAll(logPath).size();
        EXPECT_EQ(static_cast<int>(RunUninstall(std::move(run))), static_cast<int>(c.msiexecCode));
        EXPECT_EQ(calls, (std::vector<std::wstring>{L"lock let go",
                                                    std::wstring(system) + L"\\msiexec.exe /x " + product + L" /qn"}));
        const std::string lines = ReadAll(logPath).substr(before);
        // A failure says which command removes the package by hand.
        const std::string code = std::to_string(c.msiexecCode);
        const std::string ended = c.outcome == "failed" ? Text(TextId::LogMsiexecFailed, {code, Removal(product)})
                                                        : Text(TextId::LogMsiexecEnded, {code});
        EXPECT_NE(lines.find("\tuninstall\t" + c.outcome + "\t" + ended), std::string::npos) << lines;
        ExpectStillInstalled();
    }
}

// Where msiexec cannot be started, or does not end in time, the run ends with its own code and
// says which command removes the package, having removed nothing itself.
TEST_F(Uninstall, OfThePackagesInstallationRefusedWhenMsiexecCannotRemoveIt) {
    const std::wstring product = L"{B0F76615-5FF3-5BE7-A913-E4AF6C132EF4}";
    const struct {
        std::function<std::optional<unsigned long>(const std::wstring&, const std::wstring&, std::chrono::milliseconds)>
            msiexec;
        std::string line;
    } cases[] = {
        {[](const std::wstring&, const std::wstring&, std::chrono::milliseconds) -> std::optional<unsigned long> {
             throw Error("Не удается найти указанный файл.");
         },
         "\tuninstall\tfailed\t" +
             Text(TextId::LogMsiexecNotStarted, {"Не удается найти указанный файл.", Removal(product)})},
        {[](const std::wstring&, const std::wstring&, std::chrono::milliseconds) {
             return std::optional<unsigned long>();
         },
         "\tuninstall\tfailed\t" + Text(TextId::LogMsiexecStillRuns, {"60", Removal(product)})},
    };
    for (const auto& c : cases) {
        UninstallRun run;
        run.findPackage = [&] { return std::optional<std::wstring>(product); };
        run.runRemoval = c.msiexec;
        const std::size_t before = ReadAll(logPath).size();
        EXPECT_EQ(RunUninstall(std::move(run)), ExitCode::PackageNotRemoved);
        const std::string lines = ReadAll(logPath).substr(before);
        EXPECT_NE(lines.find(c.line), std::string::npos) << lines;
        EXPECT_NE(lines.find("msiexec /x " + Narrow(product) + " /qn"), std::string::npos) << lines;
        ExpectStillInstalled();
    }
}

// The package's own removal runs this uninstall ("/package"): it removes the installation itself
// and never hands over again, though the package is still registered while it runs.
TEST_F(Uninstall, ByThePackageItselfRemovesHere) {
    UninstallRun run;
    run.byPackage = true;
    run.findPackage = [] { return std::optional<std::wstring>(L"{B0F76615-5FF3-5BE7-A913-E4AF6C132EF4}"); };
    bool handedOver = false;
    run.runRemoval = [&](const std::wstring&, const std::wstring&, std::chrono::milliseconds) {
        handedOver = true;
        return std::optional<unsigned long>(0);
    };
    EXPECT_EQ(RunUninstall(std::move(run)), ExitCode::Done) << ReadAll(logPath);
    EXPECT_FALSE(handedOver);
    EXPECT_FALSE(Exists(install));
    EXPECT_FALSE(registry.KeyExists(test::kSettingsKey));
}

}  // namespace
}  // namespace vel::unattended
