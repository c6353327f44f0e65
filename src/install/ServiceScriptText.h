#pragma once
// The text of the service script "serv.bat": plain C++ without windows.h, so that it also
// builds natively for the sanitizers.

#include <string>
#include <string_view>
#include <vector>

#include "install/ProductFiles.h"

namespace vel {

// The bytes of the script. installFolderOem is the install folder (ending in a backslash)
// already in the OEM code page, the one the command interpreter reads batch files in.
// Line by line, each ending in CR LF, the last one too:
//   cd /D "<install folder>"
//   %systemroot%\system32\msiexec /passive /i odbc.msi ALLUSERS="1" REBOOT="R"   (withDriver only)
//   vel_service.exe /install
//   %systemroot%\system32\net start VelService
//   pause
//   del serv.bat
// The interpreter expands "%" in a batch file even between double quotes, so every "%" of
// the folder is doubled; nothing else of it needs escaping inside the quotes.
std::string ComposeServiceScript(std::string_view installFolderOem, bool withDriver);

// A step of the script as an unattended run takes it: started by itself and waited for, with
// no console and no "pause"; the driver package installs without any window ("/qn" rather
// than the script's "/passive") and, given `driverLog` (a full path, UTF-8), writes the
// installer's verbose log there ("/l*v"). The same commands as the script's, in the same order.
struct ServiceStep {
    std::string_view name;     // the step's name in the run's log
    bool systemProgram;        // from the system folder, else from the install folder
    std::string_view program;  // its file name without ".exe" for a system program
    std::string arguments;
};
std::vector<ServiceStep> UnattendedServiceSteps(bool withDriver, std::string_view driverLog = {});

// The driver's step alone, as UnattendedServiceSteps gives it: the one a run under the Windows
// Installer package leaves to a process of its own (that package's installation must end first),
// which gives the installer `package`, the driver package's full path (UTF-8), in its place.
ServiceStep DriverStep(std::string_view driverLog, std::string_view package = {});
inline constexpr std::string_view kDriverStepName = "driver";
// The service program's own registration of the service ("vel_service.exe /install").
inline constexpr std::string_view kServiceInstallStepName = "service-install";

// The driver installer's exit codes that are not plain failures: success that asks for a
// restart, success that has started one, and another installation under way (try later).
inline constexpr unsigned long kInstallerRestartNeeded = 3010;
inline constexpr unsigned long kInstallerRestartStarted = 1641;
inline constexpr unsigned long kInstallerBusy = 1618;

}  // namespace vel
