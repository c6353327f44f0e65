// The install page: its folder fields filled on entry, the installation run behind
// "Установить", and the progress panel that follows every body the HTTP client reads.

#include <algorithm>
#include <chrono>
#include <exception>
#include <vector>

#include "install/InstallFolder.h"
#include "install/InstalledPrograms.h"
#include "install/Login.h"
#include "install/ServiceScript.h"
#include "install/Shortcut.h"
#include "main/WizardWindow.h"
#include "system/Error.h"
#include "system/Files.h"
#include "system/WideText.h"
#include "ui/Application.h"
#include "ui/Busy.h"
#include "install/Download.h"

namespace vel {
namespace {

// The bar is drawn at most this often during a download: the user sees the same smooth bar,
// and the download does not wait for the screen.
constexpr auto kScreenInterval = std::chrono::milliseconds(50);

}  // namespace

// On every entry: the stored folders, or the default install folder.
void WizardWindow::EnterInstallPage() {
    installFolderEdit->SetText(StoredInstallFolder(settings));
    frontDeskFolderEdit->SetText(settings.Read(setting::kFrontDeskFolder));
    folderTarget = FolderTarget::None;
}

void WizardWindow::OnInstallBackClick() { ShowPage(installPage, connectionPage); }

// "Установить": the whole installation, from the folders to the finish page. The first failure
// shows its message and leaves the install page on screen; a new click starts from the top.
void WizardWindow::OnInstallClick() {
    ui::Dialogs& boxes = ui::Application::Current().Boxes();

    // A folder of the program's own, never the system's, a person's or another program's: the
    // field then shows the full path the run uses.
    const InstallFolderCheck folder = CheckInstallFolder(installFolderEdit->Text(),
                                                         {frontDeskFolderEdit->Text(), settings.Read(setting::kInstallFolder)});
    if (folder.fault != InstallFolderFault::None) {
        boxes.ShowMessage(InstallFolderMessage(folder));
        return;
    }
    installFolderEdit->SetText(folder.folder);
    try {
        std::wstring firstMade;
        MakeInstallFolder(folder.folder, firstMade);
        ProtectInstallFolder(folder.folder);
    } catch (const Error& error) {
        boxes.ShowMessage(Widen(error.Message()));
        return;
    }
    if (!FolderExists(frontDeskFolderEdit->Text())) {
        boxes.ShowMessage(NoFrontDeskFolderMessage(frontDeskFolderEdit->Text()));
        return;
    }
    StoreFolders(settings, installFolderEdit->Text(), frontDeskFolderEdit->Text());

    const std::uint32_t cacheBuster = DrawCacheBuster();
    progressBar->SetPosition(0);
    progressPanel->Show();
    if (const Package* failed = DownloadPackages(cacheBuster)) {
        boxes.ShowMessage(failed->failureMessage);
        return;
    }

    const std::wstring script = WriteServiceScript(installFolderEdit->Text(), driverCheckBox->Checked());
    try {
        startServiceScript(script);
    } catch (const std::exception&) {
        // Whether the script started is not the run's concern: it goes on to the shortcut.
    }
    CreateDesktopShortcut(installFolderEdit->Text(), kClientProgramFile);
    try {
        RecordInstallation(installFolderEdit->Text());
    } catch (const Error& error) {
        // The workstation is connected all the same: the user is told, and the run finishes.
        ui::Application::Current().ShowException(error);
    }

    installPage->Hide();
    progressPanel->Hide();
    finishPage->Show();
}

// Fetches the run's packages in order into the install folder; the first one that fails ends
// the downloads and is returned. The window keeps its picture meanwhile and takes no input.
const Package* WizardWindow::DownloadPackages(std::uint32_t cacheBuster) {
    const std::vector<const Package*> packages = PackagesOfRun(driverCheckBox->Checked());

    // For the length of the downloads: the window kept alive while the client works, and the
    // bar drawn at the screen rate rather than per block.
    ClientAtWork atWork(client);
    struct DisplayHeld {
        ui::ProgressBar& bar;
        explicit DisplayHeld(ui::ProgressBar& b) : bar(b) { bar.HoldDisplay(true); }
        ~DisplayHeld() { bar.HoldDisplay(false); }
    } held(*progressBar);

    const Package* failed = nullptr;
    for (const Package* package : packages) {
        progressStatusLabel->SetText(package->statusText);
        progressPanel->Repaint();
        try {
            // An answer too short to be the program is not saved: the run must not go on with
            // whatever file of that name was in the folder before.
            if (!DownloadPackage(client, *package, cacheBuster, installFolderEdit->Text())) failed = package;
        } catch (const std::exception&) {
            failed = package;  // its message names the package, never the cause
        }
        progressBar->ShowNow();
        progressPanel->Repaint();
        if (failed) break;
    }
    return failed;
}

void WizardWindow::OnDownloadStart(std::int32_t total) { progressBar->SetMax(total); }

void WizardWindow::OnDownloadProgress(std::int32_t received) {
    // The event loop does not run during a download: the bar is drawn from here, at a screen
    // rate rather than per block, and the window's other paints are done meanwhile. Drawing
    // takes a millisecond or more here; the next drawing waits at least fifty times as long as
    // the last one took, so that the screen never costs the download more than a few percent.
    if (progressBar->SetPosition(received)) progressDirty_ = true;
    if (progressDirty_) {
        const auto now = std::chrono::steady_clock::now();
        if (now >= nextProgressDraw_) {
            progressDirty_ = false;
            progressBar->ShowNow();
            progressBar->Repaint();
            const auto drawn = std::chrono::steady_clock::now();
            nextProgressDraw_ = drawn + std::max<std::chrono::steady_clock::duration>(kScreenInterval, (drawn - now) * 50);
        }
    }
    ui::BusyScope::KeepAlive();
}

void WizardWindow::OnDownloadEnd() { progressBar->SetPosition(0); }

}  // namespace vel
