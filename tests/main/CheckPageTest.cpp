// The system check page's removal buttons: each removes only its own service's program
// file, exactly as registered, and checks again.

#include <windows.h>

#include <fstream>

#include "support/WizardFixture.h"
#include "support/Places.h"
#include "system/WideText.h"

namespace vel {
namespace {

const std::wstring& kKorService = test::kLegacyServiceKey;
const std::wstring& kVelService = test::kServiceKey;

std::wstring MakeFile(const std::wstring& name) {
    const std::wstring path = test::TempFolder() + std::to_wstring(GetCurrentProcessId()) + L"-" + name;
    std::ofstream(path.c_str()) << "program";
    return path;
}

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

class CheckPageTest : public test::WizardFixture {
protected:
    void Register(const std::wstring& key, const std::wstring& imagePath) {
        registry.SetString(key, L"DisplayName", L"Служба", 0);
        registry.SetString(key, L"ImagePath", imagePath, 0);
    }
    void Unregister(const std::wstring& key) { registry.SetString(key, L"DisplayName", L"", 0); }
};

TEST_F(CheckPageTest, EachRemovalDeletesOnlyItsOwnProgramAndChecksAgain) {
    const std::wstring korProgram = MakeFile(L"kor_service.exe");
    const std::wstring velProgram = MakeFile(L"vel service.exe");
    Register(kKorService, korProgram);
    Register(kVelService, velProgram);
    Start();
    Click("startButton");
    EXPECT_TRUE(Control("removeOldServiceButton").Visible());
    EXPECT_TRUE(Control("removeCurrentServiceButton").Visible());
    EXPECT_FALSE(Control("checkNextButton").Enabled());

    Click("removeOldServiceButton");  // the service is still registered when the check runs again
    EXPECT_FALSE(Exists(korProgram));
    EXPECT_TRUE(Exists(velProgram));
    EXPECT_TRUE(Control("oldServiceFoundLabel").Visible());
    EXPECT_FALSE(Control("checkNextButton").Enabled());

    Unregister(kKorService);
    Unregister(kVelService);  // gone by the time the removal's own check runs
    Click("removeCurrentServiceButton");
    EXPECT_FALSE(Exists(velProgram));
    EXPECT_TRUE(Control("oldServiceNotFoundLabel").Visible());
    EXPECT_TRUE(Control("currentServiceNotFoundLabel").Visible());
    EXPECT_FALSE(Control("removeCurrentServiceButton").Visible());
    EXPECT_TRUE(Control("checkNextButton").Enabled());
    EXPECT_TRUE(boxes->shown.empty());
}

// The program file is deleted only when the registered text is an absolute path; taken as
// stored, never resolved against the process's current directory, which is wherever the
// folder chooser left it.
TEST_F(CheckPageTest, ImagePathIsTakenExactlyAsRegistered) {
    const std::wstring program = MakeFile(L"velservice.exe");
    const std::wstring temp = test::TempFolder();
    const std::wstring relative = program.substr(temp.size());
    ASSERT_EQ(program.substr(0, 3), L"C:\\");
    SetEnvironmentVariableW(L"VEL_TEST_TEMP", temp.c_str());
    const std::wstring previous = [] {
        wchar_t buffer[MAX_PATH + 1] = {};
        GetCurrentDirectoryW(MAX_PATH + 1, buffer);
        return std::wstring(buffer);
    }();
    SetCurrentDirectoryW(temp.c_str());  // as if the folder chooser had been there
    const struct {
        std::wstring imagePath;
        bool deleted;
    } cases[] = {
        {L"\"" + program + L"\"", false},       // in quotes
        {program + L" -service", false},        // with arguments
        {L"%VEL_TEST_TEMP%" + relative, false}, // with an environment reference
        {L"", false},                           // nothing registered: nothing to delete
        {relative, false},                      // relative to the current directory
        {L"C:" + relative, false},              // relative to the current directory of drive C:
        {L"c" + program.substr(1), true},       // absolute, the drive letter in either case
        {L"\\\\?\\" + program, true},           // a path that starts with two backslashes
        {program, true},
    };
    Start();
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.imagePath));
        MakeFile(L"velservice.exe");
        Register(kVelService, c.imagePath);
        Click("startButton");
        Click("removeCurrentServiceButton");
        EXPECT_EQ(Exists(program), !c.deleted);
        Click("checkBackButton");
    }
    SetCurrentDirectoryW(previous.c_str());
    DeleteFileW(program.c_str());
}

// "Удалить" runs with administrator rights: a net.exe or sc.exe planted in the folder that the
// folder chooser last showed (the process's current directory) must never be the one started.
TEST_F(CheckPageTest, RemovalNeverStartsAProgramPlantedInTheCurrentDirectory) {
    const std::wstring folder = test::TempFolder() + L"planted-" + std::to_wstring(GetCurrentProcessId()) + L"\\";
    const std::wstring record = folder + L"record.txt";
    CreateDirectoryW(folder.c_str(), nullptr);
    std::wstring recorder = Widen("Z:" RECORDER_PATH);
    for (auto& ch : recorder) ch = ch == L'/' ? L'\\' : ch;
    for (const wchar_t* name : {L"net.exe", L"sc.exe"}) ASSERT_TRUE(CopyFileW(recorder.c_str(), (folder + name).c_str(), FALSE));
    SetEnvironmentVariableW(L"VEL_RECORD_FILE", record.c_str());
    wchar_t previous[MAX_PATH + 1] = {};
    GetCurrentDirectoryW(MAX_PATH + 1, previous);
    SetCurrentDirectoryW(folder.c_str());  // as if the folder chooser had been there

    Register(kVelService, L"");
    Start();
    Click("startButton");
    Click("removeCurrentServiceButton");
    Sleep(2000);  // the commands run beside the wizard; a planted one would have written by now

    SetCurrentDirectoryW(previous);
    SetEnvironmentVariableW(L"VEL_RECORD_FILE", nullptr);
    EXPECT_FALSE(Exists(record)) << "a planted program ran";
    for (const wchar_t* name : {L"net.exe", L"sc.exe", L"record.txt"}) DeleteFileW((folder + name).c_str());
    RemoveDirectoryW(folder.c_str());
}

}  // namespace
}  // namespace vel
