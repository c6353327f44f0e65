#include "system/Launch.h"

#include <windows.h>

#include "system/Text.h"

namespace vel {

void RunCommand(const std::wstring& commandLine) {
    // WinExec takes the command line in the ANSI code page; its result is deliberately unused:
    // a command that cannot start changes nothing for the wizard.
    WinExec(ToAnsiCodePage(commandLine).c_str(), SW_SHOW);
}

}  // namespace vel
