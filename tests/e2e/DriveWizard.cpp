// drive_wizard.exe: the wizard's main job shown on a virtual display, driven from outside as
// a user would click through it, against the local stand-in of the service (scripts/run
// starts both when there is no display). It writes a picture of each page into the folder of
// VEL_E2E_SHOTS and says what it does, line by line. Exit code 0 when the whole job worked.

#include <cstdio>

#include "e2e/Environment.h"

int wmain() {
    using namespace e2e;
    try {
        const Site setup = SiteFor(L"VEL_E2E_PROXY_PORT");
        FlowOptions options;
        options.installFolder = L"C:\\velserver\\";
        options.frontDeskFolder = L"C:\\registratura";
        options.shots = FromUnixPath(Narrow(Required(L"VEL_E2E_SHOTS")));
        options.attempts = {{setup.code, setup.password, L"", L"", kLoginAccepted, false}};
        options.say = [](const std::string& line) {
            std::printf("drive: %s\n", line.c_str());
            std::fflush(stdout);
        };
        MakeFolders(options.shots);
        RunWholeFlow(setup, options);
        options.say("the whole job worked");
        return 0;
    } catch (const std::exception& failure) {
        std::printf("drive: FAILED: %s\n", failure.what());
        return 1;
    }
}
