#pragma once
// The wizard window: five pages walked through in order (welcome, system check,
// connection, install, finish), the folder chooser over them, and the handlers of
// every button. The controls are made from the layout table (Layout.cpp); each page's
// handlers live in that page's file.

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "install/InstallFolder.h"
#include "install/Login.h"
#include "install/ServiceCheck.h"
#include "main/Resources.h"
#include "settings/Settings.h"
#include "system/Registry.h"
#include "ui/Busy.h"
#include "ui/Button.h"
#include "ui/Caption.h"
#include "ui/Edit.h"
#include "ui/Form.h"
#include "ui/Label.h"
#include "ui/ProgressBar.h"
#include "web/Client.h"
#include "install/Packages.h"

namespace vel::ui {
class DirectoryListBox;
class DriveComboBox;
class PopupMenu;
class MenuItem;
}  // namespace vel::ui

namespace vel {

// The application window's title (the taskbar's) and the wizard window's caption.
inline const std::wstring kApplicationTitle = ui::Caption(TextId::ApplicationTitle);
inline const std::wstring kWindowCaption = ui::Caption(TextId::WindowCaption);

// The program's icon: the taskbar's (the application window's) and the wizard window's.
inline constexpr int kApplicationIcon = IDI_SETUP;
// The wizard window's outer size, frame included.
inline constexpr int kWindowWidth = 500;
inline constexpr int kWindowHeight = 340;

// The field of the install page that the folder chooser fills.
enum class FolderTarget { None, InstallFolder, FrontDeskFolder };

// The controls of the layout that the window's code reaches by name. Each is bound once, by
// the binding table beside the layout table (Layout.cpp), which the build checks against
// this list and against the layout.
struct WizardControls {
    // Pages, and the panels laid over them.
    ui::Panel* welcomePage = nullptr;
    ui::Panel* checkPage = nullptr;
    ui::Panel* connectionPage = nullptr;
    ui::Panel* installPage = nullptr;
    ui::Panel* finishPage = nullptr;
    ui::Panel* progressPanel = nullptr;
    ui::Panel* folderChooser = nullptr;
    // System check page.
    ui::Label* oldServiceFoundLabel = nullptr;
    ui::Label* oldServiceNotFoundLabel = nullptr;
    ui::Label* currentServiceFoundLabel = nullptr;
    ui::Label* currentServiceNotFoundLabel = nullptr;
    ui::Button* checkNextButton = nullptr;
    ui::Button* removeOldServiceButton = nullptr;
    ui::Button* removeCurrentServiceButton = nullptr;
    // Connection page.
    ui::Edit* clientCodeEdit = nullptr;
    ui::Edit* passwordEdit = nullptr;
    ui::Edit* proxyAddressEdit = nullptr;
    ui::Edit* proxyLoginEdit = nullptr;
    ui::Edit* proxyPasswordEdit = nullptr;
    ui::Edit* proxyPortEdit = nullptr;
    ui::Button* connectionNextButton = nullptr;
    // Install page and its progress panel.
    ui::Edit* installFolderEdit = nullptr;
    ui::Edit* frontDeskFolderEdit = nullptr;
    ui::CheckBox* driverCheckBox = nullptr;
    ui::Label* progressStatusLabel = nullptr;
    ui::ProgressBar* progressBar = nullptr;
    // The folder chooser's lists.
    ui::DirectoryListBox* folderList = nullptr;
    ui::DriveComboBox* driveList = nullptr;
};

class WizardWindow : public ui::Form, public WizardControls {
public:
    WizardWindow();

    // The folder list's context menu.
    ui::PopupMenu* folderListMenu = nullptr;
    ui::MenuItem* newFolderMenuItem = nullptr;

    FolderTarget folderTarget = FolderTarget::None;

    Settings settings;
    // The HTTP client of every request: the login check and the package downloads.
    web::Client client;
    // Starts the service script that an installation run wrote, not waiting for it; tests put
    // a recorder in its place, since the script ends waiting for a key in its console.
    std::function<void(const std::wstring& script)> startServiceScript;
    // The service keys of the latest system check; the removals read from them.
    Registry legacyServiceKey;
    Registry serviceKey;
    // How long a service's removal button waits for its service to stop before it leaves the program file.
    std::chrono::milliseconds serviceStopLimit = kServiceStopLimit;

    // Window (WizardWindow.cpp).
    void OnCreate();
    void OnShow();

    // Welcome and system check pages (CheckPage.cpp).
    void OnStartClick();
    void OnRecheckClick();
    void OnCheckBackClick();
    void OnCheckNextClick();
    void OnRemoveOldServiceClick();
    void OnRemoveCurrentServiceClick();

    // Connection page (ConnectionPage.cpp).
    LoginAnswers LoginFields() const;
    void OnCheckConnectionClick();
    void OnConnectionBackClick();
    void OnConnectionNextClick();

    // Install page (InstallPage.cpp).
    void OnInstallBackClick();
    void OnInstallClick();
    // The page's downloads, for the length of an installation: see below.
    class DownloadDisplay;
    // The HTTP client's body events: the progress bar follows each read.
    void OnDownloadStart(std::int32_t total);
    void OnDownloadProgress(std::int32_t received);
    void OnDownloadEnd();

    // Folder chooser (FolderChooser.cpp).
    void OnChooseInstallFolderClick();
    void OnChooseFrontDeskFolderClick();
    void OnChooserCloseClick();
    void OnChooserSelectClick();
    void OnNewFolderClick();

    // Finish page (FinishPage.cpp).
    void OnOpenControlPanelClick();

private:
    // While the HTTP client works inside a handler: the window kept alive (it repaints and
    // answers the system) and input dropped, not queued (ui::BusyScope).
    class PumpingWhileWaiting {
    public:
        explicit PumpingWhileWaiting(web::Client& client);
        ~PumpingWhileWaiting();
        PumpingWhileWaiting(const PumpingWhileWaiting&) = delete;
        PumpingWhileWaiting& operator=(const PumpingWhileWaiting&) = delete;

    private:
        ui::BusyScope busy_;
        web::Client& client_;
    };

    // Sets every member of WizardControls and every click handler from the binding table.
    void BindControls();
    void SetUpFolderChooser();
    void CloseFolderChooser();
    void ShowPage(ui::Panel* from, ui::Panel* to);
    // The keyboard focus to the page's first control in keyboard order that can take it.
    void FocusFirstControl(ui::Panel* page);

    void RunSystemCheck();
    void RemoveFoundService(const Registry& key, const wchar_t* serviceName);
    void EnterInstallPage();

    std::chrono::steady_clock::time_point nextProgressDraw_{};
    bool progressDirty_ = false;
};

// The packages' downloads as the install page shows them, for as long as it lives: the window
// kept alive while the client works, the bar drawn at the screen rate rather than per block, and
// each package named on the progress panel as it starts. "Установить" runs the installation in
// one; the client's benchmark fetches its packages in one, so that it measures the page's path.
class WizardWindow::DownloadDisplay {
public:
    explicit DownloadDisplay(WizardWindow& window);
    DownloadDisplay(const DownloadDisplay&) = delete;
    DownloadDisplay& operator=(const DownloadDisplay&) = delete;

    void PackageStarts(const Package& package);
    // After each package, whether it was fetched or failed.
    void PackageEnds(const Package& package);

private:
    WizardWindow& window_;
    PumpingWhileWaiting pumping_;
    ui::ProgressBar::DisplayHoldScope held_;
};

}  // namespace vel
