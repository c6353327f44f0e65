#pragma once
// Windows Installer's one-installation-at-a-time lock: the named mutex that an installation
// holds from the start of its execution to its end. A second "msiexec /i" started meanwhile ends
// with 1618. (Wine's msiexec neither holds nor looks at it.)

#include <chrono>
#include <string>

namespace vel {

inline constexpr const wchar_t* kInstallerLockName = L"Global\\_MSIExecute";

// Waits, at most `timeout`, until no installation holds the lock: true once it is free (no such
// mutex, or the mutex taken and let go again at once; one whose holder ended counts as free),
// false when it was still held at the end. A mutex that this process may not open is waited out
// by looking again every second.
bool WaitUntilInstallerIdle(std::chrono::milliseconds timeout, const std::wstring& lockName = kInstallerLockName);

}  // namespace vel
