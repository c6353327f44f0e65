#pragma once
// The login check, for the connection page and the unattended run alike. Knows no window: each
// front end shows or logs the outcome in its own way (what it stores: StoredAnswers.h).

#include <string>

#include "web/Client.h"
#include "web/LoginRequest.h"

namespace vel {

// The answers of the connection page, as typed, and whether the service is spoken to inside TLS
// (the stored answer: the page has no field of its own for it).
struct LoginAnswers {
    std::wstring clientCode, password;
    std::wstring proxyAddress, proxyLogin, proxyPassword, proxyPort;
    bool https = false;
};

// The proxy answers and the TLS answer into the client's settings (web::ApplyProxyFields); a bad
// port raises the Error the page shows.
void ApplyConnectionAnswers(web::Client& client, const LoginAnswers& answers);

// Asks the web host whether the client code and password are known, through the client as its
// proxy settings stand. Raises the request's Error (network, proxy); else the verdict.
web::LoginVerdict AskLogin(web::Client& client, const LoginAnswers& answers);

// What the user is told of a verdict (UTF-8): TextId::LoginAccepted, LoginNoResponse, LoginRefused.
std::string LoginMessage(web::LoginVerdict verdict);

}  // namespace vel
