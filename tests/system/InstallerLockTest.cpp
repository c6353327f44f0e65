// Waiting for Windows Installer's lock, on a mutex of the test's own name (the real one belongs
// to whatever installs on the machine): free at once when nobody made it or its holder ended,
// held until the timeout, and free as soon as its holder lets it go; never taken by the wait.

#include <windows.h>

#include <chrono>
#include <memory>
#include <thread>
#include <type_traits>

#include <gtest/gtest.h>

#include "system/Handle.h"
#include "system/InstallerLock.h"

namespace vel {
namespace {

using namespace std::chrono_literals;

const std::wstring kLock = L"Local\\VelSetupTest.InstallerLock." + std::to_wstring(GetCurrentProcessId());

// A thread that takes the lock, holds it for `hold` and then lets it go or, `abandon`, ends with it.
class Holder {
public:
    Holder(std::chrono::milliseconds hold, bool abandon) {
        Handle taken(CreateEventW(nullptr, TRUE, FALSE, nullptr));
        thread_ = std::thread([this, hold, abandon, event = taken.get()] {
            mutex_.reset(CreateMutexW(nullptr, TRUE, kLock.c_str()));
            SetEvent(event);
            std::this_thread::sleep_for(hold);
            if (!abandon) ReleaseMutex(mutex_.get());
        });
        WaitForSingleObject(taken.get(), INFINITE);
    }
    ~Holder() { Join(); }
    Holder(const Holder&) = delete;
    Holder& operator=(const Holder&) = delete;
    void Join() {
        if (thread_.joinable()) thread_.join();
    }

private:
    Handle mutex_;  // kept open past the thread's end, so that an abandoned mutex stays there
    std::thread thread_;
};

TEST(InstallerLock, FreeHeldOrLetGo) {
    EXPECT_TRUE(WaitUntilInstallerIdle(0ms, kLock)) << "no such mutex is no installation";
    {
        Holder holder(1500ms, false);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(WaitUntilInstallerIdle(300ms, kLock)) << "a held lock was taken for free";
        EXPECT_GE(std::chrono::steady_clock::now() - start, 250ms) << "gave up before its time";
        EXPECT_TRUE(WaitUntilInstallerIdle(10s, kLock)) << "not free once let go";
        EXPECT_LT(std::chrono::steady_clock::now() - start, 8s) << "did not notice the lock let go";
    }
    {
        Holder holder(0ms, true);
        holder.Join();
        EXPECT_TRUE(WaitUntilInstallerIdle(1s, kLock)) << "a lock whose holder ended is free";
        // Read, never taken: the next one to take it still finds it abandoned (taking it, even
        // for an instant, would have cleared that, and can fail an installation starting then).
        const Handle lock(OpenMutexW(SYNCHRONIZE, FALSE, kLock.c_str()));
        ASSERT_TRUE(lock);
        EXPECT_EQ(WaitForSingleObject(lock.get(), 0), DWORD(WAIT_ABANDONED)) << "the wait took the lock";
        ReleaseMutex(lock.get());
    }
}

}  // namespace
}  // namespace vel
