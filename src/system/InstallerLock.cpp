#include "system/InstallerLock.h"

#include <windows.h>

#include <algorithm>
#include <thread>

#include "system/Handle.h"

namespace vel {

bool WaitUntilInstallerIdle(std::chrono::milliseconds timeout, const std::wstring& lockName) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + timeout;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        const Handle lock(OpenMutexW(SYNCHRONIZE, FALSE, lockName.c_str()));
        if (!lock) {
            if (GetLastError() == ERROR_FILE_NOT_FOUND) return true;
            // There, but not ours to open (or no such name space): looked at again in a while.
            if (left.count() <= 0) return false;
            std::this_thread::sleep_for(std::min<std::chrono::milliseconds>(left, std::chrono::seconds(1)));
            continue;
        }
        const auto wait = static_cast<DWORD>(std::clamp<std::chrono::milliseconds::rep>(left.count(), 0, INFINITE - 1));
        const DWORD waited = WaitForSingleObject(lock.get(), wait);
        if (waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED) {
            // Held for no longer than it takes to let it go: the next installation takes it.
            ReleaseMutex(lock.get());
            return true;
        }
        return false;
    }
}

}  // namespace vel
