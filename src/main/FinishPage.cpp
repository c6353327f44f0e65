// The finish page: starts the client program and closes the wizard.

#include "install/InstallFolder.h"
#include "main/WizardWindow.h"
#include "system/Launch.h"

namespace vel {

// "Открыть панель управления". The client program runs as the person at the desk wherever the
// desktop's shell is there to start it; a program that does not start changes nothing here.
void WizardWindow::OnOpenControlPanelClick() {
    StartProgram(installFolderEdit->Text() + kClientProgramFile);
    Close();
}

}  // namespace vel
