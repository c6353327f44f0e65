#pragma once
// A shown wizard window on a sandboxed registry, with boxes answered by the test.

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
    WizardFixture() {
        auto dialogs = std::make_unique<ScriptedDialogs>();
        boxes = dialogs.get();
        application = std::make_unique<ui::Application>(std::move(dialogs));
        application->SetTitle(kApplicationTitle);
    }

    // Creates and shows the window, as the program's start does.
    WizardWindow& Start() {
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

    // The one page that is shown.
    std::string CurrentPage() {
        std::string shown;
        for (const char* page : {"welcomePage", "checkPage", "connectionPage", "installPage", "finishPage"}) {
            if (Control(page).Visible()) shown += shown.empty() ? page : std::string("+") + page;
        }
        return shown;
    }

    RegistrySandbox registry;
    ScriptedDialogs* boxes = nullptr;
    std::unique_ptr<ui::Application> application;
    std::unique_ptr<WizardWindow> form;
};

}  // namespace vel::test
