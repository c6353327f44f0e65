#pragma once
// Starting other programs: the command line as a whole, its window shown, nothing waited
// for and the outcome not looked at.

#include <string>

namespace vel {

// Starts the command line as the system splits it: an unquoted program path that holds
// spaces is tried piece by piece, as typed.
void RunCommand(const std::wstring& commandLine);

// Starts one of the system's own programs ("net", "sc") from the system folder and from
// nowhere else, so that a program of the same name in the current directory is never run.
// It gets the command line "<program> <arguments>", as when started by its bare name.
// With `workingFolder`, the program starts there instead of in the wizard's current directory.
void RunSystemCommand(const std::wstring& program, const std::wstring& arguments,
                      const std::wstring& workingFolder = {});

}  // namespace vel
