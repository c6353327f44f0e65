// The welcome page's start and the system check page: the legacy settings moved over, the
// older program's service and the current service looked for, and either removed on request.

#include "install/ServiceCheck.h"
#include "main/WizardWindow.h"

#include <initializer_list>

namespace vel {

// "Начать установку".
void WizardWindow::OnStartClick() { RunSystemCheck(); }

// "Перепроверить".
void WizardWindow::OnRecheckClick() { RunSystemCheck(); }

void WizardWindow::OnCheckBackClick() { ShowPage(checkPage, welcomePage); }
void WizardWindow::OnCheckNextClick() { ShowPage(checkPage, connectionPage); }

void WizardWindow::OnRemoveOldServiceClick() {
    RemoveService(legacyServiceKey, kOldServiceName);
    RunSystemCheck();
}

void WizardWindow::OnRemoveCurrentServiceClick() {
    RemoveService(serviceKey, kCurrentServiceName);
    RunSystemCheck();
}

void WizardWindow::RunSystemCheck() {
    const bool entering = !checkPage->Visible();
    ShowPage(welcomePage, checkPage);
    Repaint();  // the page is on screen while the registry work runs
    for (ui::Control* result : std::initializer_list<ui::Control*>{oldServiceFoundLabel, currentServiceFoundLabel, removeOldServiceButton,
                                removeCurrentServiceButton, oldServiceNotFoundLabel, currentServiceNotFoundLabel}) {
        result->Hide();
    }
    settings.MigrateLegacySettings();

    const bool oldFound = FindOldService(legacyServiceKey);
    (oldFound ? oldServiceFoundLabel : oldServiceNotFoundLabel)->Show();
    if (oldFound) removeOldServiceButton->Show();

    const bool currentFound = FindCurrentService(serviceKey);
    (currentFound ? currentServiceFoundLabel : currentServiceNotFoundLabel)->Show();
    if (currentFound) removeCurrentServiceButton->Show();

    checkNextButton->SetEnabled(!oldFound && !currentFound);
    // Entering the page, the keyboard starts on it as it stands now that the gate is known.
    if (entering) FocusFirstControl(checkPage);
}

}  // namespace vel
