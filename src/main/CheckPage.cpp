// The welcome page's start and the system check page: the legacy settings moved over, the
// older program's service and the current service looked for, and either removed on request.

#include "install/ServiceCheck.h"
#include "main/WizardWindow.h"
#include "system/WideText.h"
#include "ui/Application.h"

#include <initializer_list>

namespace vel {

// "Начать установку".
void WizardWindow::OnStartClick() { RunSystemCheck(); }

// "Перепроверить".
void WizardWindow::OnRecheckClick() { RunSystemCheck(); }

void WizardWindow::OnCheckBackClick() { ShowPage(checkPage, welcomePage); }
void WizardWindow::OnCheckNextClick() { ShowPage(checkPage, connectionPage); }

void WizardWindow::OnRemoveOldServiceClick() {
    RemoveFoundService(legacyServiceKey, kOldServiceName);
    RunSystemCheck();
}

void WizardWindow::OnRemoveCurrentServiceClick() {
    RemoveFoundService(serviceKey, kCurrentServiceName);
    RunSystemCheck();
}

// The removal waits for the service to stop before its program file goes: the window keeps
// its picture meanwhile and takes no input. What stood in the way (services that depend on it,
// a service held open until a restart, one that would not stop) is said in a box.
void WizardWindow::RemoveFoundService(const Registry& key, const wchar_t* serviceName) {
    ServiceOutcome outcome;
    {
        const ui::BusyScope busy;
        outcome = RemoveService(key, serviceName,
                                {.stopLimit = serviceStopLimit, .whileWaiting = [] { ui::BusyScope::KeepAlive(); }});
    }
    if (const std::string problem = ServiceOutcomeText(serviceName, outcome, serviceStopLimit); !problem.empty()) {
        ui::Application::Current().Boxes().ShowMessage(Widen(problem));
    }
}

void WizardWindow::RunSystemCheck() {
    const bool entering = !checkPage->Visible();
    ui::WinControl* focused = ui::WinControl::Focused();
    ShowPage(welcomePage, checkPage);
    Repaint();  // the page is on screen while the registry work runs
    for (ui::Control* result : std::initializer_list<ui::Control*>{
             oldServiceFoundLabel, currentServiceFoundLabel, removeOldServiceButton, removeCurrentServiceButton,
             oldServiceNotFoundLabel, currentServiceNotFoundLabel}) {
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
    // Entering the page, the keyboard starts on it as it stands now that the gate is known. A
    // check from the page leaves the keyboard where it was, or, when that control went with the
    // service it removed, on the next one.
    if (entering) {
        FocusFirstControl(checkPage);
    } else if (focused) {
        focused->FocusHereOrNext();
    }
}

}  // namespace vel
