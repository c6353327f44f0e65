// The finish page: starts the client program and closes the wizard.

#include "main/WizardWindow.h"
#include "system/Launch.h"

namespace vel {

// "Открыть панель управления".
void WizardWindow::OnOpenControlPanelClick() {
    RunCommand(installFolderEdit->Text() + L"vel_client.exe");
    Close();
}

}  // namespace vel
