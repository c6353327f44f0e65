#pragma once
// Starting other programs: the command line as a whole, its window shown, nothing waited
// for and the outcome not looked at.

#include <string>

namespace vel {

void RunCommand(const std::wstring& commandLine);

}  // namespace vel
