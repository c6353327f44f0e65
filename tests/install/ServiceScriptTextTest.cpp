// The bytes of the service script, natively and under Wine alike.

#include "install/ServiceScriptText.h"

#include <gtest/gtest.h>

#include <string>

namespace vel {
namespace {

TEST(ServiceScriptText, WholeFilesWithAndWithoutTheDriverLine) {
    struct Case {
        bool withDriver;
        std::string expected;
    };
    const Case cases[] = {
        {false,
         "cd /D \"c:\\velserver\\\"\r\n"
         "vel_service.exe /install\r\n"
         "%systemroot%\\system32\\net start VelService\r\n"
         "pause\r\n"
         "del serv.bat\r\n"},
        {true,
         "cd /D \"c:\\velserver\\\"\r\n"
         "%systemroot%\\system32\\msiexec /passive /i odbc.msi ALLUSERS=\"1\" REBOOT=\"R\"\r\n"
         "vel_service.exe /install\r\n"
         "%systemroot%\\system32\\net start VelService\r\n"
         "pause\r\n"
         "del serv.bat\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.withDriver ? "with the driver" : "without the driver");
        EXPECT_EQ(ComposeServiceScript("c:\\velserver\\", c.withDriver), c.expected);
    }
}

TEST(ServiceScriptText, FirstLineCarriesTheFolderForTheInterpreter) {
    struct Case {
        const char* what;
        std::string folder;
        std::string line;
    };
    const Case cases[] = {
        {"every percent sign doubled", "C:\\100%\\a%%b%\\", "cd /D \"C:\\100%%\\a%%%%b%%\\\"\r\n"},
        {"something that looks like a variable", "C:\\%PATH%\\", "cd /D \"C:\\%%PATH%%\\\"\r\n"},
        {"OEM bytes go in unchanged", "D:\\\x8a\xab\xa8\xad\xa8\xaa\xa0 7\\",
         "cd /D \"D:\\\x8a\xab\xa8\xad\xa8\xaa\xa0 7\\\"\r\n"},
        {"spaces, ampersand and brackets stay inside the quotes", "C:\\A & B (x86)^!\\",
         "cd /D \"C:\\A & B (x86)^!\\\"\r\n"},
        {"a network folder", "\\\\server\\share\\vel\\", "cd /D \"\\\\server\\share\\vel\\\"\r\n"},
    };
    const auto firstLine = [](const std::string& script) { return script.substr(0, script.find('\n') + 1); };
    const auto otherLines = [](const std::string& script) { return script.substr(script.find('\n') + 1); };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const bool withDriver : {false, true}) {
            const std::string script = ComposeServiceScript(c.folder, withDriver);
            EXPECT_EQ(firstLine(script), c.line);
            EXPECT_EQ(otherLines(script), otherLines(ComposeServiceScript("c:\\", withDriver)))
                << "the other lines do not depend on the folder";
        }
    }
}

// An unattended run runs the script's commands itself: the same ones, in the same order, with
// the driver installed without a window and nothing waiting for a key.
TEST(ServiceScriptText, UnattendedStepsAreTheScriptsCommands) {
    for (const bool withDriver : {false, true}) {
        SCOPED_TRACE(withDriver ? "with the driver" : "without the driver");
        const std::string script = ComposeServiceScript("c:\\velserver\\", withDriver);
        std::string commands;
        for (const ServiceStep& step : UnattendedServiceSteps(withDriver)) {
            std::string command = std::string(step.program) + " " + std::string(step.arguments);
            if (step.name == "driver") command.replace(command.find("/qn"), 3, "/passive");
            if (step.systemProgram) command = "%systemroot%\\system32\\" + command;
            EXPECT_EQ(step.systemProgram, step.name != "service-install") << command;
            commands += command + "\r\n";
        }
        const std::size_t start = script.find("\r\n") + 2;
        EXPECT_EQ(script.substr(start, script.find("pause\r\n") - start), commands);
    }
    // Given a log, the driver's installer writes its verbose log there; the other steps stay.
    const std::vector<ServiceStep> logged = UnattendedServiceSteps(true, "C:\\Журналы 1\\velsetup-driver.log");
    EXPECT_EQ(logged.front().arguments,
              UnattendedServiceSteps(true).front().arguments + " /l*v \"C:\\Журналы 1\\velsetup-driver.log\"");
    EXPECT_EQ(logged.front().arguments, DriverStep("C:\\Журналы 1\\velsetup-driver.log").arguments);
    EXPECT_EQ(logged.back().arguments, UnattendedServiceSteps(true).back().arguments);
}

}  // namespace
}  // namespace vel
