// The finish page: starts the client program and closes the wizard.

#include "install/InstallFolder.h"
#include "main/WizardWindow.h"
#include "system/Launch.h"
#include "system/WideText.h"
#include "ui/Application.h"

namespace vel {

// "Открыть панель управления". The client program runs as the person at the desk wherever the
// desktop's shell is there to start it. One that could not be started (no such file, or a shell
// of another account that would not start it) is said, with how to start it, before the wizard
// closes.
void WizardWindow::OnOpenControlPanelClick() {
    const std::wstring program = installFolderEdit->Text() + kClientProgramFile;
    if (StartProgram(program) == StartRoute::NotStarted) {
        ui::Application::Current().Boxes().ShowMessage(
            Widen(vel::Text(TextId::ClientNotStarted, {Narrow(program), Narrow(kClientProgramFile)})));
    }
    Close();
}

}  // namespace vel
