// The system check page's removal buttons: each removes only its own service's program
// file, exactly as registered, and checks again.

#include <windows.h>

#include <fstream>

#include "support/WizardFixture.h"
#include "support/Places.h"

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

TEST_F(CheckPageTest, ImagePathIsTakenExactlyAsRegistered) {
    const std::wstring program = MakeFile(L"velservice.exe");
    const std::wstring temp = test::TempFolder();
    const std::wstring relative = program.substr(temp.size());
    SetEnvironmentVariableW(L"VEL_TEST_TEMP", temp.c_str());
    const std::wstring untouched[] = {
        L"\"" + program + L"\"",          // in quotes
        program + L" -service",            // with arguments
        L"%VEL_TEST_TEMP%" + relative,     // with an environment reference
        L"",                               // nothing registered: nothing to delete
    };
    Start();
    for (const auto& imagePath : untouched) {
        SCOPED_TRACE(testing::PrintToString(imagePath));
        Register(kVelService, imagePath);
        Click("startButton");
        Click("removeCurrentServiceButton");
        EXPECT_TRUE(Exists(program));
        Click("checkBackButton");
    }
    DeleteFileW(program.c_str());
}

}  // namespace
}  // namespace vel
