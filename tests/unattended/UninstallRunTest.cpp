// The uninstall in the test process, after a real unattended install on a sandboxed registry:
// nothing of ours left behind, a user's own file untouched, and a file that cannot be deleted
// keeping the settings and the entry for another try.

#include <windows.h>

#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "support/InstallPlaces.h"
#include "support/Places.h"
#include "support/RegistrySandbox.h"
#include "system/WideText.h"
#include "unattended/Install.h"
#include "unattended/Uninstall.h"
#include "web/LoopbackPeer.h"

namespace vel::unattended {
namespace {

using test::ReadAll;

using web::test::LoopbackPeer;

std::string Ok(const std::string& body) {
    return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

class Uninstall : public testing::Test {
protected:
    void SetUp() override {

        std::vector<LoopbackPeer::Script> scripts;
        for (const std::string& body : {std::string("1"), std::string(100001, 'c'), std::string(100001, 'd'), std::string(100001, 's')}) {
            scripts.push_back(LoopbackPeer::Script().Request().Answer(Ok(body)).Hangup());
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

    ExitCode RunUninstall() {
        // Saving a shell link makes Wine's shell write the real folders back into the value.
        places.desktopValue.Set(places.desktop);
        RunLog log(logPath);
        return UninstallRun().Run(log);
    }
    std::wstring Shortcut() const { return places.desktop + L"\\vel_client.exe.lnk"; }

    test::RegistrySandbox registry;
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
    EXPECT_NE(first.find("\tsettings\tok\tудалён раздел HKLM\\Software\\VelServer"), std::string::npos) << first;
    EXPECT_NE(first.find("\tinstalled-programs\tok\tзапись \"Vel Setup\" удалена"), std::string::npos) << first;
    // A second uninstall finds nothing to do, and says so rather than that it deleted it.
    EXPECT_EQ(RunUninstall(), ExitCode::Done);
    const std::string second = ReadAll(logPath).substr(first.size());
    EXPECT_NE(second.find("\tuninstall\tok\tкаталог установки не записан"), std::string::npos) << second;
    EXPECT_NE(second.find("\tsettings\tok\tраздела HKLM\\Software\\VelServer уже не было"), std::string::npos) << second;
    EXPECT_NE(second.find("\tinstalled-programs\tok\tзаписи \"Vel Setup\" в списке программ уже не было"), std::string::npos)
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
    EXPECT_NE(ReadAll(logPath).find("\tfolder\tok\tкаталог " + Narrow(install) + " оставлен: в нём есть другие файлы (backup, заметки.txt)"),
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
    EXPECT_NE(log.find("\tfiles\tfailed\tне удаётся удалить " + Narrow(install) + "vel_client.exe"), std::string::npos) << log;
    EXPECT_TRUE(registry.KeyExists(test::kSettingsKey));
    EXPECT_TRUE(registry.KeyExists(test::kInstalledProgramsKey));
    EXPECT_TRUE(Exists(install + L"velsetup.exe")) << "the uninstall command must still work";

    EXPECT_EQ(RunUninstall(), ExitCode::Done) << "once the file is free, a second uninstall completes";
    EXPECT_FALSE(Exists(install));
}

}  // namespace
}  // namespace vel::unattended
