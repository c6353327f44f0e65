#pragma once
// The wizard's entry in the system's list of installed programs (the uninstall key, 32-bit
// view, where the 32-bit programs of the service look too), and the copy of the setup program
// in the install folder that the entry's uninstall command starts. Knows no window.

#include <string>

#include "Version.h"

namespace vel {

inline constexpr const wchar_t* kInstalledProgramsKey =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\VelSetup";
inline constexpr const wchar_t* kDisplayName = L"Vel Setup";
inline constexpr const wchar_t* kPublisher = L"" VEL_PUBLISHER_TEXT;

// After a successful installation run into installFolder (ending in a backslash): the running
// program copied there as velsetup.exe (unless it runs from there), then the entry written:
// name, publisher, version, install folder, the uninstall command and its quiet form, icon,
// date and the size of what the folder holds of ours. Raises an Error naming what failed.
void RecordInstallation(const std::wstring& installFolder);

// The install folder that the entry names; empty without an entry.
std::wstring RecordedInstallFolder();

// Whether the entry is there.
bool InstallationRecorded();

// Deletes the entry; true when it is gone afterwards.
bool ForgetInstallation();

}  // namespace vel
