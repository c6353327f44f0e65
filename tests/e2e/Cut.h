#pragma once
// What the unattended install leaves on the machine, read back as a user, the service manager and
// the next run find it; kept on disk between runs of the driver, as a power cut (run-cut) ends
// the driver with everything else of the machine.

#include <windows.h>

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

// An installation's state kept in `folder` (its files as they are, the rest as lines), so that a
// later run of the driver, after the machine was switched off and on again, can compare with it.
void SaveInstallation(const InstallationState& state, const std::wstring& folder);
InstallationState LoadInstallation(const std::wstring& folder);

// The lines of a log file, the last one counted only when it is whole.
std::size_t LogLineCount(const std::wstring& logFile);

}  // namespace e2e
