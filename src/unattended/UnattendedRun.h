#pragma once
// velsetup.exe with switches: the switches read, the log opened, the answers file read, and
// the install or uninstall run; the exit code for the deployment tool. Knows no window: with
// a person at the screen (no "/silent"), the boxes come from the caller.

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace vel::unattended {

struct Prompts {
    std::function<void(const std::wstring& text)> show;     // a notice with OK
    std::function<bool(const std::wstring& text)> confirm;  // Yes (true) or No
};

// How long the Windows Installer package's run waits for another copy of velsetup.exe (a
// start-up refresh, the pages, the driver's installation after a package) to finish before it
// ends with 1618: the console would not retry the package's failure. A run of the program
// itself ends with 1618 at once, which deployment tools retry.
inline constexpr std::chrono::minutes kOtherCopyWaitLimit{10};

// For tests: the package's run waits at most `limit` instead.
void WaitForOtherCopyAtMost(std::chrono::milliseconds limit);

// `arguments`: the program's arguments without its own name, at least one. Never raises.
int RunFromCommandLine(const std::vector<std::wstring>& arguments, const Prompts& prompts);

// The wizard asked for (no switches) where nobody can be at the screen (PersonMayBeAtTheScreen
// false: the system account, a session without a desktop a person sees), as a deployment script
// that forgot "/silent" starts it: instead of pages that would wait for nobody until the tool's
// time-out, the default log says why, the run's event is written, and the exit code is that of
// bad switches (2). Never raises.
int RefuseWizardWithNobodyAtTheScreen();

// Whether a run may take the answers of `file` (/config's file, the package's CONFIG, or
// "velsetup.ini" beside the package), owned by `owner` (a SID as text, empty when it cannot be
// read); `startedFrom` is the package's path for the package's run, else the setup program's.
// Every route runs with administrator's rights (the package's as the system account), and the
// answers choose the proxy, so what is downloaded and run: only a file whose owner nobody else
// could give a file (TrustedOwner: the system, Administrators, TrustedInstaller, the running
// account itself), or one on the network share the run was started from, where whoever can
// change the file can change the package or the program as well.
bool MayReadAnswers(const std::wstring& file, const std::wstring& owner, const std::wstring& startedFrom);

}  // namespace vel::unattended
