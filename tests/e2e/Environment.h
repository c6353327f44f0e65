#pragma once
// What tests/e2e/run-e2e hands the driver: the build tree and the stand-ins it started, as
// environment variables.
//   VEL_E2E_BUILD          the Windows build tree (a path of this machine)
//   VEL_E2E_CODE / VEL_E2E_PASSWORD                 the demo client code and password
//   VEL_E2E_PROXY_PORT, VEL_E2E_PROXY_USER, VEL_E2E_PROXY_PASSWORD
//                          the stand-in as the proxy, with its basic authentication
//   VEL_E2E_CLINIC_PORT, VEL_E2E_CLINIC_USER, VEL_E2E_CLINIC_PASSWORD
//                          a real proxy server in front of a second stand-in
//   VEL_E2E_HOSTILE_PORT   a stand-in in its hostile mode
//   VEL_E2E_RESTART_PORT   a stand-in whose driver package asks for a restart (build/win/packages-restart)
//   VEL_E2E_CUT_PORT, VEL_E2E_CUT_USER, VEL_E2E_CUT_PASSWORD
//                          a stand-in as the proxy with other package bytes and its own login
//   VEL_E2E_VALIDATORS_PORT  a stand-in naming its packages by ETag and Last-Modified (304 while unchanged)
//   VEL_E2E_CHANGING_PORT  the same, giving the client program new bytes at each run
//   VEL_E2E_SHOTS          a folder for pictures of the pages (optional)

#include <string>

#include "e2e/Flow.h"
#include "e2e/Machine.h"

namespace e2e {

inline std::wstring Required(const wchar_t* name) {
    const std::wstring value = Environment(name);
    if (value.empty()) throw Failure("the environment variable " + Utf8(name) + " is not set (run tests/e2e/run-e2e)");
    return value;
}

inline std::string Narrow(const std::wstring& text) { return Utf8(text); }

// The setup for a proxy on `portVariable`.
inline Site SiteFor(const wchar_t* portVariable) {
    const std::string build = Narrow(Required(L"VEL_E2E_BUILD"));
    Site setup;
    setup.velsetup = FromUnixPath(build + "/src/velsetup.exe");
    setup.packages = FromUnixPath(build + "/packages");
    setup.probe = FromUnixPath(build + "/tests/e2e/console_probe.exe");
    setup.proxyPort = Required(portVariable);
    setup.code = Required(L"VEL_E2E_CODE");
    setup.password = Required(L"VEL_E2E_PASSWORD");
    return setup;
}

}  // namespace e2e
