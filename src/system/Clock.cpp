#include "system/Clock.h"

#include <windows.h>

#include <algorithm>
#include <thread>

namespace vel {

LocalDateTime LocalNow() {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    return {now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond};
}

void SleepWhile(std::chrono::milliseconds duration, const std::function<void()>& whileWaiting) {
    using namespace std::chrono_literals;
    if (!whileWaiting) {
        std::this_thread::sleep_for(duration);
        return;
    }
    const auto end = std::chrono::steady_clock::now() + duration;
    for (auto now = std::chrono::steady_clock::now(); now < end; now = std::chrono::steady_clock::now()) {
        whileWaiting();
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(end - now, 20ms));
    }
}

bool RetryFor(std::chrono::milliseconds limit, std::chrono::milliseconds interval, const std::function<bool()>& done,
              const std::function<void()>& whileWaiting) {
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
        if (done()) return true;
        const auto now = std::chrono::steady_clock::now();
        if (now >= end) return false;
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - now);
        SleepWhile(std::min(interval, left), whileWaiting);
    }
}

}  // namespace vel
