// The wizard's start, its moves between pages with their two gates, the install page
// fill, the finish button and the end of the program.

#include <windows.h>

#include <chrono>
#include <fstream>
#include <span>
#include <sstream>
#include <thread>

#include "support/WizardFixture.h"
#include "support/Folders.h"
#include "support/Places.h"
#include "system/WideText.h"
#include "ui/Button.h"
#include "ui/Caption.h"

namespace vel {
namespace {

const std::wstring& kSettings = test::kSettingsKey;
const std::wstring& kKorService = test::kLegacyServiceKey;
const std::wstring& kVelService = test::kServiceKey;

class PageFlowTest : public test::WizardFixture {
protected:
    void RegisterService(const std::wstring& key, const std::wstring& displayName = L"Служба") {
        registry.SetString(key, L"DisplayName", displayName, 0);
    }
};

TEST_F(PageFlowTest, StartShowsOnlyTheWelcomePage) {
    registry.SetString(kSettings, L"id", L"12345");
    registry.SetString(kSettings, L"pass", L"пароль");
    WizardWindow& wizard = Start();

    RECT outer;
    GetWindowRect(wizard.Handle(), &outer);
    EXPECT_EQ(outer.right - outer.left, 500);
    EXPECT_EQ(outer.bottom - outer.top, 340);
    EXPECT_TRUE(IsWindowVisible(wizard.Handle()));
    HWND owner = GetWindow(wizard.Handle(), GW_OWNER);
    EXPECT_EQ(owner, application->Handle()) << "the application window stands for the program on the taskbar";
    wchar_t title[128] = {};
    GetWindowTextW(owner, title, 128);
    EXPECT_STREQ(title, kApplicationTitle.c_str());
    EXPECT_EQ(CurrentPage(), "welcomePage");
    EXPECT_FALSE(Control("progressPanel").Visible());
    EXPECT_FALSE(Control("folderChooser").Visible());
    EXPECT_FALSE(Control("checkNextButton").Enabled());
    EXPECT_FALSE(Control("connectionNextButton").Enabled());
    EXPECT_EQ(wizard.clientCodeEdit->Text(), L"12345");
    EXPECT_EQ(wizard.passwordEdit->Text(), L"пароль");
    EXPECT_EQ(wizard.folderTarget, FolderTarget::None);
    for (const char* page : {"welcomePage", "checkPage", "connectionPage", "installPage", "finishPage"}) {
        EXPECT_EQ(Control(page).Bounds(), wizard.ClientBox()) << page << " fills the client area";
    }
    EXPECT_TRUE(boxes->shown.empty());
    EXPECT_FALSE(registry.GetString(kSettings, L"test").empty());
}

TEST_F(PageFlowTest, FailedWriteTestShowsItsMessageAndEndsTheProgram) {
    form = std::make_unique<WizardWindow>();
    form->settings.afterTestWrite = [this] { registry.SetString(kSettings, L"test", L"1"); };
    bool windowSeen = true;
    boxes->onMessage = [&](const std::wstring&) { windowSeen = IsWindowVisible(form->Handle()) != FALSE; };
    form->ShowForm();
    EXPECT_EQ(boxes->Messages(), std::vector<std::wstring>{ui::Caption(TextId::NoRegistryAccessBox)});
    EXPECT_FALSE(windowSeen) << "the message comes before the window is shown";
    EXPECT_TRUE(form->Closed());
}

TEST_F(PageFlowTest, WriteTestWithoutRightsGoesToTheErrorBoxAndTheWizardStays) {
    registry.MakeReadOnly(kSettings);
    WizardWindow& wizard = Start();
    EXPECT_EQ(boxes->Errors(), std::vector<std::wstring>{Widen(Text(TextId::RegistryValueNotWritten, {"test"}))});
    EXPECT_FALSE(wizard.Closed());
    EXPECT_TRUE(IsWindowVisible(wizard.Handle()));

    Click("startButton");  // the check stops at the migration's first write
    EXPECT_EQ(CurrentPage(), "checkPage");
    EXPECT_EQ(boxes->Errors().back(), Widen(Text(TextId::RegistryValueNotWritten, {"id"})));
    EXPECT_FALSE(Control("checkNextButton").Enabled());
    for (const char* result : {"oldServiceFoundLabel", "currentServiceFoundLabel", "oldServiceNotFoundLabel",
                               "currentServiceNotFoundLabel", "removeOldServiceButton", "removeCurrentServiceButton"}) {
        EXPECT_FALSE(Control(result).Visible()) << result;
    }
}

TEST_F(PageFlowTest, PageMovesAndGates) {
    // Steps: a control to click (or a registry change) and the page and gates afterwards.
    struct Step {
        const char* click;
        const char* page;
        bool nextOnCheckPage;
        const char* note;
    };
    auto walk = [this](std::span<const Step> steps) {
        for (const auto& step : steps) {
            SCOPED_TRACE(step.note);
            Click(step.click);
            EXPECT_EQ(CurrentPage(), step.page);
            EXPECT_EQ(Control("checkNextButton").Enabled(), step.nextOnCheckPage);
        }
    };
    Start();
    RegisterService(kVelService);
    const Step withService[] = {
        {"startButton", "checkPage", false, "a registered service closes the gate"},
        {"checkBackButton", "welcomePage", false, "back to the welcome page"},
        {"startButton", "checkPage", false, "checked again: still found"},
    };
    walk(withService);
    EXPECT_FALSE(Control("checkNextButton").Click()) << "a closed gate cannot be passed";
    EXPECT_TRUE(Control("currentServiceFoundLabel").Visible());
    EXPECT_TRUE(Control("removeCurrentServiceButton").Visible());
    EXPECT_TRUE(Control("oldServiceNotFoundLabel").Visible());

    RegisterService(kVelService, L"");  // an empty display name counts as not found
    const Step withoutService[] = {
        {"recheckButton", "checkPage", true, "re-check finds nothing"},
        {"checkNextButton", "connectionPage", true, "on to the connection page"},
        {"connectionBackButton", "checkPage", true, "back shows the last results without a check"},
        {"checkNextButton", "connectionPage", true, "forward again"},
    };
    walk(withoutService);
    EXPECT_FALSE(Control("connectionNextButton").Click())
        << "the connection gate is closed until a login check succeeds";
    EXPECT_EQ(CurrentPage(), "connectionPage");

    form->connectionNextButton->SetEnabled(true);  // what a successful login check does
    Click("connectionNextButton");
    EXPECT_EQ(CurrentPage(), "installPage");
    Click("installBackButton");
    EXPECT_EQ(CurrentPage(), "connectionPage");
}

TEST_F(PageFlowTest, BackFromConnectionKeepsResultsWithoutCheckingAgain) {
    Start();
    Click("startButton");
    Click("checkNextButton");
    RegisterService(kKorService);  // appears after the check
    Click("connectionBackButton");
    EXPECT_TRUE(Control("oldServiceNotFoundLabel").Visible()) << "the last results stay";
    EXPECT_FALSE(Control("oldServiceFoundLabel").Visible());
    EXPECT_TRUE(Control("checkNextButton").Enabled());
}

TEST_F(PageFlowTest, RecheckRunsTheMigrationAgain) {
    Start();
    Click("startButton");
    EXPECT_EQ(registry.GetString(kSettings, L"id"), L"");
    // From the second run on, the older program's names are read under HKLM\Software.
    registry.SetString(L"Software", L"obj", L"9001");
    Click("recheckButton");
    EXPECT_EQ(registry.GetString(kSettings, L"id"), L"9001");
}

TEST_F(PageFlowTest, ErrorInTheCheckEndsItAndKeepsTheGate) {
    Start();
    Click("startButton");
    ASSERT_TRUE(Control("checkNextButton").Enabled());
    registry.SetDword(kVelService, L"DisplayName", 7, 0);
    Click("recheckButton");
    EXPECT_EQ(boxes->Errors().back(), Widen(Text(TextId::RegistryValueWrongType, {"DisplayName"})))
        << "no full stop after a quote";
    EXPECT_TRUE(Control("checkNextButton").Enabled()) << "the gate keeps its earlier state";
    EXPECT_TRUE(Control("oldServiceNotFoundLabel").Visible()) << "the first row was done before the error";
    EXPECT_FALSE(Control("currentServiceNotFoundLabel").Visible());
}

TEST_F(PageFlowTest, EnteringTheInstallPageFillsTheFolderFields) {
    struct Case {
        const wchar_t* servicePath;  // null: absent
        const wchar_t* path;
        const wchar_t* edit3;
        const wchar_t* edit4;
    };
    const Case cases[] = {
        {nullptr, nullptr, L"c:\\velserver\\", L""},
        {L"", L"", L"c:\\velserver\\", L""},
        {L"d:\\Вел сервер\\", L"C:\\Регистратура", L"d:\\Вел сервер\\", L"C:\\Регистратура"},
    };
    Start();
    Click("startButton");
    Click("checkNextButton");
    form->connectionNextButton->SetEnabled(true);
    for (const auto& c : cases) {
        SCOPED_TRACE(Narrow(c.edit3));
        if (c.servicePath) registry.SetString(kSettings, L"service_path", c.servicePath);
        if (c.path) registry.SetString(kSettings, L"path", c.path);
        form->installFolderEdit->SetText(L"e:\\chosen");  // picked in the chooser, never stored
        form->folderTarget = FolderTarget::FrontDeskFolder;
        Click("connectionNextButton");
        EXPECT_EQ(form->installFolderEdit->Text(), c.edit3);
        EXPECT_EQ(form->frontDeskFolderEdit->Text(), c.edit4);
        EXPECT_EQ(form->folderTarget, FolderTarget::None);
        Click("installBackButton");
    }
    EXPECT_EQ(registry.GetString(kSettings, L"service_path"), L"d:\\Вел сервер\\");
}

// The client program runs as the person at the desk: the desktop's shell (here Wine's explorer)
// starts it, not the wizard with its administrator rights.
TEST_F(PageFlowTest, FinishHasTheDesktopShellStartTheClientProgramByItsFullQuotedPathAndCloses) {
    // A blank in the folder's name, and a "Vel.exe" where an unquoted command line would be cut.
    const std::wstring id = std::to_wstring(GetCurrentProcessId());
    const std::wstring parent = test::TempFolder() + L"finish-" + id + L"\\";
    const std::wstring folder = parent + L"Vel Client\\";
    const std::wstring client = folder + L"vel_client.exe", planted = parent + L"Vel.exe";
    CreateDirectoryW(parent.c_str(), nullptr);
    CreateDirectoryW(folder.c_str(), nullptr);
    std::wstring recorder = Widen("Z:" RECORDER_PATH);
    for (auto& ch : recorder) ch = ch == L'/' ? L'\\' : ch;
    ASSERT_TRUE(CopyFileW(recorder.c_str(), client.c_str(), FALSE));
    ASSERT_TRUE(CopyFileW(recorder.c_str(), planted.c_str(), FALSE));

    WizardWindow& wizard = Start();
    wizard.welcomePage->Hide();
    wizard.finishPage->Show();  // where a finished installation run leaves the wizard
    wizard.installFolderEdit->SetText(folder);
    Click("openControlPanelButton");
    EXPECT_TRUE(wizard.Closed());

    // Started by the shell, the recorder writes beside itself: its command line, its current
    // directory and the program that started it. It runs beside the wizard: that may take a while.
    std::string started;
    for (int i = 0; i < 200 && (started.empty() || started == "<missing>"); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        started = test::ReadAll(client + L".record");
    }
    const std::wstring folderWithoutSlash = folder.substr(0, folder.size() - 1);
    EXPECT_EQ(Widen(started), L"\"" + client + L"\"\n" + folderWithoutSlash + L"\nexplorer.exe");
    EXPECT_EQ(test::ReadAll(planted + L".record"), "<missing>") << "another program was started";
    for (const std::wstring& file : {client + L".record", client, planted + L".record", planted})
        DeleteFileW(file.c_str());
    RemoveDirectoryW(folder.c_str());
    RemoveDirectoryW(parent.c_str());
}

// A program that does not start is said, with how to start it; the wizard closes all the same.
TEST_F(PageFlowTest, FinishClosesEvenWhenTheProgramCannotStart) {
    WizardWindow& wizard = Start();
    wizard.welcomePage->Hide();
    wizard.finishPage->Show();
    wizard.installFolderEdit->SetText(L"c:\\no such folder\\");
    Click("openControlPanelButton");
    EXPECT_TRUE(wizard.Closed());
    EXPECT_EQ(boxes->Messages(),
              std::vector<std::wstring>{
                  Widen(Text(TextId::ClientNotStarted, {"c:\\no such folder\\vel_client.exe", "vel_client.exe"}))});
}

TEST_F(PageFlowTest, CloseBoxEndsTheProgramOnAnyPage) {
    for (const char* page : {"welcomePage", "checkPage", "connectionPage", "installPage", "finishPage"}) {
        SCOPED_TRACE(page);
        WizardWindow& wizard = Start();
        wizard.welcomePage->Hide();
        Control(page).Show();
        PostMessageW(wizard.Handle(), WM_SYSCOMMAND, SC_CLOSE, 0);
        application->Run();  // returns once the window is gone
        EXPECT_TRUE(wizard.Closed());
        EXPECT_TRUE(boxes->shown.empty());
        form.reset();
    }
}

TEST_F(PageFlowTest, ClosingTheTaskbarEntryClosesTheWizard) {
    WizardWindow& wizard = Start();
    PostMessageW(application->Handle(), WM_CLOSE, 0, 0);
    application->Run();
    EXPECT_TRUE(wizard.Closed());
    EXPECT_TRUE(IsWindow(application->Handle())) << "the application window goes with the program";
}

}  // namespace
}  // namespace vel
