#pragma once
// Starting other programs: the command line as a whole, its window shown, nothing waited
// for and the outcome not looked at.

#include <string>

namespace vel {

// Starts the command line as the system splits it: an unquoted program path that holds
// spaces is tried piece by piece, as typed.
void RunCommand(const std::wstring& commandLine);

}  // namespace vel
