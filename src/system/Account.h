#pragma once
// The account the program runs under.

#include <string>

namespace vel {

// Whether the program runs as the system's own account (LocalSystem), as a deployment tool's
// start-up script or agent runs it: a desktop of that account is seen by nobody.
bool RunningAsLocalSystem();

// The SID (as text, "S-1-5-21-…") of the account the program runs as; empty when it cannot be read.
std::wstring RunningAccountSid();

// Whether the program runs with an administrator's full rights: as the system account, or with
// an elevated token. True when the token cannot be read (the careful answer).
bool RunningElevated();

// Whether a person could see and answer a box of the program: not under the system account, and
// on a window station with a desktop that is shown (a service's or a scheduled task's session
// without one has none).
bool PersonMayBeAtTheScreen();

}  // namespace vel
