#pragma once
// The folders of an installation run: the install folder and the front-desk program's folder
// (which must exist), with the messages that name them. The install folder must be a folder of
// the program's own: never a drive's root, a folder of the system, a person's folder, the
// front-desk program's folder or one above it, or another program's folder; every level of it
// that exists must belong to the system or the administrators. It is made when missing and
// protected as Program Files is before the installation replaces anything in it. Knows no
// window: the install page and the unattended run show or log these.

#include <string>

#include "install/ProductFiles.h"

namespace vel {

inline const std::wstring kDefaultInstallFolder = L"c:\\velserver\\";

// TextId::InstallFolderNotFound, naming the folder.
std::wstring NoInstallFolderMessage(const std::wstring& folder);
// TextId::FrontDeskFolderNotFound, naming the folder; on a drive letter this process does not
// have (a network drive mapped by another account), TextId::FrontDeskDriveNotFound.
std::wstring NoFrontDeskFolderMessage(const std::wstring& folder);

// What keeps a folder from being the install folder, seen without changing anything.
enum class InstallFolderFault {
    None,
    NotOnDrive,    // not a full path on a drive of this computer ("X:\..."): a share, a device
    UnusableName,  // a name ending in a dot or a space, or holding a character no name may hold
    SystemFolder,  // a drive's root, the Windows folder or below it, Program Files, a profile, a known folder
    FrontDesk,     // the front-desk program's folder, or a folder above it
    NotOurs,       // an existing folder with something in it, and no earlier installation of ours
    Link,          // it, or a level above it, is a junction, symbolic link or mount point
    Foreign,       // it, or a level above it, belongs to another account than the system's or administrators'
    Missing,       // neither it nor its parent exists (the pages make one level only)
};

// The verdict on a folder, with the full path every later step uses.
struct InstallFolderCheck {
    InstallFolderFault fault = InstallFolderFault::None;
    std::wstring folder;  // full, with one final backslash
    std::wstring level;   // Link, Foreign: the folder at fault (the install folder or a level above)
    std::wstring owner;   // Foreign: its owner's SID
};

// What else the verdict depends on: the front-desk folder asked for, and the install folder the
// settings keep as this program's own (empty when none).
struct InstallFolderContext {
    std::wstring frontDeskFolder;
    std::wstring storedFolder;
};

// How many missing levels of the install folder a run makes: the pages one, an unattended run
// every one (each made with the protections, so that nobody can swap a level for a link).
enum class FolderLevels { One, All };

InstallFolderCheck CheckInstallFolder(const std::wstring& folder, const InstallFolderContext& context,
                                      FolderLevels levels = FolderLevels::One);

// The message of a fault, naming the folder (NoInstallFolderMessage for Missing).
std::wstring InstallFolderMessage(const InstallFolderCheck& check);

// Makes the missing levels of a checked folder from the top down, each with the protections;
// an existing folder is left as it is. Raises an Error carrying the message the user sees; the
// first level made is returned in `firstMade` (empty when none), for a run given up on to take
// them away again.
void MakeInstallFolder(const std::wstring& folder, std::wstring& firstMade);

// The existing install folder protected in place (owner Administrators, full control for SYSTEM
// and Administrators, read and execute for Users, nothing from the folder above), unless it
// carries these already; of what is inside only our own files get the folder's entries. True
// when something was changed. Raises an Error carrying the message the user sees.
bool ProtectInstallFolder(const std::wstring& folder);

}  // namespace vel
