#pragma once
// The steps an unattended run's log names in its second column, each spelt once. Deployment
// tools and the tests read these words: a step keeps its word. The service script's steps log
// under their own names (src/install/ServiceScriptText.h).

#include <string_view>

namespace vel::unattended::step {

inline constexpr std::string_view kAnswers = "answers";    // the answers taken and made whole
inline constexpr std::string_view kCheck = "check";        // a check before the roll-out (/check) ends
inline constexpr std::string_view kConfig = "config";      // the answers file read
inline constexpr std::string_view kConfirm = "confirm";    // the question before an uninstall that asks first
inline constexpr std::string_view kDeadline = "deadline";  // the run's deadline
inline constexpr std::string_view kDone = "done";          // the run's last line, with its exit code
inline constexpr std::string_view kDownload = "download";  // each package fetched
inline constexpr std::string_view kEvent = "event";        // the run's event in the Application log
inline constexpr std::string_view kFiles = "files";        // the uninstall's files removed
inline constexpr std::string_view kFolder = "folder";      // the install folder removed by the uninstall
inline constexpr std::string_view kFolders = "folders";    // the install folder made, held and protected
inline constexpr std::string_view kInstall = "install";    // the shared installation's steps
inline constexpr std::string_view kInstalledPrograms = "installed-programs";  // the entry in the installed programs
inline constexpr std::string_view kLog = "log";                     // the log asked for (said in the default one)
inline constexpr std::string_view kLogin = "login";                 // the client code and password checked
inline constexpr std::string_view kRegistry = "registry";           // the registry write test
inline constexpr std::string_view kService = "service";             // the service stopped and removed by the uninstall
inline constexpr std::string_view kServiceCheck = "service-check";  // the services found before an install
inline constexpr std::string_view kServicePath = "service-path";    // the service's command quoted after its install
inline constexpr std::string_view kServiceRemove = "service-remove";  // a found service removed (/removeservices)
inline constexpr std::string_view kServiceStop = "service-stop";  // our service stopped before its files are replaced
inline constexpr std::string_view kSettings = "settings";         // the answers stored, or the settings removed
inline constexpr std::string_view kShortcut = "shortcut";         // the desktop shortcut
inline constexpr std::string_view kStart = "start";               // the run's first lines: its switches, another copy
inline constexpr std::string_view kStatus = "status";             // the outcome kept for inventory
inline constexpr std::string_view kSwitches = "switches";         // the command line refused
inline constexpr std::string_view kUnexpected = "unexpected";     // an error nothing else caught
inline constexpr std::string_view kUninstall = "uninstall";       // the uninstall's own steps

}  // namespace vel::unattended::step
