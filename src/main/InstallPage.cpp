// The install page: its folder fields filled on entry, and the progress panel that follows
// every body the HTTP client reads.

#include "main/WizardWindow.h"

namespace vel {

// On every entry: the stored folders, or the default install folder.
void WizardWindow::EnterInstallPage() {
    installFolderEdit->SetText(settings.Read(L"service_path"));
    if (installFolderEdit->Text().empty()) installFolderEdit->SetText(kDefaultInstallFolder);
    frontDeskFolderEdit->SetText(settings.Read(L"path"));
    folderTarget = FolderTarget::None;
}

void WizardWindow::OnInstallBackClick() { ShowPage(installPage, connectionPage); }

void WizardWindow::OnClientWorkBegin(web::WorkMode, std::int32_t workCountMax) { progressBar->SetMax(workCountMax); }

void WizardWindow::OnClientWork(web::WorkMode, std::int32_t workCount) {
    // The event loop does not run during a download: draw the panel now, whenever the bar's
    // picture changes (a repaint that changes nothing would only slow the download down).
    if (progressBar->SetPosition(workCount)) progressPanel->Repaint();
}

void WizardWindow::OnClientWorkEnd(web::WorkMode) { progressBar->SetPosition(0); }

}  // namespace vel
