#pragma once
// The service script "serv.bat" on disk: written into the install folder and started there.
// Knows no window: the installation run calls these.

#include <chrono>
#include <optional>
#include <string>

#include "install/ServiceScriptText.h"

namespace vel {

// Writes "serv.bat" into installFolder (which ends in a backslash) and returns the script's
// full path. The folder goes into the script in the system's OEM code page; a folder name
// that code page cannot hold exactly raises an Error before anything is written. The file
// takes the place of an existing one only once it is whole; a failed write raises the I/O
// error's text and leaves an old script as it was.
std::wstring WriteServiceScript(const std::wstring& installFolder, bool withDriver);

// Starts the script by its full path (quoted) in a shown console window, without waiting
// for it and without looking at the outcome.
void StartServiceScript(const std::wstring& scriptPath);

// One of the script's steps as a run without a person takes it: the step's program (a system
// one from the system folder, else the install folder's) started hidden, in the install folder,
// and waited for at most `timeout`. Its exit code, or nothing when it did not end in time.
std::optional<unsigned long> RunServiceStep(const ServiceStep& step, const std::wstring& installFolder,
                                            std::chrono::milliseconds timeout);

}  // namespace vel
