#pragma once
// The two Windows services that stand in the way of an installation: the older server
// program's "KorService" and an already installed "VelService". Knows no window: the
// system check page shows what these find.

#include <chrono>
#include <functional>
#include <string>

#include "system/Registry.h"
#include "system/Services.h"

namespace vel {

// The names that the service commands take.
inline constexpr const wchar_t* kOldServiceName = L"korservice";
inline constexpr const wchar_t* kCurrentServiceName = L"velservice";

// Each opens its service's key afresh on `key` (which the removal reads from later) and
// tells whether the service is registered: its key carries a non-empty display name.
bool FindOldService(Registry& key);
bool FindCurrentService(Registry& key);

// "Начать установку": what the system check finds. Each key is opened afresh on the key given
// (the removal reads from it later).
struct ServicesFound {
    bool old = false;                   // the older program's "KorService"
    bool current = false;               // a "VelService"
    std::wstring currentProgramFolder;  // where the found "VelService"'s program lies, ending in a backslash
};
ServicesFound FindServices(Registry& oldKey, Registry& currentKey);

// How long "Удалить" waits for a service to stop.
inline constexpr std::chrono::milliseconds kServiceStopLimit{30000};

// How long a deleted service is given to leave the service manager's database before it is
// taken for one that a program holds open (marked for deletion).
inline constexpr std::chrono::milliseconds kServiceDeleteSettle{3000};

// How RemoveService goes about a service.
struct ServiceRemoval {
    // How long the service may take to stop.
    std::chrono::milliseconds stopLimit = kServiceStopLimit;
    // Run every few milliseconds while waiting (a window kept alive).
    std::function<void()> whileWaiting = {};
};

// Stops the service `serviceName` through the service manager, waiting until it reports itself
// stopped (at most `how.stopLimit`), deletes it there, and then deletes the program file that
// `key` (opened by the last check) names, tried for a few seconds while the stopped service's
// process ends. A service that running services depend on is left as it was (they are named);
// one that did not stop in time is deleted all the same (it goes when it stops) and keeps its
// file. Done, or what stood in the way; whether the service is gone from the registry is for a
// new check to tell.
ServiceOutcome RemoveService(const Registry& key, const wchar_t* serviceName, const ServiceRemoval& how);

// What stood in the way of the service `serviceName` (its service name), as the user reads it;
// empty for Done. `stopLimit` is the limit a NotStopped outcome outlasted.
std::string ServiceOutcomeText(const wchar_t* serviceName, const ServiceOutcome& outcome,
                               std::chrono::milliseconds stopLimit);

// Looks again every half second, at most `timeout` long, until `find` (FindOldService or
// FindCurrentService) no longer finds its service: true when it is gone.
bool WaitUntilServiceGone(bool (*find)(Registry&), std::chrono::milliseconds timeout);

}  // namespace vel
