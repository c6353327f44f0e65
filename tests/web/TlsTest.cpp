// The client inside TLS against the real stand-in (tests/web/run-standin-tls starts the
// stand-ins, makes the certificates and names the ports): the system's TLS, the server's
// certificate judged by the system against the test prefix's own trusted root, the tunnel
// through the proxy, and no password ever on the wire in clear.

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/Folders.h"
#include "support/TrustedRoot.h"
#include "system/Error.h"
#include "texts/Texts.h"
#include "web/Client.h"
#include "web/Hosts.h"
#include "web/LoginRequest.h"

namespace vel::web {
namespace {

std::wstring Wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

std::string Variable(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

int Port(const char* name) { return std::atoi(Variable(name).c_str()); }

constexpr const char* kCode = "10001";
constexpr const char* kPassword = "demo-secret-42";

// The login's address as the wizard builds it (in http; the client's https setting makes it TLS).
std::string LoginUrl() { return BuildLoginUrl(kWebHost, kCode, kPassword); }
std::string PackageUrl() { return "http://" + std::string(kFileHost) + "/upload/package.bin?17"; }

class TlsAgainstStandIn : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(Variable("VEL_TLS_ROOT").empty()) << "run by tests/web/run-standin-tls";
        ASSERT_TRUE(root_.Trusted()) << "the test root is not in the prefix's machine store";
        package_ = test::ReadAll(Wide(Variable("VEL_TLS_PACKAGE")));
        ASSERT_GT(package_.size(), 0u);
    }

    // A client for the stand-in that is the proxy on `portVariable`'s port.
    Client& ThroughProxy(const char* portVariable) {
        client_.https = true;
        client_.proxy.host = "127.0.0.1";
        client_.proxy.port = Port(portVariable);
        client_.proxy.user = Variable("VEL_TLS_PROXY_USER");
        client_.proxy.password = Variable("VEL_TLS_PROXY_PASSWORD");
        client_.proxy.basicAuth = true;
        client_.limits.response.idleMs = 15000;
        return client_;
    }

    std::string package_;
    test::TrustedRoot root_{Wide(Variable("VEL_TLS_ROOT"))};
    Client client_;
};

// The whole job's requests through the tunnel: the login, then the package on the same kept
// session, then the package once more after a cut (asked for the rest by range inside TLS).
TEST_F(TlsAgainstStandIn, TheLoginAndThePackagesGoThroughTheTunnel) {
    Client& client = ThroughProxy("VEL_TLS_PROXY_PORT");
    EXPECT_EQ(client.Get(LoginUrl()), "1");
    std::vector<std::uint8_t> body;
    client.Get(PackageUrl(), body);
    EXPECT_EQ(std::string(body.begin(), body.end()), package_);

    Client& cut = ThroughProxy("VEL_TLS_CUT_PORT");
    int resumed = 0;
    cut.onResume = [&resumed](std::uint64_t) { ++resumed; };
    cut.limits.retryPauseMs = 10;
    body.clear();
    VectorWriter streamed(body);
    cut.Get(PackageUrl(), streamed);
    EXPECT_EQ(std::string(body.begin(), body.end()), package_);
    EXPECT_EQ(resumed, 1);
}

// The stand-in as the service's own TLS server, without a proxy (https addresses as given). The
// certificate names 127.0.0.1 as an IP address and as a name too: Wine matches only names (see
// docs/developing.md).
TEST_F(TlsAgainstStandIn, AnHttpsAddressIsAskedForInsideTls) {
    for (const char* host : {"localhost", "127.0.0.1"}) {
        Client client;
        const std::string origin = "https://" + std::string(host) + ":" + Variable("VEL_TLS_DIRECT_PORT");
        EXPECT_EQ(client.Get(origin + "/com/online/server.php?mode=login&id=10001&pass=x"), "0") << host;
        std::vector<std::uint8_t> body;
        client.Get(origin + "/upload/package.bin", body);
        EXPECT_EQ(body.size(), package_.size()) << host;
    }
}

// Each way the connection cannot be made safe ends the request with its reason, before anything
// of the request went out: the proxy refuses the tunnel, the certificate names another host, the
// certificate's root is not trusted here.
TEST_F(TlsAgainstStandIn, NoSafeConnectionNoRequest) {
    const struct {
        const char* portVariable;
        std::string said;  // in the error's text
    } cases[] = {
        {"VEL_TLS_REFUSING_PORT", "403"},
        {"VEL_TLS_OTHER_HOST_PORT", std::string(Text(TextId::TlsOtherHost))},
        {"VEL_TLS_UNTRUSTED_PORT", std::string(Text(TextId::TlsUntrustedRoot))},
    };
    for (const auto& c : cases) {
        Client client;
        client.https = true;
        client.proxy = ThroughProxy(c.portVariable).proxy;
        try {
            client.Get(LoginUrl());
            ADD_FAILURE() << c.portVariable << ": the request went through";
        } catch (const Error& error) {
            EXPECT_NE(error.Message().find(c.said), std::string::npos) << c.portVariable << ": " << error.Message();
        }
    }
}

// What every stand-in received, byte for byte as it came off the wire, after the cases above and
// the whole job's requests: the proxy's password may travel (basic authentication is the proxy's
// own), the client's password never does, nor the address it is part of.
TEST_F(TlsAgainstStandIn, NoPasswordOnTheWire) {
    Client& client = ThroughProxy("VEL_TLS_PROXY_PORT");
    EXPECT_EQ(client.Get(LoginUrl()), "1");
    for (const char* name : {"proxy", "cut", "refusing", "otherhost", "untrusted"}) {
        const std::string wire = test::ReadAll(Wide(Variable("VEL_TLS_RECORDS") + "\\" + name + ".wire"));
        EXPECT_NE(wire.find("CONNECT "), std::string::npos) << name;
        for (const char* secret : {"pass=", kPassword, "server.php"}) {
            EXPECT_EQ(wire.find(secret), std::string::npos) << name << ": " << secret;
        }
    }
}

}  // namespace
}  // namespace vel::web
