#pragma once
// What a run that was cut off (a power cut, a process ended from outside) leaves in the install
// folder: the temporary files its packages were being fetched into, and an old program file
// moved aside while it ran (ReplacingFile's names, for one of our own files alone).
// The next run finds them by that name and removes them before it fetches anything. Only one
// copy of the setup program runs at a time, so such a file is never a live run's; one that a
// program still holds open stays, and is named. Only files directly in the folder given, never
// folders, and nothing of any other name.

#include <string>
#include <vector>

namespace vel {

struct Leftovers {
    std::vector<std::wstring> removed;  // file names, in the folder's order
    std::vector<std::wstring> held;     // could not be deleted (a program holds them open)
};

Leftovers RemoveLeftovers(const std::wstring& folder);

// The log lines (UTF-8) that tell what was found: none when nothing was.
std::vector<std::string> LeftoversReport(const Leftovers& leftovers);

}  // namespace vel
