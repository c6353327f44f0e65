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
    bool old = false;      // the older program's "KorService"
    bool current = false;  // a "VelService"
    std::wstring currentProgramFolder;  // where the found "VelService"'s program lies, ending in a backslash
};
ServicesFound FindServices(Registry& oldKey, Registry& currentKey);

// "Удалить": stops the service `serviceName` ("net stop", its console shown as when typed),
// waits until the service manager reports it stopped (at most `stopLimit`, `whileWaiting` run
// every few milliseconds meanwhile), deletes it ("sc delete", not waited for) and then deletes
// the program file that `key` (opened by the last check) names, tried for a few seconds while
// the stopped service's process ends. A service that has not stopped in time keeps its file.
void RemoveService(const Registry& key, const wchar_t* serviceName, std::chrono::milliseconds stopLimit,
                   const std::function<void()>& whileWaiting);

// How long "Удалить" waits for a service to stop.
inline constexpr std::chrono::milliseconds kServiceStopLimit{30000};

// The same removal for runs without a person at the screen: no window, each command waited for
// (at most `timeout`), and the program file deleted once the stopped service lets go of it
// (tried for a few seconds). Whether the service is gone is for a new check to tell.
void RemoveServiceAndWait(const Registry& key, const wchar_t* serviceName, std::chrono::milliseconds timeout);

// Stops the service `serviceName` ("net stop", hidden) and waits until the service manager
// reports it stopped, at most `timeout`: true then, and when it is not there at all.
bool StopServiceAndWait(const wchar_t* serviceName, std::chrono::milliseconds timeout);

// Looks again every half second, at most `timeout` long, until `find` (FindOldService or
// FindCurrentService) no longer finds its service: true when it is gone.
bool WaitUntilServiceGone(bool (*find)(Registry&), std::chrono::milliseconds timeout);

}  // namespace vel
