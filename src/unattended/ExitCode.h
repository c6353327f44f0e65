#pragma once
// The exit codes of an unattended run, one per kind of outcome; docs/deploying.md lists them for the
// people who write deployment scripts. The numbers are a published interface: never renumber.
// Where the deployment consoles already know a code for an outcome (Windows Installer's), that
// code is ours too: a cancelled uninstall ended with 11 in earlier builds and ends with 1602 now.

namespace vel::unattended {

enum class ExitCode : int {
    Done = 0,                  // installed, or uninstalled
    Unexpected = 1,            // a failure of no kind below
    BadSwitches = 2,           // switches, config file, front-desk or install folder
    NoRegistryAccess = 3,      // the settings key's write test failed
    ServiceFound = 4,          // an old or current service stands in the way
    NoConnection = 5,          // no answer from the service, network or proxy failure
    LoginRefused = 6,          // the service refused the client code or password
    PackageFailed = 7,         // a package could not be downloaded or saved
    ScriptFailed = 8,          // a step of the service script failed
    ShortcutFailed = 9,        // the desktop shortcut or the installed-programs entry
    UninstallIncomplete = 10,  // something of ours stayed behind
    PackageNotRemoved =
        12,  // the installation is the Windows Installer package's, and msiexec could not remove it from here
    DeadlinePassed =
        1460,  // the install did not end within /deadline (Windows' "timeout period expired"); nothing was replaced
    Cancelled = 1602,  // the uninstall's confirmation was declined (as Windows Installer's "cancelled by the user")
    AnotherInstallation =
        1618,  // another copy of the setup program runs, or the driver's installer found another installation (try again)
    RestartStarted = 1641,  // installed; the driver's installer has started a restart
    RestartNeeded = 3010,   // installed; the driver package asks for a restart
};

}  // namespace vel::unattended
