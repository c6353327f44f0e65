#pragma once
// A shown wizard window on a sandboxed registry, with boxes answered by the test (or the
// system's own boxes, for tests of the boxes themselves).

#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "main/WizardWindow.h"
#include "support/RegistrySandbox.h"
#include "support/ScriptedDialogs.h"
#include "ui/Application.h"

namespace vel::test {

class WizardFixture : public testing::Test {
protected:
    WizardFixture() : WizardFixture(nullptr) {}
    // dialogs null: boxes answered by the test (`boxes`); else these boxes, `boxes` null.
    explicit WizardFixture(std::unique_ptr<ui::Dialogs> dialogs) {
        if (!dialogs) {
            auto scripted = std::make_unique<ScriptedDialogs>();
            boxes = scripted.get();
            dialogs = std::move(scripted);
        }
        application = std::make_unique<ui::Application>(kApplicationIcon, std::move(dialogs));
        application->SetTitle(kApplicationTitle);
    }

    // Creates and shows the window, as the program's start does (an earlier one goes first).
    WizardWindow& Start() {
        form.reset();
        form = std::make_unique<WizardWindow>();
        form->ShowForm();
        return *form;
    }

    template <typename T = ui::Control>
    T& Control(const std::string& name) {
        return form->Get<T>(name);
    }

    // Clicks a control as the user would; fails the test when it could not be clicked.
    void Click(const std::string& name) { ASSERT_TRUE(Control(name).Click()) << name << " cannot be clicked"; }

    // A key pressed and let go on the focused window, handed over as the system hands keys
    // over: each through the program's own event loop, which ends once the key and whatever
    // it caused (the character it makes included) are handled.
    void PressKey(WORD key) {
        const LPARAM scan = LPARAM(MapVirtualKeyW(key, MAPVK_VK_TO_VSC)) << 16;
        PostMessageW(GetFocus(), WM_KEYDOWN, key, scan | 1);
        PostQuitMessage(0);
        application->Run();
        PostMessageW(GetFocus(), WM_KEYUP, key, scan | 1 | (LPARAM(3) << 30));
        PostQuitMessage(0);
        application->Run();
    }

    // The name of the control that has the keyboard focus, "?" for any other window.
    std::string Focused() {
        const ui::WinControl* control = ui::WinControl::FromHandle(GetFocus());
        return control ? control->Name() : "?";
    }

    // Every page, and the panels laid over them, shown once and hidden again, as a user who
    // walked through the wizard would have had them make their windows.
    void ShowEveryPageOnce() {
        for (ui::Panel* panel : {form->checkPage, form->connectionPage, form->installPage, form->finishPage,
                                 form->progressPanel, form->folderChooser}) {
            panel->Show();
            panel->Hide();
        }
    }

    // The one page that is shown.
    std::string CurrentPage() {
        std::string shown;
        for (const char* page : {"welcomePage", "checkPage", "connectionPage", "installPage", "finishPage"}) {
            if (Control(page).Visible()) shown += shown.empty() ? page : std::string("+") + page;
        }
        return shown;
    }

    RegistrySandbox registry{HKEY_LOCAL_MACHINE};
    ScriptedDialogs* boxes = nullptr;
    std::unique_ptr<ui::Application> application;
    std::unique_ptr<WizardWindow> form;
};

}  // namespace vel::test
