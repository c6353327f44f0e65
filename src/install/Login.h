#pragma once
// The login check and what it stores, for the connection page and the unattended run alike.
// Knows no window: each front end shows or logs the outcome in its own way, and stores at the
// point its order of steps says.

#include <string>

#include "settings/Settings.h"
#include "web/Client.h"
#include "web/Login.h"

namespace vel {

// The answers of the connection page, as typed.
struct LoginAnswers {
    std::wstring clientCode, password;
    std::wstring proxyAddress, proxyLogin, proxyPassword, proxyPort;
};

// The proxy answers into the client's settings (web::ApplyProxyFields); a bad port raises the
// Error the page shows.
void ApplyProxyAnswers(web::Client& client, const LoginAnswers& answers);

// Asks the web host whether the client code and password are known, through the client as its
// proxy settings stand. Raises the request's Error (network, proxy); else the verdict.
web::LoginVerdict AskLogin(web::Client& client, const LoginAnswers& answers);

// What the user is told of a verdict (UTF-8): TextId::LoginAccepted, LoginNoAnswer, LoginRefused.
std::string LoginMessage(web::LoginVerdict verdict);

// The client code and password stored ("id", "pass").
void StoreClientCode(Settings& settings, const LoginAnswers& answers);
// The proxy answers stored, once a login through them was accepted.
void StoreProxyAnswers(Settings& settings, const LoginAnswers& answers);
// The install and front-desk folders stored.
void StoreFolders(Settings& settings, const std::wstring& installFolder, const std::wstring& frontDeskFolder);

// The install folder that the install page starts with: the stored one, else the default.
std::wstring StoredInstallFolder(const Settings& settings);

}  // namespace vel
