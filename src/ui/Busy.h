#pragma once
// While a long handler works on the user-interface thread (a download), the program's windows
// keep their picture and keep answering the system, so that it never takes them for hung; what
// the user types or clicks meanwhile is dropped, not queued, so nothing is replayed after the
// handler ends. Closing a window is refused while the handler runs.

#include <cstdint>

namespace vel::ui {

class BusyScope {
public:
    BusyScope();
    ~BusyScope();
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

    static bool Active() { return depth_ > 0; }

    // Handles what waits in the thread's queue: paints, timers, the system's questions and
    // messages sent by other programs; input and requests to close are dropped. Cheap enough
    // to call per received block: it looks at the queue at most every kIntervalMs.
    static void KeepAlive();

    static constexpr std::uint64_t kIntervalMs = 100;

private:
    static void Pump();

    static inline int depth_ = 0;
    static inline std::uint64_t lastPump_ = 0;
};

}  // namespace vel::ui
