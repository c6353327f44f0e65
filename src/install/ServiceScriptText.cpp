#include "install/ServiceScriptText.h"

#include <utility>

namespace vel {

std::string ComposeServiceScript(std::string_view installFolderOem, bool withDriver) {
    // "%" (0x25) is never the second byte of a double-byte character in the code pages that
    // have such characters, so doubling it byte by byte is safe in all of them.
    std::string folder;
    for (const char byte : installFolderOem) {
        folder += byte;
        if (byte == '%') folder += '%';
    }
    std::string script = "cd /D \"" + folder + "\"\r\n";
    // The system's own installer by its full path: by its bare name the interpreter would look in
    // the install folder first, where an "msiexec.bat" may be waiting.
    if (withDriver) {
        script += "%systemroot%\\system32\\msiexec /passive /i " + std::string(kDriverPackageName) +
                  " ALLUSERS=\"1\" REBOOT=\"R\"\r\n";
    }
    script += std::string(kServiceProgramName) + " /install\r\n";
    script += "%systemroot%\\system32\\net start VelService\r\n";
    script += "pause\r\n";
    script += "del ";
    script += kServiceScriptName;
    script += "\r\n";
    return script;
}

ServiceStep DriverStep(std::string_view driverLog, std::string_view package) {
    // A path holds no double quote, so none is escaped.
    std::string arguments = "/qn /i ";
    if (package.empty()) {
        arguments += kDriverPackageName;
    } else {
        arguments.append("\"").append(package).append("\"");
    }
    arguments += " ALLUSERS=\"1\" REBOOT=\"R\"";
    if (!driverLog.empty()) arguments += " /l*v \"" + std::string(driverLog) + "\"";
    return {kDriverStepName, true, "msiexec", std::move(arguments)};
}

std::vector<ServiceStep> UnattendedServiceSteps(bool withDriver, std::string_view driverLog) {
    std::vector<ServiceStep> steps;
    if (withDriver) steps.push_back(DriverStep(driverLog));
    steps.push_back({kServiceInstallStepName, false, kServiceProgramName, "/install"});
    steps.push_back({"service-start", true, "net", "start VelService"});
    return steps;
}

}  // namespace vel
