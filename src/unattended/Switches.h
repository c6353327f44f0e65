#pragma once
// The command line of an unattended run and the INI file of its answers: read, checked and
// merged before anything is done on the machine. Plain C++ without windows.h (texts are
// UTF-8), so that it also builds natively for the sanitizers.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "unattended/AnswerTable.h"
#include "unattended/RunSwitches.h"

namespace vel::unattended {

enum class Mode {
    Wizard,              // no switch: the pages, as always
    Help,                // "/?": the list of switches
    Install,             // "/silent" with or without answers
    Uninstall,           // "/uninstall", asking first unless silent
    DriverAfterPackage,  // "/driverafter=FOLDER": the driver's installation, once the package's has ended
};

struct CommandLine {
    Mode mode = Mode::Wizard;
    bool silent = false;
    std::optional<std::string> configFile;
    std::optional<std::string> logFile;
    // "/package=FILE": the run is the Windows Installer package's (FILE is the package as it
    // was started, on the share): its answers come on the standard input as an INI text, the
    // package's folder may hold "velsetup.ini", and the package keeps the installed-programs entry.
    std::optional<std::string> packageFile;
    // "/driverafter=FOLDER" (with "/silent" and "/log=" alone; not for people): the driver
    // package in the install folder FOLDER (ending in a backslash) is installed once Windows
    // Installer's installation under way has ended. The package's run starts this itself.
    std::optional<std::string> driverFolder;
    // "/deadline=MINUTES": how long an install may take in all before it gives up, having
    // replaced nothing (kDefaultDeadline when not given; kPackageDefaultDeadline under /package).
    std::optional<std::chrono::minutes> deadline;
    // "/check": the install's every step up to the point where every package is here, then the
    // end, nothing on the machine changed (no folder, no setting, no service, no entry, no file).
    // Implies "/silent".
    bool check = false;
    Answers answers;  // from the command line only
};

// The longest an install takes unless /deadline says otherwise: well above the slowest link's
// whole run, well below the days a peer that trickles above the least rate could hold it.
inline constexpr std::chrono::minutes kDefaultDeadline{240};
inline constexpr std::chrono::minutes kLongestDeadline{7 * 24 * 60};
// Under the Windows Installer package the run holds the installer's transaction (and, under
// Group Policy, the machine's start-up) for as long as it takes: half an hour there.
inline constexpr std::chrono::minutes kPackageDefaultDeadline{30};

// Reads the program's arguments (without the program's own name). Raises vel::Error naming the
// switch, or for an argument that is no known switch its position (from 1): a stray argument, an
// unknown switch, a missing value or an empty one (taken only for the optional proxy answers,
// given with "="), a value given twice, a bad port, a folder that is not
// a full path, answers without "/silent" (or "/check"), install answers with "/uninstall", "/check"
// with "/uninstall", "/driverafter" or "/package". The message never
// quotes the arguments: a piece of an unquoted password could be among them.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

// For command lines that ParseCommandLine refuses: whether "/silent" (or "/verysilent",
// "/quiet", "/qn", "/s", as other installers spell it) is among them, even inside another
// argument that swallowed it (no box may then be shown), and the value of the first "/log="
// (where the refusal is logged).
bool HasSilentSwitch(const std::vector<std::string>& arguments);
// Whether "/check" is among command lines that ParseCommandLine refuses: such a run changes
// nothing either.
bool HasCheckSwitch(const std::vector<std::string>& arguments);

// The arguments as the start line of the log shows them: each known switch by its name, the
// passwords' values as "***" whatever their length, other values as given unless they hold a
// quote or what looks like another switch (then "(?)"), and anything unknown as "(?)". No text
// of a secret can reach it, whatever the command line was.
std::string DescribeArguments(const std::vector<std::string>& arguments);
std::optional<std::string> FindLogSwitch(const std::vector<std::string>& arguments);

// Reads an INI file's text (UTF-8, a byte-order mark allowed): one section [velsetup], keys as
// the switches without their slash, ";" and "#" starting comment lines, a value in double
// quotes taken without them. Raises vel::Error naming the line and a known key, never quoting
// the line's text.
Answers ParseConfigText(std::string_view text);

// The command line's answers over the file's: each one given on the command line wins.
Answers Merge(const Answers& fromFile, const Answers& fromCommandLine);

// The names of the answers given (switch names without the slash, as kAnswerTable spells them,
// "code", "password", ...), in the order of the table; never a value.
std::vector<std::string_view> GivenAnswerNames(const Answers& answers);

// The values that must not reach a log: the secret answers (both passwords) given non-empty.
std::vector<std::string> Secrets(const Answers& answers);

// A refused or unworkable answer of the switch `name` told as the switches' refusals are: the
// switch's label, then the problem.
std::string SwitchProblem(std::string_view name, std::string_view problem);

// The list of switches for the "/?" box.
std::string UsageText();

}  // namespace vel::unattended
