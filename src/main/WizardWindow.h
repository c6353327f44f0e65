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
#include "settings/Settings.h"
#include "system/Registry.h"
#include "ui/Busy.h"
#include "ui/Button.h"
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

inline const std::wstring kApplicationTitle = L"Vel Setup - Подключение к электронной записи";
inline const std::wstring kWindowCaption = L"Мастер подключения к медицинскому серверу ZEMTA ";

// The field of the install page that the folder chooser fills.
enum class FolderTarget { None, InstallFolder, FrontDeskFolder };

class WizardWindow : public ui::Form {
public:
    WizardWindow();

    // Pages, and the panels laid over them.
    ui::Panel *welcomePage, *checkPage, *connectionPage, *installPage, *finishPage;
    ui::Panel *progressPanel, *folderChooser;
    // System check page.
    ui::Label *oldServiceFoundLabel, *oldServiceNotFoundLabel;
    ui::Label *currentServiceFoundLabel, *currentServiceNotFoundLabel;
    ui::Button *checkNextButton, *removeOldServiceButton, *removeCurrentServiceButton;
    // Connection page.
    ui::Edit *clientCodeEdit, *passwordEdit;
    ui::Edit *proxyAddressEdit, *proxyLoginEdit, *proxyPasswordEdit, *proxyPortEdit;
    ui::Button* connectionNextButton;
    // Install page and its progress panel.
    ui::Edit *installFolderEdit, *frontDeskFolderEdit;
    ui::CheckBox* driverCheckBox;
    ui::Label* progressStatusLabel;
    ui::ProgressBar* progressBar;
    // The folder chooser's lists and the folder list's context menu.
    ui::DirectoryListBox* folderList = nullptr;
    ui::DriveComboBox* driveList = nullptr;
    ui::PopupMenu* folderListMenu = nullptr;
    ui::MenuItem* newFolderMenuItem = nullptr;  // "Добавить папку"

    FolderTarget folderTarget = FolderTarget::None;

    Settings settings;
    // The HTTP client of every request: the login check and the package downloads.
    web::Client client;
    // Starts the service script that an installation run wrote, not waiting for it; tests put
    // a recorder in its place, since the script ends waiting for a key in its console.
    std::function<void(const std::wstring& script)> startServiceScript;
    // The service keys of the latest system check; the removals read from them.
    Registry legacyServiceKey{0};
    Registry serviceKey{0};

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
    // The HTTP client's body events: the progress bar follows each read.
    void OnDownloadStart(std::int32_t total);
    void OnDownloadProgress(std::int32_t received);
    void OnDownloadEnd();
    // The downloads of a run: the packages in order, the first failure returned.
    const Package* DownloadPackages(std::uint32_t cacheBuster);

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
    class ClientAtWork {
    public:
        explicit ClientAtWork(web::Client& client);
        ~ClientAtWork();
        ClientAtWork(const ClientAtWork&) = delete;
        ClientAtWork& operator=(const ClientAtWork&) = delete;

    private:
        ui::BusyScope busy_;
        web::Client& client_;
    };

    template <typename T>
    void Bind(T*& member, const char* name);
    void BindHandlers();
    void SetUpFolderChooser();
    void ShowPage(ui::Panel* from, ui::Panel* to);
    // The keyboard focus to the page's first control in keyboard order that can take it.
    void FocusFirstControl(ui::Panel* page);

    void RunSystemCheck();
    void EnterInstallPage();

    std::chrono::steady_clock::time_point nextProgressDraw_{};
    bool progressDirty_ = false;
};

}  // namespace vel
