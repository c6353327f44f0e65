#pragma once
// The state of a Windows service as the service manager reports it.

#include <chrono>
#include <functional>
#include <string>

namespace vel {

// Waits, looking every quarter second, until the service `name` reports itself stopped, or is
// not there at all: true then; false when it is still running after `timeout` (or the service
// manager cannot be asked). `whileWaiting`, when given, runs every few milliseconds meanwhile
// (a window kept alive).
bool WaitUntilServiceStopped(const std::wstring& name, std::chrono::milliseconds timeout,
                             const std::function<void()>& whileWaiting = {});

}  // namespace vel
