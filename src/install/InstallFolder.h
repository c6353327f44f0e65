#pragma once
// The folders of an installation run: the install folder (made when missing, and always
// protected as Program Files is before anything is written into it) and the front-desk
// program's folder (which must exist), with the messages that name them. Knows no window:
// the install page and the unattended run show or log these.

#include <string>

#include "install/ProductFiles.h"

namespace vel {

inline const std::wstring kDefaultInstallFolder = L"c:\\velserver\\";

// "Не удается найти каталог для установки программы (<folder>)".
std::wstring NoInstallFolderMessage(const std::wstring& folder);
// "Не удается найти каталог с программой регистратуры (<folder>)".
std::wstring NoFrontDeskFolderMessage(const std::wstring& folder);

// What keeps a folder from being the install folder, seen without changing anything.
enum class InstallFolderFault {
    None,
    NotOnDrive,  // not a full path on a drive of this computer ("X:\..."): relative, a share
    Link,        // a junction, symbolic link or mount point: writing through it goes elsewhere
    Missing,     // neither it nor its parent exists (the pages make one level only)
};

// How many missing levels of the install folder a run makes: the pages one, an unattended run
// every one (each made with the protections, so that nobody can swap a level for a link).
enum class FolderLevels { One, All };

InstallFolderFault CheckInstallFolder(const std::wstring& folder, FolderLevels levels = FolderLevels::One);

// The message of a fault, naming the folder (NoInstallFolderMessage for Missing).
std::wstring InstallFolderMessage(InstallFolderFault fault, const std::wstring& folder);

// The install folder made when missing, or taken over when it exists: owner Administrators,
// full control for SYSTEM and Administrators, read and execute for Users, nothing from the
// folder above, and what is directly inside it the same. Raises an Error carrying the message
// the user sees when it cannot be used; nothing is written through a link. True when the
// folder was made by this call (the last level; with FolderLevels::All, the first level made is
// returned in `firstMade` so that a run given up on can take them away again).
bool PrepareInstallFolder(const std::wstring& folder, FolderLevels levels = FolderLevels::One,
                          std::wstring* firstMade = nullptr);

}  // namespace vel
