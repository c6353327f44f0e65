#pragma once
// Starting other programs: the command line as a whole, its window shown, nothing waited
// for and the outcome not looked at.

#include <chrono>
#include <optional>
#include <string>

namespace vel {

// How StartProgram started a program.
enum class StartRoute {
    DesktopShell,  // by the shell of this desktop, as the person signed in there
    Directly,      // no shell runs on this desktop: by this process, with its own rights
    NotStarted,    // no such file, or the shell is there but would not start it
};

// Starts one of our programs by its full path, given as the program to run (by the system, it
// is also quoted as the first word of its command line): nothing else is ever run in its place
// (an unquoted "C:\Vel Client\vel_client.exe" would run a "C:\Vel.exe"). It starts in its own
// folder, its window shown. Where the desktop's shell runs, the shell starts it, so that it runs
// as the person at the desk and not with this process's administrator rights (whose file
// dialogs would open an elevated shell); only where no shell runs does this process start it
// itself. A program that is not there is not asked for (the shell would show its own box).
StartRoute StartProgram(const std::wstring& path);

// Starts one of the system's own programs ("net", "sc") from the system folder and from
// nowhere else, so that a program of the same name in the current directory is never run.
// It gets the command line "<program> <arguments>", as when started by its bare name.
// With `workingFolder`, the program starts there instead of in the wizard's current directory.
// Raises an Error with the system's text when the program cannot be started.
void RunSystemCommand(const std::wstring& program, const std::wstring& arguments,
                      const std::wstring& workingFolder = {});

// The full path of one of the system's own programs ("net" -> "C:\\windows\\system32\\net.exe").
std::wstring SystemProgram(const std::wstring& program);

// Starts `application` (a full path) with the command line "\"<application>\" <arguments>" in `workingFolder`,
// its window hidden, and waits for it at most `timeout`: its exit code, or nothing when it is
// still running then (it is left running). Raises an Error with the system's text when the
// program cannot be started. For unattended runs, where nobody looks at a window.
std::optional<unsigned long> RunHiddenAndWait(const std::wstring& application, const std::wstring& arguments,
                                              const std::wstring& workingFolder, std::chrono::milliseconds timeout);

// Starts `application` (a full path) with the command line "\"<application>\" <arguments>" in
// `workingFolder`, with no console, no window and none of this process's handles, in a process
// group of its own and, where the system allows it, outside this process's job, so that it goes
// on after this process and whatever started it have ended. Not waited for. Its process id;
// raises an Error with the system's text when it cannot be started.
unsigned long StartDetached(const std::wstring& application, const std::wstring& arguments,
                            const std::wstring& workingFolder);

}  // namespace vel
