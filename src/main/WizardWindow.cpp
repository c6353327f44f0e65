// The wizard window: creation, first show, and the moves between the pages.

#include "main/WizardWindow.h"

#include <type_traits>
#include <variant>

#include "install/ServiceScript.h"
#include "main/Layout.h"
#include "main/Resources.h"
#include "ui/Application.h"
#include "ui/DirectoryListBox.h"
#include "ui/DriveComboBox.h"

namespace vel {

WizardWindow::WizardWindow()
    : ui::Form(kWizardFormName,
               {.caption = kWindowCaption, .width = kWindowWidth, .height = kWindowHeight, .icon = kApplicationIcon}) {
    ui::BuildLayout(*this, WizardLayout());
    BindControls();
    SetUpFolderChooser();
    client.onBodyStart = [this](std::int32_t total) { OnDownloadStart(total); };
    client.onBodyProgress = [this](std::int32_t received) { OnDownloadProgress(received); };
    client.onBodyEnd = [this] { OnDownloadEnd(); };
    startServiceScript = [](const std::wstring& script) {
        StartServiceScript(script);
        // The script's "/install" registers the service as the program writes its path: once it
        // is there, its path in quotes. The window keeps its picture meanwhile.
        const ui::BusyScope busy;
        QuoteServiceOnceRegistered(kServiceRegistrationLimit, [] { ui::BusyScope::KeepAlive(); });
    };
    onShow = [this] { OnShow(); };
    ui::Application::Current().Guard([this] { OnCreate(); });
}

void WizardWindow::BindControls() {
    WizardControls& controls = *this;
    for (const ControlBinding& binding : WizardBindings()) {
        std::visit(
            [&]<typename Member>(Member member) {
                if constexpr (!std::is_same_v<Member, std::monostate>) {
                    using Pointer = std::remove_reference_t<decltype(controls.*member)>;
                    controls.*member = &Get<std::remove_pointer_t<Pointer>>(binding.name);
                }
            },
            binding.member);
        if (binding.onClick) {
            Get<ui::Control>(binding.name).onClick = [this, handler = binding.onClick] { (this->*handler)(); };
        }
    }
}

void WizardWindow::OnCreate() {
    SetOuterSize(kWindowWidth, kWindowHeight);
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

WizardWindow::PumpingWhileWaiting::PumpingWhileWaiting(web::Client& client) : client_(client) {
    client_.onWait = [] { ui::BusyScope::KeepAlive(); };
}

WizardWindow::PumpingWhileWaiting::~PumpingWhileWaiting() { client_.onWait = nullptr; }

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
