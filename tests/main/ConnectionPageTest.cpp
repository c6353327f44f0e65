// "Проверить подключение" through the real window handler, against a loopback peer reached
// through the proxy fields, as a clinic behind a proxy reaches the service.

#include <gtest/gtest.h>

#include "support/LoopbackPeer.h"
#include "support/Places.h"
#include "support/WizardFixture.h"
#include "ui/Caption.h"

namespace vel {
namespace {

using web::test::LoopbackPeer;

const std::wstring& kSettings = test::kSettingsKey;
const std::wstring kAccepted = ui::Caption(TextId::LoginAccepted);
const std::wstring kNoConnection = ui::Caption(TextId::LoginNoResponse);
const std::wstring kRejected = ui::Caption(TextId::LoginRefused);

std::string Ok(const std::string& body) {
    return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

class LoginCheckTest : public test::WizardFixture {
protected:
    void SetUp() override {
        Start();
        Click("startButton");
        Click("checkNextButton");
        ASSERT_EQ(CurrentPage(), "connectionPage");
    }

    void Fill(const std::wstring& code, const std::wstring& password, const LoopbackPeer& peer,
              const std::wstring& user = L"", const std::wstring& proxyPassword = L"") {
        form->clientCodeEdit->SetText(code);
        form->passwordEdit->SetText(password);
        form->proxyAddressEdit->SetText(L"127.0.0.1");
        form->proxyLoginEdit->SetText(user);
        form->proxyPasswordEdit->SetText(proxyPassword);
        form->proxyPortEdit->SetText(std::to_wstring(peer.Port()));
    }

    // One check against a peer that responds with `response` once, with the boxes of earlier checks cleared.
    void CheckWithResponse(const std::string& response, const std::wstring& code) {
        LoopbackPeer peer({LoopbackPeer::Script().Request().Respond(response).Hangup()});
        Fill(code, L"pw", peer);
        boxes->shown.clear();
        Click("checkConnectionButton");
    }
};

TEST_F(LoginCheckTest, ResponsesAndTheirVerdicts) {
    const struct {
        std::string response;
        std::wstring message;
    } cases[] = {
        {Ok("1"), kAccepted},
        {Ok("1\r\n"), kRejected},
        {Ok(" 1"), kRejected},
        {Ok("01"), kRejected},
        {Ok("0"), kRejected},
        {Ok(""), kNoConnection},
        {"HTTP/1.1 204 No Content\r\n\r\n", kNoConnection},
        {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n1\r\n1\r\n0\r\n\r\n", kAccepted},
        {"HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n1", kAccepted},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.response);
        CheckWithResponse(c.response, L"1001");
        EXPECT_EQ(boxes->Messages(), std::vector<std::wstring>{c.message});
        EXPECT_TRUE(boxes->Errors().empty());
    }
    EXPECT_TRUE(form->connectionNextButton->Enabled()) << "failures after a success leave the gate open";
}

TEST_F(LoginCheckTest, SuccessOpensTheGateAndStoresEverything) {
    LoopbackPeer peer({LoopbackPeer::Script().Request().Respond(Ok("1")).Hangup()});
    Fill(L"Клиника 7", L"p&ss", peer, L"прокси", L"секрет");
    bool gateOpenWhileBoxShown = true;
    boxes->onMessage = [&](const std::wstring&) { gateOpenWhileBoxShown = form->connectionNextButton->Enabled(); };
    Click("checkConnectionButton");
    EXPECT_FALSE(gateOpenWhileBoxShown) << "the gate opens after the box is closed";
    EXPECT_TRUE(form->connectionNextButton->Enabled());
    EXPECT_EQ(registry.GetString(kSettings, L"id"), L"Клиника 7");
    EXPECT_EQ(registry.GetString(kSettings, L"pass"), L"p&ss");
    EXPECT_EQ(registry.GetString(kSettings, L"proxy"), L"127.0.0.1");
    EXPECT_EQ(registry.GetString(kSettings, L"proxylogin"), L"прокси");
    EXPECT_EQ(registry.GetString(kSettings, L"proxypass"), L"секрет");
    EXPECT_EQ(registry.GetString(kSettings, L"proxyport"), std::to_wstring(peer.Port()));

    // Exact bytes on the wire: absolute target through the proxy, credentials in cp1251,
    // query values percent-encoded, the proxy's basic authentication.
    ASSERT_EQ(peer.Requests().size(), 1u);
    EXPECT_EQ(peer.Requests()[0],
              "GET http://online.vel-zapis.ru:80/com/online/server.php?mode=login&id=%CA%EB%E8%ED%E8%EA%E0%207"
              "&pass=p%26ss HTTP/1.1\r\n"
              "Host: online.vel-zapis.ru\r\n"
              "Accept: text/html, */*\r\n"
              "User-Agent: Mozilla/3.0 (compatible; Indy Library)\r\n"
              "Proxy-Authorization: Basic 7/Du6vHoOvHl6vDl8g==\r\n"
              "\r\n");
}

TEST_F(LoginCheckTest, FailedResponsesReachTheErrorBoxWithCredentialsStored) {
    const struct {
        std::string response;
        std::wstring error;
    } cases[] = {
        {"HTTP/1.1 404 Not Found\r\nContent-Length: 3\r\n\r\nno!", L"HTTP/1.1 404 Not Found."},
        {"HTTP/1.1 302 Found\r\nLocation: http://elsewhere/\r\nContent-Length: 0\r\n\r\n", L"HTTP/1.1 302 Found."},
        {"HTTP/1.1 200 OK\r\nLocation: /x\r\nContent-Length: 1\r\n\r\n1", L"HTTP/1.1 200 OK."},
        {"", ui::Caption(TextId::ConnectionClosed)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.response);
        CheckWithResponse(c.response, L"2002");
        EXPECT_EQ(boxes->Errors(), std::vector<std::wstring>{c.error});
        EXPECT_TRUE(boxes->Messages().empty());
        EXPECT_EQ(registry.GetString(kSettings, L"id"), L"2002");
        EXPECT_EQ(registry.GetString(kSettings, L"proxy"), L"") << "proxy values only after a success";
    }
    EXPECT_FALSE(form->connectionNextButton->Enabled());
}

TEST_F(LoginCheckTest, BadPortStopsBeforeAnythingIsStoredOrSent) {
    const struct {
        std::wstring port;
        std::wstring error;
    } cases[] = {
        {L"80a", ui::Caption(TextId::NotAnInteger, {"80a"}) + L"."},
        {L"80 ", ui::Caption(TextId::NotAnInteger, {"80 "}) + L"."},
        {L"70000", ui::Caption(TextId::NotAProxyPort, {"70000"})},
        {L"-1", ui::Caption(TextId::NotAProxyPort, {"-1"})},
    };
    LoopbackPeer peer({});
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.port));
        Fill(L"3003", L"y", peer);
        form->proxyPortEdit->SetText(c.port);
        boxes->shown.clear();
        Click("checkConnectionButton");
        EXPECT_EQ(boxes->Errors(), std::vector<std::wstring>{c.error});
        EXPECT_EQ(registry.GetString(kSettings, L"id"), L"") << "nothing stored";
    }
    EXPECT_EQ(peer.Accepted(), 0) << "nothing sent";
}

TEST_F(LoginCheckTest, EmptiedProxyAddressStillUsesTheProxyWithoutCredentials) {
    LoopbackPeer peer({LoopbackPeer::Script().Request().Respond(Ok("0")).Request().Respond(Ok("1")).Hangup()});
    Fill(L"4004", L"z", peer, L"u", L"p");
    Click("checkConnectionButton");
    form->proxyAddressEdit->SetText(L"");
    Click("checkConnectionButton");
    const auto requests = peer.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_NE(requests[0].find("Proxy-Authorization: Basic dTpw\r\n"), std::string::npos);
    EXPECT_EQ(requests[1].find("Proxy-Authorization"), std::string::npos);
    EXPECT_EQ(requests[1].rfind("GET http://online.vel-zapis.ru:80/", 0), 0u) << "still through the proxy";
    EXPECT_EQ(peer.Accepted(), 1) << "the connection was kept for the second request";
}

}  // namespace
}  // namespace vel
