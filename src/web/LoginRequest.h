#pragma once
// The login request of the service's web host: proxy answers into the client's settings, the
// login URL, and the verdict on the response's body.

#include <string>
#include <string_view>

#include "web/Request.h"

namespace vel::web {

// The four proxy answers as given (UTF-8).
struct ProxyFields {
    std::string address;
    std::string user;
    std::string password;
    std::string port;
};

// Applies the fields to the client's settings:
// - empty address (zero characters): basic authentication off, nothing else changes;
// - otherwise address, user and password are taken, then the port when its field is not empty
//   (ParseProxyPort), then basic authentication goes on.
// A bad port raises vel::Error after address, user and password were taken; the port and the
// basic-authentication flag then keep their former values.
void ApplyProxyFields(ProxySettings& settings, const ProxyFields& fields);

// "http://<host>/com/online/server.php?mode=login&id=<code>&pass=<password>", code and
// password (UTF-8) turned into Windows-1251 and percent-encoded.
std::string BuildLoginUrl(std::string_view host, std::string_view code, std::string_view password);

enum class LoginVerdict {
    Accepted,    // the body is exactly "1"
    NoResponse,  // the body is empty
    Rejected,    // anything else
};

LoginVerdict JudgeLoginResponse(std::string_view body);

}  // namespace vel::web
