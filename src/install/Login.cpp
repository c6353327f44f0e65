#include "install/Login.h"

#include "install/InstallFolder.h"
#include "system/WideText.h"
#include "texts/Texts.h"
#include "web/Hosts.h"

namespace vel {

void ApplyProxyAnswers(web::Client& client, const LoginAnswers& answers) {
    web::ApplyProxyFields(client.proxy, {Narrow(answers.proxyAddress), Narrow(answers.proxyLogin),
                                         Narrow(answers.proxyPassword), Narrow(answers.proxyPort)});
}

web::LoginVerdict AskLogin(web::Client& client, const LoginAnswers& answers) {
    const std::string answer =
        client.Get(web::BuildLoginUrl(web::kWebHost, Narrow(answers.clientCode), Narrow(answers.password)));
    return web::JudgeLoginAnswer(answer);
}

std::string LoginMessage(web::LoginVerdict verdict) {
    switch (verdict) {
    case web::LoginVerdict::Accepted: return std::string(Text(TextId::LoginAccepted));
    case web::LoginVerdict::NoAnswer: return std::string(Text(TextId::LoginNoAnswer));
    case web::LoginVerdict::Rejected: break;
    }
    return std::string(Text(TextId::LoginRefused));
}

void StoreClientCode(Settings& settings, const LoginAnswers& answers) {
    settings.Write(setting::kClientCode, answers.clientCode);
    settings.Write(setting::kPassword, answers.password);
}

void StoreProxyAnswers(Settings& settings, const LoginAnswers& answers) {
    settings.Write(setting::kProxyAddress, answers.proxyAddress);
    settings.Write(setting::kProxyLogin, answers.proxyLogin);
    settings.Write(setting::kProxyPassword, answers.proxyPassword);
    settings.Write(setting::kProxyPort, answers.proxyPort);
}

void StoreFolders(Settings& settings, const std::wstring& installFolder, const std::wstring& frontDeskFolder) {
    settings.Write(setting::kInstallFolder, installFolder);
    settings.Write(setting::kFrontDeskFolder, frontDeskFolder);
}

std::wstring StoredInstallFolder(const Settings& settings) {
    const std::wstring stored = settings.Read(setting::kInstallFolder);
    return stored.empty() ? kDefaultInstallFolder : stored;
}

}  // namespace vel
