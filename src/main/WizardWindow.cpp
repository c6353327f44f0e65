// The wizard window: creation, first show, and the moves between the pages.

#include "main/WizardWindow.h"

#include "install/ServiceScript.h"
#include "main/Layout.h"
#include "main/Resources.h"
#include "ui/Application.h"

namespace vel {

WizardWindow::WizardWindow() : ui::Form("wizard", kWindowCaption, IDI_FLOPPY) {
    ui::BuildLayout(*this, WizardLayout());
    Bind(welcomePage, "welcomePage");
    Bind(checkPage, "checkPage");
    Bind(connectionPage, "connectionPage");
    Bind(installPage, "installPage");
    Bind(progressPanel, "progressPanel");
    Bind(finishPage, "finishPage");
    Bind(folderChooser, "folderChooser");
    Bind(oldServiceFoundLabel, "oldServiceFoundLabel");
    Bind(oldServiceNotFoundLabel, "oldServiceNotFoundLabel");
    Bind(currentServiceFoundLabel, "currentServiceFoundLabel");
    Bind(currentServiceNotFoundLabel, "currentServiceNotFoundLabel");
    Bind(checkNextButton, "checkNextButton");
    Bind(removeOldServiceButton, "removeOldServiceButton");
    Bind(removeCurrentServiceButton, "removeCurrentServiceButton");
    Bind(clientCodeEdit, "clientCodeEdit");
    Bind(passwordEdit, "passwordEdit");
    Bind(proxyAddressEdit, "proxyAddressEdit");
    Bind(proxyLoginEdit, "proxyLoginEdit");
    Bind(proxyPasswordEdit, "proxyPasswordEdit");
    Bind(proxyPortEdit, "proxyPortEdit");
    Bind(connectionNextButton, "connectionNextButton");
    Bind(installFolderEdit, "installFolderEdit");
    Bind(frontDeskFolderEdit, "frontDeskFolderEdit");
    Bind(driverCheckBox, "driverCheckBox");
    Bind(progressStatusLabel, "progressStatusLabel");
    Bind(progressBar, "progressBar");
    BindHandlers();
    SetUpFolderChooser();
    client.onBodyStart = [this](std::int32_t total) { OnDownloadStart(total); };
    client.onBodyProgress = [this](std::int32_t received) { OnDownloadProgress(received); };
    client.onBodyEnd = [this] { OnDownloadEnd(); };
    startServiceScript = StartServiceScript;
    onShow = [this] { OnShow(); };
    ui::Application::Current().Guard([this] { OnCreate(); });
}

template <typename T>
void WizardWindow::Bind(T*& member, const char* name) {
    member = &Get<T>(name);
}

void WizardWindow::BindHandlers() {
    const struct {
        const char* control;
        void (WizardWindow::*handler)();
    } handlers[] = {
        {"startButton", &WizardWindow::OnStartClick},
        {"recheckButton", &WizardWindow::OnRecheckClick},
        {"checkBackButton", &WizardWindow::OnCheckBackClick},
        {"checkNextButton", &WizardWindow::OnCheckNextClick},
        {"removeOldServiceButton", &WizardWindow::OnRemoveOldServiceClick},
        {"removeCurrentServiceButton", &WizardWindow::OnRemoveCurrentServiceClick},
        {"checkConnectionButton", &WizardWindow::OnCheckConnectionClick},
        {"connectionBackButton", &WizardWindow::OnConnectionBackClick},
        {"connectionNextButton", &WizardWindow::OnConnectionNextClick},
        {"installBackButton", &WizardWindow::OnInstallBackClick},
        {"installButton", &WizardWindow::OnInstallClick},
        {"chooseInstallFolderButton", &WizardWindow::OnChooseInstallFolderClick},
        {"chooseFrontDeskFolderButton", &WizardWindow::OnChooseFrontDeskFolderClick},
        {"chooserCloseButton", &WizardWindow::OnChooserCloseClick},
        {"chooserSelectButton", &WizardWindow::OnChooserSelectClick},
        {"openControlPanelButton", &WizardWindow::OnOpenControlPanelClick},
    };
    for (const auto& [control, handler] : handlers) {
        Get<ui::Control>(control).onClick = [this, handler = handler] { (this->*handler)(); };
    }
}

void WizardWindow::OnCreate() {
    SetOuterSize(500, 340);
    const ui::Box client = ClientBox();
    welcomePage->SetBounds(client);
    welcomePage->Show();
    for (ui::Panel* page : {checkPage, connectionPage, installPage}) {
        page->Hide();
        page->SetBounds(client);
    }
    progressPanel->Hide();
    finishPage->Hide();
    finishPage->SetBounds(client);

    settings.Open();
    clientCodeEdit->SetText(settings.InitialClientCode());
    passwordEdit->SetText(settings.InitialPassword());
}

void WizardWindow::OnShow() {
    if (!settings.TestRegistryAccess()) {
        ui::Application::Current().Boxes().ShowMessage(kNoRegistryAccessMessage);
        Close();
    }
}

WizardWindow::ClientAtWork::ClientAtWork(web::Client& client) : client_(client) {
    client_.onWait = [] { ui::BusyScope::KeepAlive(); };
}

WizardWindow::ClientAtWork::~ClientAtWork() { client_.onWait = nullptr; }

void WizardWindow::ShowPage(ui::Panel* from, ui::Panel* to) {
    const bool moved = !to->Visible();
    from->Hide();
    to->Show();
    // The keyboard goes along to the new page, never staying on a control of the page just hidden.
    if (moved) FocusFirstControl(to);
}

void WizardWindow::FocusFirstControl(ui::Panel* page) {
    if (HWND first = GetNextDlgTabItem(page->Handle(), nullptr, FALSE)) SetFocus(first);
}

}  // namespace vel
