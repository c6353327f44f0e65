#pragma once
// velsetup.exe with switches: the switches read, the log opened, the answers file read, and
// the install or uninstall run; the exit code for the deployment tool. Knows no window: with
// a person at the screen (no "/silent"), the boxes come from the caller.

#include <functional>
#include <string>
#include <vector>

namespace vel::unattended {

struct Prompts {
    std::function<void(const std::wstring& text)> show;     // a notice with OK
    std::function<bool(const std::wstring& text)> confirm;  // Yes (true) or No
};

// `arguments`: the program's arguments without its own name, at least one. Never raises.
int RunFromCommandLine(const std::vector<std::wstring>& arguments, const Prompts& prompts);

// Whether the Windows Installer package's run, which runs as the system account, may take the
// answers of `file` (its CONFIG, or "velsetup.ini" beside the package), owned by `owner` (a SID
// as text, empty when it cannot be read): only when its owner is one that nobody else could
// make a file of (TrustedOwner: the system, Administrators, TrustedInstaller), or when it lies
// on the network share that the package itself was started from (`package`), where whoever can
// change the file can change the package as well.
bool PackageMayReadAnswers(const std::wstring& file, const std::wstring& owner, const std::wstring& package);

}  // namespace vel::unattended
