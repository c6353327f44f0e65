#pragma once
// The account the program runs under.

namespace vel {

// Whether the program runs as the system's own account (LocalSystem), as a deployment tool's
// start-up script or agent runs it: a desktop of that account is seen by nobody.
bool RunningAsLocalSystem();

}  // namespace vel
