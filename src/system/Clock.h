#pragma once
// The local date and time, as the system's clock gives them.

namespace vel {

struct LocalDateTime {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

LocalDateTime LocalNow();

}  // namespace vel
