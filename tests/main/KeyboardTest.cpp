// The wizard by keyboard alone, keys handed to the focused window through the program's event
// loop: Enter presses the focused button and nothing else, and a page move takes the
// keyboard along to the new page.

#include <windows.h>

#include <functional>
#include <string>

#include "support/Places.h"
#include "support/WizardFixture.h"

namespace vel {
namespace {

constexpr const char* kPages[] = {"welcomePage", "checkPage", "connectionPage", "installPage", "finishPage"};

class KeyboardTest : public test::WizardFixture {
protected:
    void ShowOnly(const char* page) {
        for (const char* each : kPages) Control(each).SetVisible(std::string(each) == page);
    }
    void Focus(const char* name) { SetFocus(Control(name).Handle()); }
};

TEST_F(KeyboardTest, EnterPressesTheFocusedButtonAndNothingElse) {
    struct Case {
        const char* note;
        const char* page;
        const char* focus;
        const char* pageAfter;
        size_t boxes;  // shown by what Enter started
    };
    const Case cases[] = {
        {"Начать установку runs the check", "welcomePage", "startButton", "checkPage", 0},
        {"< Назад", "checkPage", "checkBackButton", "welcomePage", 0},
        {"Далее >", "checkPage", "checkNextButton", "connectionPage", 0},
        {"Проверить подключение runs the login check", "connectionPage", "checkConnectionButton", "connectionPage", 1},
        {"a field starts nothing", "connectionPage", "clientCodeEdit", "connectionPage", 0},
        {"the last field starts nothing", "connectionPage", "proxyPortEdit", "connectionPage", 0},
        {"a read-only field starts nothing", "installPage", "installFolderEdit", "installPage", 0},
        {"the check box neither", "installPage", "driverCheckBox", "installPage", 0},
        {"< Назад of the install page", "installPage", "installBackButton", "connectionPage", 0},
    };
    WizardWindow& wizard = Start();
    // A login check, should one start, goes to a port of this machine that nobody serves.
    wizard.proxyAddressEdit->SetText(L"127.0.0.1");
    wizard.proxyPortEdit->SetText(L"1");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note);
        ShowOnly(c.page);
        wizard.checkNextButton->SetEnabled(true);
        boxes->shown.clear();
        Focus(c.focus);
        const std::wstring text = Control(c.focus).Text();
        PressKey(VK_RETURN);
        EXPECT_EQ(CurrentPage(), c.pageAfter);
        EXPECT_EQ(boxes->shown.size(), c.boxes);
        EXPECT_EQ(Control(c.focus).Text(), text) << "Enter types nothing";
        EXPECT_TRUE(wizard.driverCheckBox->Checked()) << "Enter never ticks the box";
    }
}

// After each move the focus is on the new page's first control in keyboard order, and Tab
// goes round that page: never to a control of the page just left.
TEST_F(KeyboardTest, APageMoveTakesTheKeyboardToTheNewPage) {
    struct Step {
        const char* note;
        std::function<void()> before;
        WORD key;
        const char* page;
        const char* focus;
    };
    WizardWindow& wizard = Start();
    const std::function<void()> none;
    const Step steps[] = {
        {"Space on Начать установку", none, VK_SPACE, "checkPage", "checkNextButton"},
        {"Tab goes on within the page", none, VK_TAB, "checkPage", "checkBackButton"},
        {"< Назад", none, VK_SPACE, "welcomePage", "startButton"},
        {"Tab comes back to the welcome page's one button", none, VK_TAB, "welcomePage", "startButton"},
        {"Начать установку again", none, VK_SPACE, "checkPage", "checkNextButton"},
        {"Далее >", none, VK_SPACE, "connectionPage", "connectionBackButton"},
        {"Tab passes the closed Далее >", none, VK_TAB, "connectionPage", "checkConnectionButton"},
        {"< Назад of the connection page", [&] { Focus("connectionBackButton"); }, VK_SPACE, "checkPage",
         "checkNextButton"},
        {"Далее > again", none, VK_SPACE, "connectionPage", "connectionBackButton"},
        {"Далее > once a login check succeeded",
         [&] {
             wizard.connectionNextButton->SetEnabled(true);
             Focus("connectionNextButton");
         },
         VK_SPACE, "installPage", "installBackButton"},
        {"Tab goes on within the install page", none, VK_TAB, "installPage", "installButton"},
        {"< Назад of the install page", [&] { Focus("installBackButton"); }, VK_SPACE, "connectionPage",
         "connectionBackButton"},
        {"Tab now reaches the open Далее >", none, VK_TAB, "connectionPage", "connectionNextButton"},
    };
    ASSERT_EQ(Focused(), "startButton");
    for (const Step& step : steps) {
        SCOPED_TRACE(step.note);
        if (step.before) step.before();
        PressKey(step.key);
        // Each step starts where the one before ended: the walk stops at the first difference.
        ASSERT_EQ(CurrentPage(), step.page);
        ASSERT_EQ(Focused(), step.focus);
        ASSERT_TRUE(IsWindowVisible(GetFocus())) << "the focus is on something the user sees";
    }
}

// A control that goes away under the keyboard hands it on to the next control of the page in
// keyboard order: "Удалить" once its service is removed, the folder chooser once closed.
TEST_F(KeyboardTest, TheKeyboardMovesOnFromAControlThatWent) {
    struct Case {
        const char* note;
        std::function<void()> prepare;
        const char* focus;  // pressed with Space
        const char* page;
        const char* after;
    };
    const Case cases[] = {
        {"Удалить of the older program's service",
         [&] {
             registry.SetString(test::kLegacyServiceKey, L"DisplayName", L"Служба", 0);
             Click("startButton");
             registry.SetString(test::kLegacyServiceKey, L"DisplayName", L"", 0);  // gone by the next check
         },
         "removeOldServiceButton", "checkPage", "recheckButton"},
        {"Удалить of a service that stays",
         [&] {
             registry.SetString(test::kServiceKey, L"DisplayName", L"Служба", 0);
             Click("startButton");
         },
         "removeCurrentServiceButton", "checkPage", "removeCurrentServiceButton"},
        {"the chooser's X",
         [&] {
             Click("startButton");
             Click("checkNextButton");
             form->connectionNextButton->SetEnabled(true);
             Click("connectionNextButton");
             Click("chooseInstallFolderButton");
         },
         "chooserCloseButton", "installPage", "installBackButton"},
        {"the chooser's Выбрать",
         [&] {
             Click("startButton");
             Click("checkNextButton");
             form->connectionNextButton->SetEnabled(true);
             Click("connectionNextButton");
             Click("chooseFrontDeskFolderButton");
         },
         "chooserSelectButton", "installPage", "installBackButton"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note);
        Start();
        c.prepare();
        Focus(c.focus);
        ASSERT_EQ(Focused(), c.focus);
        PressKey(VK_SPACE);
        EXPECT_EQ(CurrentPage(), c.page);
        EXPECT_EQ(Focused(), c.after);
        EXPECT_TRUE(IsWindowVisible(GetFocus())) << "the focus is on something the user sees";
        registry.SetString(test::kServiceKey, L"DisplayName", L"", 0);
    }
}

}  // namespace
}  // namespace vel
