#pragma once
// Windows Installer's one-installation-at-a-time lock: the named mutex that an installation
// holds from the start of its execution to its end. A second "msiexec /i" started meanwhile ends
// with 1618. (Wine's msiexec neither holds nor looks at it.)

#include <chrono>
#include <string>

namespace vel {

inline constexpr const wchar_t* kInstallerLockName = L"Global\\_MSIExecute";

// Waits, at most `timeout`, until no installation holds the lock, looking every second: true once
// it is free (no such mutex, or one that nobody holds; one whose holder ended counts as free),
// false when it was still held at the end. The lock is never taken, not even for an instant (an
// installation starting at that instant would fail with 1618): its state is read with the
// system's query of a mutex. A mutex that this process may not look into counts as held.
bool WaitUntilInstallerIdle(std::chrono::milliseconds timeout, const std::wstring& lockName = kInstallerLockName);

}  // namespace vel
