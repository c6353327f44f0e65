#pragma once
// Starting other programs: the command line as a whole, its window shown, nothing waited
// for and the outcome not looked at.

#include <chrono>
#include <optional>
#include <string>

namespace vel {

// Starts the command line as the system splits it: an unquoted program path that holds
// spaces is tried piece by piece, as typed.
void RunCommand(const std::wstring& commandLine);

// Starts one of the system's own programs ("net", "sc") from the system folder and from
// nowhere else, so that a program of the same name in the current directory is never run.
// It gets the command line "<program> <arguments>", as when started by its bare name.
// With `workingFolder`, the program starts there instead of in the wizard's current directory.
void RunSystemCommand(const std::wstring& program, const std::wstring& arguments,
                      const std::wstring& workingFolder = {});

// The full path of one of the system's own programs ("net" -> "C:\\windows\\system32\\net.exe").
std::wstring SystemProgram(const std::wstring& program);

// Starts `application` with the command line "<display name> <arguments>" in `workingFolder`,
// its window hidden, and waits for it at most `timeout`: its exit code, or nothing when it is
// still running then (it is left running). Raises an Error with the system's text when the
// program cannot be started. For unattended runs, where nobody looks at a window.
std::optional<unsigned long> RunHiddenAndWait(const std::wstring& application, const std::wstring& arguments,
                                              const std::wstring& workingFolder, std::chrono::milliseconds timeout);

}  // namespace vel
