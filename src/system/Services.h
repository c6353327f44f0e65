#pragma once
// Windows services as the Service Control Manager sees them: their state, and their stop and
// deletion through the manager itself (no command's console, no question asked of nobody).

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace vel {

// Waits, looking every quarter second, until the service `name` reports itself stopped, or is
// not there at all: true then; false when it is still running after `timeout` (or the service
// manager cannot be asked). `whileWaiting`, when given, runs every few milliseconds meanwhile
// (a window kept alive).
bool WaitUntilServiceStopped(const std::wstring& name, std::chrono::milliseconds timeout,
                             const std::function<void()>& whileWaiting = {});

// What a stop or a deletion through the service manager came to.
struct ServiceOutcome {
    enum class Kind {
        Done,               // stopped (or deleted, as asked), or not there at all
        NotStopped,         // still running (or stopping) at the limit
        DependentsRunning,  // running services depend on it: they are named, and nothing was stopped
        MarkedForDeletion,  // deleted, but a program holds it open: it goes when that closes, or at a restart
        Refused,            // the manager refused: its error code
    };
    Kind kind = Kind::Done;
    std::vector<std::wstring> dependents = {};  // DependentsRunning: their display names
    unsigned long error = 0;                    // Refused
};

// Asks the service `name` to stop and waits (its status every quarter second) until it reports
// itself stopped, at most `timeout`. A service that other running services depend on is not
// stopped: they are named. `whileWaiting` as above.
ServiceOutcome StopServiceNamed(const std::wstring& name, std::chrono::milliseconds timeout,
                                const std::function<void()>& whileWaiting = {});

// Deletes the service `name` from the manager's database and waits at most `settle` for it to be
// gone. One that stays (a program, the services console as a rule, holds it open, or it is still
// running) is marked for deletion: it goes once the last handle is closed, at the latest at the
// next restart.
ServiceOutcome DeleteServiceNamed(const std::wstring& name, std::chrono::milliseconds settle,
                                  const std::function<void()>& whileWaiting = {});

// A service's command line registered in quotes where its program's path holds a space
// (QuotedServiceCommand), through the service manager (ChangeServiceConfigW).
struct ServiceQuoting {
    enum class Kind {
        NotRegistered,  // no such service
        AlreadySafe,    // quoted already, or no space in its program's path: left as it was
        Quoted,         // rewritten: `before` became `after`
        Failed,         // the manager refused: its error code
    };
    Kind kind = Kind::NotRegistered;
    std::wstring before = {}, after = {};
    unsigned long error = 0;
};
ServiceQuoting QuoteServiceCommand(const std::wstring& name);

}  // namespace vel
