// The install page: its folder fields filled on entry, the installation run behind
// "Установить", and the progress panel that follows every body the HTTP client reads.

#include <algorithm>
#include <chrono>
#include <exception>

#include "install/InstallFolder.h"
#include "install/InstalledPrograms.h"
#include "install/Installation.h"
#include "install/StoredAnswers.h"
#include "install/ServiceScript.h"
#include "main/WizardWindow.h"
#include "system/Account.h"
#include "system/Error.h"
#include "system/WideText.h"
#include "ui/Application.h"
#include "ui/Busy.h"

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

namespace {

// The pages' part of the installation: the progress panel names each package and its bar
// follows the download; the folders are stored once every package is here, the service script
// is written and started, and the entry in the installed programs made.
class PageSteps : public InstallationSteps {
public:
    PageSteps(WizardWindow& window, const InstallationPlan& plan, WizardWindow::DownloadDisplay& downloads)
        : window_(window), plan_(plan), downloads_(downloads) {}

    void PackageStarts(const Package& package) override { downloads_.PackageStarts(package); }
    void PackageEnds(const Package& package) override { downloads_.PackageEnds(package); }
    void BeforeReplacing() override {
        StoreFolders(window_.settings, plan_.installFolder, plan_.frontDeskFolder);
        StoreDriverChoice(window_.settings, plan_.withDriver);
    }
    void KeepAlive() override { ui::BusyScope::KeepAlive(); }
    void RunServiceScript() override {
        const std::wstring script =
            WriteServiceScript(plan_.installFolder, plan_.withDriver, [] { ui::BusyScope::KeepAlive(); });
        try {
            window_.startServiceScript(script);
        } catch (const std::exception& error) {
            // The service is not installed: the user is told which script and why, and the run
            // goes on to the shortcut and the entry, as an unattended run that ends with 8 does.
            ui::Application::Current().Boxes().ShowMessage(
                Widen(Text(TextId::ServiceScriptNotStarted, {Narrow(script), error.what()})));
        }
    }
    void RecordInstallation() override {
        try {
            vel::RecordInstallation(plan_.installFolder);
        } catch (const Error& error) {
            // The workstation is connected all the same: the user is told, and the run finishes.
            ui::Application::Current().ShowException(error);
        }
    }

private:
    WizardWindow& window_;
    const InstallationPlan& plan_;
    WizardWindow::DownloadDisplay& downloads_;
};

// The box of a failed step: a package's own message (never its cause), else the step's.
std::wstring PageMessage(const InstallFailure& failure) {
    if (const Package* package = failure.FailedPackage()) return Widen(FailureMessage(*package));
    return Widen(failure.Message());
}

}  // namespace

// "Установить": the whole installation, from the folders to the finish page. The first failure
// shows its message and leaves the install page on screen; a new click starts from the top.
void WizardWindow::OnInstallClick() {
    // A folder of the program's own, never the system's, a person's or another program's: the
    // field then shows the full path the run uses.
    const InstallFolderCheck folder = CheckInstallFolder(
        installFolderEdit->Text(), {frontDeskFolderEdit->Text(), settings.Read(setting::kInstallFolder)});
    if (folder.fault != InstallFolderFault::None) {
        ui::Application::Current().Boxes().ShowMessage(InstallFolderMessage(folder));
        return;
    }
    installFolderEdit->SetText(folder.folder);

    // A standard user at the desk who typed an administrator's password: the shortcut goes where
    // that person sees it, on the desktop every user sees (this process's own is the administrator's).
    // The packages' signer as the stored answers name it.
    const InstallationPlan plan{
        .installFolder = folder.folder,
        .frontDeskFolder = frontDeskFolderEdit->Text(),
        .withDriver = driverCheckBox->Checked(),
        .shortcutForAllUsers = ShellRunsAsAnotherAccount(DesktopShellAccountSid(), RunningAccountSid()),
        // The folder stays held, as checked, until the run ends.
        .hold = folder.hold,
        .openToOthers = folder.openToOthers,
        .signer = StoredSigner(settings)};
    try {
        DownloadDisplay downloads(*this);
        PageSteps steps(*this, plan, downloads);
        RunInstallation(client, plan, steps);
    } catch (const InstallFailure& failure) {
        ui::Application::Current().Boxes().ShowMessage(PageMessage(failure));
        return;
    }
    installPage->Hide();
    progressPanel->Hide();
    finishPage->Show();
}

WizardWindow::DownloadDisplay::DownloadDisplay(WizardWindow& window)
    : window_(window), pumping_(window.client), held_(*window.progressBar) {}

void WizardWindow::DownloadDisplay::PackageStarts(const Package& package) {
    if (!window_.progressPanel->Visible()) {
        window_.progressBar->SetPosition(0);
        window_.progressPanel->Show();
    }
    window_.progressStatusLabel->SetText(Widen(StatusText(package)));
    window_.progressPanel->Repaint();
}

void WizardWindow::DownloadDisplay::PackageEnds(const Package&) {
    window_.progressBar->ShowNow();
    window_.progressPanel->Repaint();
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
            nextProgressDraw_ =
                drawn + std::max<std::chrono::steady_clock::duration>(kScreenInterval, (drawn - now) * 50);
        }
    }
    ui::BusyScope::KeepAlive();
}

void WizardWindow::OnDownloadEnd() { progressBar->SetPosition(0); }

}  // namespace vel
