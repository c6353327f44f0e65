// The wizard's start, its moves between pages with their two gates, the install page
// fill, the finish button and the end of the program.

#include <windows.h>

#include <chrono>
#include <fstream>
#include <span>
#include <sstream>
#include <thread>

#include "support/WizardFixture.h"
#include "support/Places.h"
#include "system/Text.h"
#include "ui/Button.h"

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
    TForm1& wizard = Start();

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
    EXPECT_EQ(CurrentPage(), "Panel1");
    EXPECT_FALSE(Control("Panel5").Visible());
    EXPECT_FALSE(Control("Panel7").Visible());
    EXPECT_FALSE(Control("BitBtn2").Enabled());
    EXPECT_FALSE(Control("BitBtn6").Enabled());
    EXPECT_EQ(wizard.Edit1->Text(), L"12345");
    EXPECT_EQ(wizard.Edit2->Text(), L"пароль");
    EXPECT_EQ(wizard.FolderTarget, 0);
    for (const char* page : {"Panel1", "Panel2", "Panel3", "Panel4", "Panel6"}) {
        EXPECT_EQ(Control(page).Bounds(), wizard.ClientBox()) << page << " fills the client area";
    }
    EXPECT_TRUE(boxes->shown.empty());
    EXPECT_FALSE(registry.GetString(kSettings, L"test").empty());
}

TEST_F(PageFlowTest, FailedWriteTestShowsItsMessageAndEndsTheProgram) {
    form = std::make_unique<TForm1>();
    form->settings.AfterTestWrite = [this] { registry.SetString(kSettings, L"test", L"1"); };
    bool windowSeen = true;
    boxes->onMessage = [&](const std::wstring&) { windowSeen = IsWindowVisible(form->Handle()) != FALSE; };
    form->ShowForm();
    EXPECT_EQ(boxes->Messages(), std::vector<std::wstring>{L"Внимание, нет доступа к реесту\r"
                                                            L"Необходимо запустить программу с администраторскими правами"});
    EXPECT_FALSE(windowSeen) << "the message comes before the window is shown";
    EXPECT_TRUE(form->Closed());
}

TEST_F(PageFlowTest, WriteTestWithoutRightsGoesToTheErrorBoxAndTheWizardStays) {
    registry.MakeReadOnly(kSettings);
    TForm1& wizard = Start();
    EXPECT_EQ(boxes->Errors(), std::vector<std::wstring>{L"Failed to set data for 'test'"});
    EXPECT_FALSE(wizard.Closed());
    EXPECT_TRUE(IsWindowVisible(wizard.Handle()));

    Click("BitBtn1");  // the check stops at the migration's first write
    EXPECT_EQ(CurrentPage(), "Panel2");
    EXPECT_EQ(boxes->Errors().back(), L"Failed to set data for 'id'");
    EXPECT_FALSE(Control("BitBtn2").Enabled());
    for (const char* result : {"Label4", "Label6", "Label18", "Label19", "BitBtn9", "BitBtn11"}) {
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
            EXPECT_EQ(Control("BitBtn2").Enabled(), step.nextOnCheckPage);
        }
    };
    Start();
    RegisterService(kVelService);
    const Step withService[] = {
        {"BitBtn1", "Panel2", false, "a registered service closes the gate"},
        {"BitBtn3", "Panel1", false, "back to the welcome page"},
        {"BitBtn1", "Panel2", false, "checked again: still found"},
    };
    walk(withService);
    EXPECT_FALSE(Control("BitBtn2").Click()) << "a closed gate cannot be passed";
    EXPECT_TRUE(Control("Label6").Visible());
    EXPECT_TRUE(Control("BitBtn11").Visible());
    EXPECT_TRUE(Control("Label18").Visible());

    RegisterService(kVelService, L"");  // an empty display name counts as not found
    const Step withoutService[] = {
        {"BitBtn12", "Panel2", true, "re-check finds nothing"},
        {"BitBtn2", "Panel3", true, "on to the connection page"},
        {"BitBtn5", "Panel2", true, "back shows the last results without a check"},
        {"BitBtn2", "Panel3", true, "forward again"},
    };
    walk(withoutService);
    EXPECT_FALSE(Control("BitBtn6").Click()) << "the connection gate is closed until a login check succeeds";
    EXPECT_EQ(CurrentPage(), "Panel3");

    form->BitBtn6->SetEnabled(true);  // what a successful login check does
    Click("BitBtn6");
    EXPECT_EQ(CurrentPage(), "Panel4");
    Click("BitBtn4");
    EXPECT_EQ(CurrentPage(), "Panel3");
}

TEST_F(PageFlowTest, BackFromConnectionKeepsResultsWithoutCheckingAgain) {
    Start();
    Click("BitBtn1");
    Click("BitBtn2");
    RegisterService(kKorService);  // appears after the check
    Click("BitBtn5");
    EXPECT_TRUE(Control("Label18").Visible()) << "the last results stay";
    EXPECT_FALSE(Control("Label4").Visible());
    EXPECT_TRUE(Control("BitBtn2").Enabled());
}

TEST_F(PageFlowTest, RecheckRunsTheMigrationAgain) {
    Start();
    Click("BitBtn1");
    EXPECT_EQ(registry.GetString(kSettings, L"id"), L"");
    // From the second run on, the older program's names are read under HKLM\Software.
    registry.SetString(L"Software", L"obj", L"9001");
    Click("BitBtn12");
    EXPECT_EQ(registry.GetString(kSettings, L"id"), L"9001");
}

TEST_F(PageFlowTest, ErrorInTheCheckEndsItAndKeepsTheGate) {
    Start();
    Click("BitBtn1");
    ASSERT_TRUE(Control("BitBtn2").Enabled());
    registry.SetDword(kVelService, L"DisplayName", 7, 0);
    Click("BitBtn12");
    EXPECT_EQ(boxes->Errors().back(), L"Invalid data type for 'DisplayName'") << "no full stop after a quote";
    EXPECT_TRUE(Control("BitBtn2").Enabled()) << "the gate keeps its earlier state";
    EXPECT_TRUE(Control("Label18").Visible()) << "the first row was done before the error";
    EXPECT_FALSE(Control("Label19").Visible());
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
    Click("BitBtn1");
    Click("BitBtn2");
    form->BitBtn6->SetEnabled(true);
    for (const auto& c : cases) {
        SCOPED_TRACE(Narrow(c.edit3));
        if (c.servicePath) registry.SetString(kSettings, L"service_path", c.servicePath);
        if (c.path) registry.SetString(kSettings, L"path", c.path);
        form->Edit3->SetText(L"e:\\chosen");  // picked in the chooser, never stored
        form->FolderTarget = 2;
        Click("BitBtn6");
        EXPECT_EQ(form->Edit3->Text(), c.edit3);
        EXPECT_EQ(form->Edit4->Text(), c.edit4);
        EXPECT_EQ(form->FolderTarget, 0);
        Click("BitBtn4");
    }
    EXPECT_EQ(registry.GetString(kSettings, L"service_path"), L"d:\\Вел сервер\\");
}

TEST_F(PageFlowTest, FinishStartsTheClientProgramUnquotedAndCloses) {
    const std::wstring folder = test::TempFolder() + L"Вел клиент " + std::to_wstring(GetCurrentProcessId()) + L"\\";
    const std::wstring record = test::TempFolder() + L"record-" + std::to_wstring(GetCurrentProcessId()) + L".txt";
    CreateDirectoryW(folder.c_str(), nullptr);
    DeleteFileW(record.c_str());
    std::wstring recorder = Widen("Z:" RECORDER_PATH);
    for (auto& ch : recorder) ch = ch == L'/' ? L'\\' : ch;
    ASSERT_TRUE(CopyFileW(recorder.c_str(), (folder + L"vel_client.exe").c_str(), FALSE));
    SetEnvironmentVariableW(L"VEL_RECORD_FILE", record.c_str());

    TForm1& wizard = Start();
    wizard.Panel1->Hide();
    wizard.Panel6->Show();  // where a finished installation run leaves the wizard
    wizard.Edit3->SetText(folder);
    Click("BitBtn10");
    EXPECT_TRUE(wizard.Closed());

    std::string started;
    for (int i = 0; i < 200 && started.empty(); ++i) {  // the program runs beside the wizard
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        std::ifstream in(record.c_str(), std::ios::binary);
        std::stringstream content;
        content << in.rdbuf();
        started = content.str();
    }
    // Wine puts quotes around an unquoted program path that holds spaces before the program
    // sees it; Windows hands it over as given. Either way this program was the one started.
    std::wstring line = Widen(started);
    if (line.size() > 1 && line.front() == L'"' && line.back() == L'"') line = line.substr(1, line.size() - 2);
    EXPECT_EQ(line, folder + L"vel_client.exe");
    DeleteFileW(record.c_str());
    DeleteFileW((folder + L"vel_client.exe").c_str());
    RemoveDirectoryW(folder.c_str());
}

TEST_F(PageFlowTest, FinishClosesEvenWhenTheProgramCannotStart) {
    TForm1& wizard = Start();
    wizard.Panel1->Hide();
    wizard.Panel6->Show();
    wizard.Edit3->SetText(L"c:\\no such folder\\");
    Click("BitBtn10");
    EXPECT_TRUE(wizard.Closed());
    EXPECT_TRUE(boxes->shown.empty());
}

TEST_F(PageFlowTest, CloseBoxEndsTheProgramOnAnyPage) {
    for (const char* page : {"Panel1", "Panel2", "Panel3", "Panel4", "Panel6"}) {
        SCOPED_TRACE(page);
        TForm1& wizard = Start();
        wizard.Panel1->Hide();
        Control(page).Show();
        PostMessageW(wizard.Handle(), WM_SYSCOMMAND, SC_CLOSE, 0);
        application->Run();  // returns once the window is gone
        EXPECT_TRUE(wizard.Closed());
        EXPECT_TRUE(boxes->shown.empty());
        form.reset();
    }
}

TEST_F(PageFlowTest, ClosingTheTaskbarEntryClosesTheWizard) {
    TForm1& wizard = Start();
    PostMessageW(application->Handle(), WM_CLOSE, 0, 0);
    application->Run();
    EXPECT_TRUE(wizard.Closed());
    EXPECT_TRUE(IsWindow(application->Handle())) << "the application window goes with the program";
}

}  // namespace
}  // namespace vel
