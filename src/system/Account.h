#pragma once
// The account the program runs under.

#include <string>
#include <string_view>

namespace vel {

// Whether the program runs as the system's own account (LocalSystem), as a deployment tool's
// start-up script or agent runs it: a desktop of that account is seen by nobody.
bool RunningAsLocalSystem();

// The SID (as text, "S-1-5-21-…") of the account the program runs as; empty when it cannot be read.
std::wstring RunningAccountSid();

// Whether the program runs with an administrator's full rights: as the system account, or with
// an elevated token. True when the token cannot be read (the careful answer).
bool RunningElevated();

// The SID (as text) of the account that the desktop's shell runs as (the person signed in at the
// desk); empty when no shell runs on this desktop or its account cannot be read.
std::wstring DesktopShellAccountSid();

// Whether the desktop's shell runs as another account than this program: a standard user at the
// desk who typed an administrator's password into the elevation prompt. Then this program's own
// desktop and drive letters are the administrator's, not the person's. Decided from the two SIDs;
// an unknown one decides nothing (false).
constexpr bool ShellRunsAsAnotherAccount(std::wstring_view shellSid, std::wstring_view ownSid) {
    return !shellSid.empty() && !ownSid.empty() && shellSid != ownSid;
}

// Whether a person could see and answer a box of the program: not under the system account, and
// on a window station with a desktop that is shown (a service's or a scheduled task's session
// without one has none).
bool PersonMayBeAtTheScreen();

}  // namespace vel
