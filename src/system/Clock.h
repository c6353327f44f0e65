#pragma once
// The local date and time, as the system's clock gives them, and waiting a while.

#include <chrono>
#include <functional>

namespace vel {

struct LocalDateTime {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

LocalDateTime LocalNow();

// Sleeps for `duration`, running `whileWaiting` (when given) every few milliseconds meanwhile.
void SleepWhile(std::chrono::milliseconds duration, const std::function<void()>& whileWaiting);

// Asks `done` until it holds, sleeping `interval` between asks (SleepWhile, with `whileWaiting`;
// never past the limit), for as long as `limit`: the first ask comes at once, the last at the
// limit. Whether `done` held.
bool RetryFor(std::chrono::milliseconds limit, std::chrono::milliseconds interval, const std::function<bool()>& done,
              const std::function<void()>& whileWaiting = {});

}  // namespace vel
