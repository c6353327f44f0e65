// The wizard by keyboard alone, keys handed to the focused window through the program's event
// loop: Enter presses the focused button and nothing else.

#include <windows.h>

#include <string>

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

}  // namespace
}  // namespace vel
