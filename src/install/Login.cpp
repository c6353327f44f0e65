#include "install/Login.h"

#include "system/WideText.h"
#include "texts/Texts.h"
#include "web/Hosts.h"

namespace vel {

void ApplyConnectionAnswers(web::Client& client, const LoginAnswers& answers) {
    web::ApplyProxyFields(client.proxy, {Narrow(answers.proxyAddress), Narrow(answers.proxyLogin),
                                         Narrow(answers.proxyPassword), Narrow(answers.proxyPort)});
    client.https = answers.https;
}

web::LoginVerdict AskLogin(web::Client& client, const LoginAnswers& answers) {
    const std::string response =
        client.Get(web::BuildLoginUrl(web::kWebHost, Narrow(answers.clientCode), Narrow(answers.password)));
    return web::JudgeLoginResponse(response);
}

std::string LoginMessage(web::LoginVerdict verdict) {
    switch (verdict) {
    case web::LoginVerdict::Accepted: return std::string(Text(TextId::LoginAccepted));
    case web::LoginVerdict::NoResponse: return std::string(Text(TextId::LoginNoResponse));
    case web::LoginVerdict::Rejected: break;
    }
    return std::string(Text(TextId::LoginRefused));
}

}  // namespace vel
