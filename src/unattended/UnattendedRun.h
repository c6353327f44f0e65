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

}  // namespace vel::unattended
