// The connection page: proxy fields into the HTTP client, and the login check against the
// web host with its three verdicts.

#include "main/Form1.h"
#include "system/Text.h"
#include "ui/Application.h"
#include "web/Hosts.h"
#include "web/Login.h"

namespace vel {
namespace {

const std::wstring kLoginAccepted = L"Подключение к серверу ZEMTA прошло успешно!";
const std::wstring kNoConnection = L"Ошибка подключения к интернет. Проверьте настройки";
const std::wstring kLoginRejected = L"Ошибка авторизации, проверьте код клиента и пароль";

}  // namespace

void TForm1::ApplyProxySettings() {
    web::ApplyProxyFields(Client.proxy, {Narrow(Edit12->Text()), Narrow(Edit13->Text()), Narrow(Edit14->Text()),
                                         Narrow(Edit15->Text())});
}

void TForm1::BitBtn8Click() {
    ApplyProxySettings();
    settings.Write(L"id", Edit1->Text());
    settings.Write(L"pass", Edit2->Text());

    const std::string answer =
        Client.Get(web::BuildLoginUrl(web::kWebHost, Narrow(Edit1->Text()), Narrow(Edit2->Text())));

    ui::Dialogs& boxes = ui::Application::Current().Boxes();
    switch (web::JudgeLoginAnswer(answer)) {
    case web::LoginVerdict::Accepted:
        boxes.ShowMessage(kLoginAccepted);
        BitBtn6->SetEnabled(true);
        settings.Write(L"proxy", Edit12->Text());
        settings.Write(L"proxylogin", Edit13->Text());
        settings.Write(L"proxypass", Edit14->Text());
        settings.Write(L"proxyport", Edit15->Text());
        break;
    case web::LoginVerdict::NoAnswer:
        boxes.ShowMessage(kNoConnection);
        break;
    case web::LoginVerdict::Rejected:
        boxes.ShowMessage(kLoginRejected);
        break;
    }
}

}  // namespace vel
