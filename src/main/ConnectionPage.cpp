// The connection page: proxy fields into the HTTP client, and the login check against the
// web host with its three verdicts.

#include "main/WizardWindow.h"
#include "system/WideText.h"
#include "ui/Application.h"
#include "web/Hosts.h"
#include "web/Login.h"

namespace vel {

void WizardWindow::ApplyProxySettings() {
    web::ApplyProxyFields(client.proxy, {Narrow(proxyAddressEdit->Text()), Narrow(proxyLoginEdit->Text()),
                                         Narrow(proxyPasswordEdit->Text()), Narrow(proxyPortEdit->Text())});
}

void WizardWindow::OnCheckConnectionClick() {
    ApplyProxySettings();
    settings.Write(setting::kClientCode, clientCodeEdit->Text());
    settings.Write(setting::kPassword, passwordEdit->Text());

    const std::string answer =
        client.Get(web::BuildLoginUrl(web::kWebHost, Narrow(clientCodeEdit->Text()), Narrow(passwordEdit->Text())));

    ui::Dialogs& boxes = ui::Application::Current().Boxes();
    const web::LoginVerdict verdict = web::JudgeLoginAnswer(answer);
    switch (verdict) {
    case web::LoginVerdict::Accepted:
        boxes.ShowMessage(Widen(web::LoginMessage(verdict)));
        connectionNextButton->SetEnabled(true);
        settings.Write(setting::kProxyAddress, proxyAddressEdit->Text());
        settings.Write(setting::kProxyLogin, proxyLoginEdit->Text());
        settings.Write(setting::kProxyPassword, proxyPasswordEdit->Text());
        settings.Write(setting::kProxyPort, proxyPortEdit->Text());
        break;
    case web::LoginVerdict::NoAnswer:
    case web::LoginVerdict::Rejected:
        boxes.ShowMessage(Widen(web::LoginMessage(verdict)));
        break;
    }
}

void WizardWindow::OnConnectionBackClick() { ShowPage(connectionPage, checkPage); }

void WizardWindow::OnConnectionNextClick() {
    ShowPage(connectionPage, installPage);
    EnterInstallPage();
}

}  // namespace vel
