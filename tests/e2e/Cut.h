#pragma once
// The unattended install cut off from outside, as a power cut or "taskkill /f /t" would: the
// run and every program it started ended at once, at a chosen moment, and the machine read back
// as a user, the service manager and the next run find it.

#include <windows.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace e2e {

// What an installation is, read back from the machine: the files the wizard puts into the
// install folder (byte for byte), every other file there, every stored answer, the service's
// registration, the shortcut and the installed-programs entry.
struct InstallationState {
    std::map<std::wstring, std::string> files;  // the wizard's own files: name to bytes
    std::vector<std::wstring> otherFiles;       // anything else (the service's own log aside)
    std::map<std::wstring, std::wstring> settings;
    bool serviceRegistered = false;
    DWORD serviceState = 0;
    std::wstring serviceImage;
    std::wstring serviceDisplayName;
    std::optional<std::wstring> shortcutTarget;
    std::vector<std::wstring> entry;  // the installed-programs entry's values, "name=value"
};
InstallationState ReadInstallation(const std::wstring& installFolder);

// What differs between the two, one line each; empty when they are the same installation.
std::vector<std::string> Differences(const InstallationState& got, const InstallationState& expected);

// What is wrong with a machine caught between an earlier installation and a newer one: each of
// its programs and stored answers must be the one or the other whole, and the service must be
// registered with a program that is there, the shortcut and the entry still standing.
std::vector<std::string> BetweenProblems(const InstallationState& now, const InstallationState& earlier,
                                         const InstallationState& newer);

// Where a run is cut: once its log has that many lines, or that long after its start.
struct CutPoint {
    enum class Kind { LogLines, Time } kind;
    long value;  // lines, or milliseconds
    std::string Name() const;
};

struct CutRun {
    bool cut = false;                 // false: it ended by itself before the point
    std::optional<DWORD> exitCode;    // when it ended by itself
    std::size_t logLines = 0;         // lines in its log when it was cut (or ended)
    std::chrono::milliseconds at{};   // from the start
    std::vector<std::wstring> ended;  // images of the programs ended, the run's own first
    bool waited = false;              // the point fell in a step of `waitPast`
};

// Starts `program` with `arguments` in `folder`, and ends it and everything it started at `point`
// (`logFile` is its log, counted while it runs); waits until they are all gone. While the log's
// last line is of a step in `waitPast`, the cut waits for the next line: under Wine, a program
// ended while it stops a service and waits for it takes the Wine server down with it (Wine 8).
CutRun RunAndCut(const std::wstring& program, const std::wstring& arguments, const std::wstring& folder,
                 const std::wstring& logFile, const CutPoint& point, std::chrono::milliseconds limit,
                 const std::vector<std::string>& waitPast = {});

// The lines of a log file, the last one counted only when it is whole.
std::size_t LogLineCount(const std::wstring& logFile);
// The step of the last whole line of a log file ("" when none).
std::string LastStep(const std::wstring& logFile);

}  // namespace e2e
