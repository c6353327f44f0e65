// Asking again until something holds: how often `done` is asked, and what comes back.

#include <chrono>

#include <gtest/gtest.h>

#include "system/Clock.h"

namespace vel {
namespace {

using namespace std::chrono_literals;

TEST(RetryFor, AsksUntilItHoldsOrTheLimitHasPassed) {
    const struct {
        const char* name;
        int holdsAt;  // the ask at which `done` first holds (from 1); 0: never
        std::chrono::milliseconds limit;
        bool held;
        int leastAsks, mostAsks;
    } cases[] = {
        {"holds at once: no wait", 1, 1000ms, true, 1, 1},
        {"holds at the third ask", 3, 1000ms, true, 3, 3},
        {"never holds: asked until the limit, then once more", 0, 200ms, false, 3, 6},
        {"no time at all: asked once", 0, 0ms, false, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int asks = 0, waits = 0;
        const bool held = RetryFor(
            c.limit, 50ms, [&] { return ++asks == c.holdsAt; }, [&] { ++waits; });
        EXPECT_EQ(held, c.held);
        EXPECT_GE(asks, c.leastAsks);
        EXPECT_LE(asks, c.mostAsks);
        EXPECT_EQ(waits > 0, asks > 1) << "the wait's own work runs between asks only";
    }
}

}  // namespace
}  // namespace vel
