#pragma once
// The account the program runs under.

namespace vel {

// Whether the program runs as the system's own account (LocalSystem), as a deployment tool's
// start-up script or agent runs it: a desktop of that account is seen by nobody.
bool RunningAsLocalSystem();

// Whether a person could see and answer a box of the program: not under the system account, and
// on a window station with a desktop that is shown (a service's or a scheduled task's session
// without one has none).
bool PersonMayBeAtTheScreen();

}  // namespace vel
