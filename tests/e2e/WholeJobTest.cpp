// The wizard's whole job on one machine, driven from outside as a user does it: through the
// stand-in as the proxy, into a folder with a Cyrillic name, a blank and a percent sign, and
// through a real proxy server of the kind a clinic runs in front of the stand-in.

#include <gtest/gtest.h>

#include <cstdio>

#include "e2e/Environment.h"
#include "support/Folders.h"
#include "support/TrustedRoot.h"

namespace e2e {
namespace {

void Say(const std::string& line) {
    std::printf("[   e2e    ] %s\n", line.c_str());
    std::fflush(stdout);
}

// `name`: the sub-folder of VEL_E2E_SHOTS for the run's pictures.
FlowOptions Options(const wchar_t* name, const std::wstring& installFolder, const std::wstring& frontDeskFolder) {
    FlowOptions options;
    options.installFolder = installFolder;
    options.frontDeskFolder = frontDeskFolder;
    options.say = Say;
    const std::wstring shots = Environment(L"VEL_E2E_SHOTS");
    if (!shots.empty()) {
        options.shots = FromUnixPath(Narrow(shots)) + L"\\" + name;
        MakeFolders(options.shots);
    }
    return options;
}

void RunJob(const Site& setup, const FlowOptions& options) {
    const auto started = Clock::now();
    try {
        RunWholeFlow(setup, options);
    } catch (const Failure& failure) {
        FAIL() << failure.what();
    }
    Say("whole job done in " +
        std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started).count()) + " ms");
}

TEST(WholeJob, ThroughTheStandInProxy) {
    const Site setup = SiteFor(L"VEL_E2E_PROXY_PORT");
    const std::wstring user = Required(L"VEL_E2E_PROXY_USER");
    const std::wstring password = Required(L"VEL_E2E_PROXY_PASSWORD");
    FlowOptions options = Options(L"stand-in-proxy", L"C:\\e2e\\velserver\\", L"C:\\e2e\\registratura");
    options.attempts = {
        // No proxy credentials: the proxy's answer, as the status line in the error box.
        {setup.code, setup.password, L"", L"", L"HTTP/1.1 407 Proxy Authentication Required.", true},
        {setup.code, setup.password, user, L"wrong", L"HTTP/1.1 407 Proxy Authentication Required.", true},
        // Through the proxy, a wrong client password.
        {setup.code, setup.password + L"x", user, password, kLoginRejected, false},
        {setup.code, setup.password, user, password, kLoginAccepted, false},
    };
    RunJob(setup, options);
}

TEST(WholeJob, CyrillicFolderWithBlankAndPercent) {
    const Site setup = SiteFor(L"VEL_E2E_PROXY_PORT");
    FlowOptions options = Options(L"cyrillic-folder", L"C:\\e2e\\Велсервер 100% готов\\", L"C:\\e2e\\Регистратура");
    options.attempts = {{setup.code, setup.password, Required(L"VEL_E2E_PROXY_USER"),
                         Required(L"VEL_E2E_PROXY_PASSWORD"), kLoginAccepted, false}};
    RunJob(setup, options);
}

TEST(WholeJob, ThroughTheClinicsOwnProxy) {
    const Site setup = SiteFor(L"VEL_E2E_CLINIC_PORT");
    const std::wstring user = Required(L"VEL_E2E_CLINIC_USER");
    const std::wstring password = Required(L"VEL_E2E_CLINIC_PASSWORD");
    FlowOptions options = Options(L"clinic-proxy", L"C:\\e2e\\clinic\\", L"C:\\e2e\\registratura");
    // With a proxy address the wizard always sends credentials, empty ones too: tinyproxy
    // refuses both with 401.
    options.attempts = {
        {setup.code, setup.password, L"", L"", L"HTTP/1.0 401 Unauthorized.", true},
        {setup.code, setup.password, user, L"wrong", L"HTTP/1.0 401 Unauthorized.", true},
        {setup.code, setup.password, user, password, kLoginAccepted, false},
    };
    RunJob(setup, options);
}

// The TLS answer an unattended run stored: the pages speak to the service inside TLS, through the
// proxy's tunnel, and the login's address never crosses the wire in clear.
TEST(WholeJob, InsideTlsAsTheStoredAnswerSays) {
    const vel::test::TrustedRoot root(FromUnixPath(Narrow(Required(L"VEL_E2E_TLS_ROOT"))));
    ASSERT_TRUE(root.Trusted());
    Site setup = SiteFor(L"VEL_E2E_TLS_PORT");
    setup.packages = FromUnixPath(Narrow(Required(L"VEL_E2E_SIGNED_PACKAGES")));
    FlowOptions options = Options(L"tls", L"C:\\e2e\\velserver\\", L"C:\\e2e\\registratura");
    options.settings = {{L"https", L"yes"}};
    options.attempts = {{setup.code, setup.password, Required(L"VEL_E2E_PROXY_USER"),
                         Required(L"VEL_E2E_PROXY_PASSWORD"), kLoginAccepted, false}};
    RunJob(setup, options);
    const std::string wire = vel::test::ReadAll(FromUnixPath(Narrow(Required(L"VEL_E2E_WIRES")) + "/tls.wire"));
    EXPECT_NE(wire.find("CONNECT online.vel-zapis.ru:443"), std::string::npos);
    EXPECT_NE(wire.find("CONNECT files.vel-zapis.ru:443"), std::string::npos);
    EXPECT_EQ(wire.find("server.php"), std::string::npos) << "the login went in clear";
}

}  // namespace
}  // namespace e2e
