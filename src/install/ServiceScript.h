#pragma once
// The service script "serv.bat" on disk: written into the install folder and started there.
// Knows no window: the installation run calls these.

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "install/ServiceScriptText.h"
#include "system/Services.h"

namespace vel {

// Writes "serv.bat" into installFolder (which ends in a backslash) and returns the script's
// full path. The folder goes into the script in the system's OEM code page; a folder name
// that code page cannot hold exactly raises an Error before anything is written. The file
// takes the place of an existing one only once it is whole; a failed write raises the I/O
// error's text and leaves an old script as it was; one that something held is tried again a while
// (`whileWaiting` runs meanwhile), and one removed as soon as written raises WrittenFileGone.
std::wstring WriteServiceScript(const std::wstring& installFolder, bool withDriver,
                                const std::function<void()>& whileWaiting = {});

// Starts the script by its full path (quoted) in a shown console window, without waiting
// for it and without looking at the outcome; raises an Error with the system's text when the
// command interpreter cannot be started.
void StartServiceScript(const std::wstring& scriptPath);

// How long the pages wait for the started script to register the service.
inline constexpr std::chrono::milliseconds kServiceRegistrationLimit{30000};

// After the pages started the script: waits, at most `limit` (`whileWaiting` running meanwhile),
// until the service program's own "/install" has registered "VelService", and has its command
// line registered quoted where its path holds a space (QuoteServiceCommand). What was done.
ServiceQuoting QuoteServiceOnceRegistered(std::chrono::milliseconds limit, const std::function<void()>& whileWaiting);

// One of the script's steps as a run without a person takes it: the step's program (a system
// one from the system folder, else the install folder's) started hidden, in the install folder,
// and waited for at most `timeout`. Its exit code, or nothing when it did not end in time.
std::optional<unsigned long> RunServiceStep(const ServiceStep& step, const std::wstring& installFolder,
                                            std::chrono::milliseconds timeout);

}  // namespace vel
