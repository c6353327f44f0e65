// The finish page: starts the client program and closes the wizard.

#include "install/InstallFolder.h"
#include "main/WizardWindow.h"
#include "system/Launch.h"

namespace vel {

// "Открыть панель управления".
void WizardWindow::OnOpenControlPanelClick() {
    StartProgram(installFolderEdit->Text() + kClientProgramFile);
    Close();
}

}  // namespace vel
