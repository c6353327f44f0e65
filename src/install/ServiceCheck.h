#pragma once
// The two Windows services that stand in the way of an installation: the older server
// program's "KorService" and an already installed "VelService". Knows no window: the
// system check page shows what these find.

#include <chrono>
#include <functional>
#include <string>

#include "system/Registry.h"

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

// How RemoveService goes about a service.
struct ServiceRemoval {
    // How long the service may take to stop; with the consoles hidden, how long each command is
    // waited for too.
    std::chrono::milliseconds stopLimit = kServiceStopLimit;
    // The commands' consoles shown as when typed, and not waited for ("Удалить"); else no window
    // and each command waited for, for runs without a person at the screen.
    bool consolesShown = false;
    // Waits until the service manager reports the service stopped (at most `stopLimit`), and a
    // service that has not stopped in time keeps its program file; else the file is tried as
    // soon as the stop command is through.
    bool untilReportedStopped = true;
    // Stops the service and no more: it stays registered, its file kept.
    bool onlyStop = false;
    // Run every few milliseconds while waiting (a window kept alive).
    std::function<void()> whileWaiting = {};
};

// Stops the service `serviceName` ("net stop"), deletes it ("sc delete") and then deletes the
// program file that `key` (opened by the last check) names, tried for a few seconds while the
// stopped service's process ends; each step as `how` says. True when the service was reported
// stopped in time (always when that is not waited for). Whether the service is gone is for a
// new check to tell.
bool RemoveService(const Registry& key, const wchar_t* serviceName, const ServiceRemoval& how);

// Looks again every half second, at most `timeout` long, until `find` (FindOldService or
// FindCurrentService) no longer finds its service: true when it is gone.
bool WaitUntilServiceGone(bool (*find)(Registry&), std::chrono::milliseconds timeout);

}  // namespace vel
