#include "web/LoginRequest.h"

#include "web/Hosts.h"
#include "web/ProxyPort.h"
#include "web/WireText.h"

namespace vel::web {

void ApplyProxyFields(ProxySettings& settings, const ProxyFields& fields) {
    if (fields.address.empty()) {
        settings.basicAuth = false;
        return;
    }
    settings.host = fields.address;
    settings.user = fields.user;
    settings.password = fields.password;
    if (!fields.port.empty()) settings.port = ParseProxyPort(fields.port);
    settings.basicAuth = true;
}

std::string BuildLoginUrl(std::string_view host, std::string_view code, std::string_view password) {
    return std::string(kHttpScheme) + std::string(host) + std::string(kLoginPath) +
           "?mode=login&id=" + PercentEncode(Utf8ToCp1251(code)) + "&pass=" + PercentEncode(Utf8ToCp1251(password));
}

LoginVerdict JudgeLoginResponse(std::string_view body) {
    if (body == "1") return LoginVerdict::Accepted;
    if (body.empty()) return LoginVerdict::NoResponse;
    return LoginVerdict::Rejected;
}

}  // namespace vel::web
