// The login request's helpers: proxy fields, login URL, verdict.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "system/Error.h"
#include "web/ClientTexts.h"
#include "web/Hosts.h"
#include "web/LoginRequest.h"
#include "web/Request.h"

namespace vel::web {
namespace {

using test::Raised;

TEST(LoginUrl, CodeAndPasswordArriveWhole) {
    struct Case {
        const char* name;
        std::string code;
        std::string password;
        std::string query;  // of the request line
    };
    const std::vector<Case> cases = {
        {"plain", "12345", "secret", "mode=login&id=12345&pass=secret"},
        {"blank", "12 345", "a b", "mode=login&id=12%20345&pass=a%20b"},
        {"line break", "1\r\nX-Injected: 1", "p", "mode=login&id=1%0D%0AX-Injected%3A%201&pass=p"},
        {"ampersand and equals", "1&mode=admin", "a=b", "mode=login&id=1%26mode%3Dadmin&pass=a%3Db"},
        {"plus", "1+1", "+", "mode=login&id=1%2B1&pass=%2B"},
        {"hash keeps the password", "12#3", "p#w", "mode=login&id=12%233&pass=p%23w"},
        {"backslash", "a\\b", "\\", "mode=login&id=a%5Cb&pass=%5C"},
        {"cyrillic in Windows-1251", "Иван", "пароль", "mode=login&id=%C8%E2%E0%ED&pass=%EF%E0%F0%EE%EB%FC"},
        {"not in the code page", "中", "ä", "mode=login&id=%3F&pass=%3F"},
        {"empty", "", "", "mode=login&id=&pass="},
        {"unreserved", "a-b.c_d~", "Z9", "mode=login&id=a-b.c_d~&pass=Z9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string url = BuildLoginUrl(kWebHost, c.code, c.password);
        EXPECT_EQ(url, "http://online.vel-zapis.ru/com/online/server.php?" + c.query);
        // The URL survives the client's splitting unchanged.
        const std::string request = BuildGetRequest(SplitUrl(url), {}, "");
        EXPECT_EQ(request.substr(0, request.find("\r\n")), "GET /com/online/server.php?" + c.query + " HTTP/1.1");
    }
}

TEST(LoginVerdict, OnlyExactlyOneIsAccepted) {
    EXPECT_EQ(JudgeLoginResponse("1"), LoginVerdict::Accepted);
    EXPECT_EQ(JudgeLoginResponse(""), LoginVerdict::NoResponse);
    for (const std::string& body :
         std::vector<std::string>{"1\r\n", "1\n", " 1", "01", "0", "11", "true", std::string("1\0", 2)}) {
        EXPECT_EQ(JudgeLoginResponse(body), LoginVerdict::Rejected) << body;
    }
}

TEST(ApplyProxyFields, FieldsIntoTheSettings) {
    struct Case {
        const char* name;
        bool authBefore;
        ProxyFields fields;
        ProxySettings after;
        std::string error;
    };
    const std::vector<Case> cases = {
        {"empty address only turns authentication off",
         true,
         {"", "u", "p", "1"},
         {"old", 8080, "olduser", "oldpass", false},
         ""},
        {"blank address is an address", false, {" ", "", "", ""}, {" ", 8080, "", "", true}, ""},
        {"all fields", false, {"10.0.0.1", "u", "p", "3128"}, {"10.0.0.1", 3128, "u", "p", true}, ""},
        {"empty port keeps the port", false, {"proxy:3128", "u", "", ""}, {"proxy:3128", 8080, "u", "", true}, ""},
        {"hex port", false, {"p", "", "", "$50"}, {"p", 80, "", "", true}, ""},
        {"bad port: address and credentials taken, port and flag kept",
         false,
         {"new", "nu", "np", "80a"},
         {"new", 8080, "nu", "np", false},
         Raised(TextId::NotAnInteger, {"80a"})},
        {"port out of range",
         false,
         {"new", "", "", "70000"},
         {"new", 8080, "", "", false},
         Raised(TextId::NotAProxyPort, {"70000"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProxySettings settings{"old", 8080, "olduser", "oldpass", c.authBefore};
        std::string error;
        try {
            ApplyProxyFields(settings, c.fields);
        } catch (const Error& e) {
            error = e.Message();
        }
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(settings.host, c.after.host);
        EXPECT_EQ(settings.port, c.after.port);
        EXPECT_EQ(settings.user, c.after.user);
        EXPECT_EQ(settings.password, c.after.password);
        EXPECT_EQ(settings.basicAuth, c.after.basicAuth);
    }
}

}  // namespace
}  // namespace vel::web
