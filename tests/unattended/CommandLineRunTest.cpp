// velsetup.exe's switches end to end in the test process, where they end before any step
// could change the machine: the uninstall's confirmation, the answers file that cannot be
// used, the log that cannot be opened, and which boxes a run with and without "/silent" shows.

#include <windows.h>

#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "support/Folders.h"
#include "support/Places.h"
#include "support/RegistrySandbox.h"
#include "system/Text.h"
#include "unattended/ExitCode.h"
#include "unattended/UnattendedRun.h"

namespace vel::unattended {
namespace {

using test::ReadAll;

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

    test::RegistrySandbox registry;
    std::wstring root, logPath;
    std::vector<std::wstring> shown, asked;
    bool answerYes = false;
};

TEST_F(CommandLineRun, UninstallAsksFirstUnlessSilent) {
    registry.SetString(test::kSettingsKey, L"id", L"10001");
    registry.SetString(test::kInstalledProgramsKey, L"DisplayName", L"Vel Setup");

    EXPECT_EQ(Run({L"/uninstall", L"/log=" + logPath}), static_cast<int>(ExitCode::Cancelled));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].rfind(L"Удалить Vel Setup с этого компьютера?", 0), 0u);
    EXPECT_TRUE(registry.KeyExists(test::kSettingsKey)) << "No leaves everything";
    EXPECT_TRUE(registry.KeyExists(test::kInstalledProgramsKey));
    EXPECT_NE(Log().find("\tconfirm\tfailed\tудаление отменено пользователем"), std::string::npos) << Log();

    answerYes = true;
    EXPECT_EQ(Run({L"/uninstall", L"/log=" + logPath}), 0) << Log();
    EXPECT_EQ(shown, std::vector<std::wstring>{L"Vel Setup удалён с этого компьютера."});
    EXPECT_FALSE(registry.KeyExists(test::kSettingsKey));
    EXPECT_FALSE(registry.KeyExists(test::kInstalledProgramsKey));

    asked.clear();
    shown.clear();
    EXPECT_EQ(Run({L"/uninstall", L"/silent", L"/log=" + logPath}), 0);
    EXPECT_TRUE(asked.empty());
    EXPECT_TRUE(shown.empty());
    EXPECT_NE(Log().find("\tdone\tok\tкод завершения 0"), std::string::npos);
}

TEST_F(CommandLineRun, RefusalsEndBeforeAnythingIsWritten) {
    std::ofstream((root + L"\\bad.ini").c_str(), std::ios::binary) << "[velsetup]\r\npassword=тайна\r\nport=80\r\n";
    std::ofstream((root + L"\\utf16.ini").c_str(), std::ios::binary)
        << std::string("\xFF\xFE[\0v\0e\0l\0s\0e\0t\0u\0p\0]\0\n\0d\0r\0i\0v\0e\0r\0=\0m\0a\0y\0b\0e\0", 48);
    const struct {
        std::vector<std::wstring> arguments;
        std::string logLine;
    } cases[] = {
        {{L"/silent", L"/log=" + logPath, L"/proxyport=70000"},
         "\tswitches\tfailed\tКлюч /proxyport: порт должен быть числом от 1 до 65535\r\n"},
        {{L"/silent", L"/log=" + logPath, L"/config=" + root + L"\\нет.ini"}, "\tconfig\tfailed\tКлюч /config: файл "},
        {{L"/silent", L"/log=" + logPath, L"/config=" + root + L"\\bad.ini"},
         "\tconfig\tfailed\tКлюч /config: файл " + Narrow(root) + "\\bad.ini: Строка 3: неизвестный ключ ("},
        {{L"/silent", L"/log=" + logPath, L"/config=" + root + L"\\utf16.ini"},
         "\tconfig\tfailed\tКлюч /config: файл " + Narrow(root) + "\\utf16.ini: Строка 2, ключ driver: нужно yes или no"},
    };
    for (const auto& c : cases) {
        const std::size_t before = Log().size();
        EXPECT_EQ(Run(c.arguments), static_cast<int>(ExitCode::BadSwitches));
        const std::string lines = Log().substr(before);
        EXPECT_NE(lines.find(c.logLine), std::string::npos) << lines;
        EXPECT_NE(lines.find("\tdone\tfailed\tкод завершения 2\r\n"), std::string::npos) << lines;
    }
    EXPECT_EQ(Log().find("тайна"), std::string::npos) << "a password of the answers file reached the log";
    EXPECT_TRUE(shown.empty()) << "a silent run shows no box";
    EXPECT_FALSE(registry.KeyExists(test::kSettingsKey));

    // Without "/silent", the refusal is shown as well, with the list of switches.
    EXPECT_EQ(Run({L"/code=1"}), static_cast<int>(ExitCode::BadSwitches));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].rfind(L"Ключ /code: действует только вместе с /silent\r\n\r\nvelsetup.exe без ключей", 0), 0u);
    EXPECT_FALSE(registry.KeyExists(test::kSettingsKey));
}

TEST_F(CommandLineRun, ALogThatCannotBeOpenedIsABadSwitch) {
    registry.SetString(test::kSettingsKey, L"id", L"10001");
    EXPECT_EQ(Run({L"/uninstall", L"/silent", L"/log=" + root + L"\\нет\\velsetup.log"}),
              static_cast<int>(ExitCode::BadSwitches));
    EXPECT_TRUE(registry.KeyExists(test::kSettingsKey)) << "the uninstall ran without its log";
}

}  // namespace
}  // namespace vel::unattended
