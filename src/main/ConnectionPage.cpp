// The connection page: proxy fields into the HTTP client, and the login check against the
// web host with its three verdicts.

#include "install/Login.h"
#include "install/StoredAnswers.h"
#include "main/WizardWindow.h"
#include "system/WideText.h"
#include "ui/Application.h"

namespace vel {

LoginAnswers WizardWindow::LoginFields() const {
    return {.clientCode = clientCodeEdit->Text(),
            .password = passwordEdit->Text(),
            .proxyAddress = proxyAddressEdit->Text(),
            .proxyLogin = proxyLoginEdit->Text(),
            .proxyPassword = proxyPasswordEdit->Text(),
            .proxyPort = proxyPortEdit->Text(),
            .https = StoredHttps(settings)};
}

// "Проверить подключение". An error of the request ends the check here and goes to the error box;
// the client code and password stay stored. While the service (or a slow proxy) takes its time,
// the window keeps its picture and takes no input.
void WizardWindow::OnCheckConnectionClick() {
    const LoginAnswers answers = LoginFields();
    ApplyConnectionAnswers(client, answers);
    StoreClientCode(settings, answers);
    const web::LoginVerdict verdict = [&] {
        const PumpingWhileWaiting pumping(client);
        return AskLogin(client, answers);
    }();
    ui::Application::Current().Boxes().ShowMessage(Widen(LoginMessage(verdict)));
    if (verdict != web::LoginVerdict::Accepted) return;
    connectionNextButton->SetEnabled(true);
    StoreProxyAnswers(settings, answers);
}

void WizardWindow::OnConnectionBackClick() { ShowPage(connectionPage, checkPage); }

void WizardWindow::OnConnectionNextClick() {
    ShowPage(connectionPage, installPage);
    EnterInstallPage();
}

}  // namespace vel
