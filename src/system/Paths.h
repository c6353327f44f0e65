#pragma once
// Paths as the system takes them: comparing them, making them full, the program's own; and the
// path rule of the folders the program installs into: one way to make a folder's path full
// before anything looks at it, and the system's own folders, asked of the system, that such a
// folder must never be.

#include <optional>
#include <string>
#include <vector>

namespace vel {

// A folder's path as every check and the run take it: made full against the current folder
// and its drive ("." and ".." resolved, "/" read as "\", the dots and spaces the system cuts off
// the end cut off), with a single final backslash. Unchanged apart from that final backslash
// when the system cannot make it full.
std::wstring FullFolderPath(const std::wstring& folder);

// The same path for comparing with others: the names of its existing levels as the file system
// keeps them (short names such as "PROGRA~1" made long). Case still does not matter.
std::wstring ComparableFolderPath(const std::wstring& folder);

// Whether two paths name the same file as the system compares names (case does not matter).
bool SamePath(const std::wstring& a, const std::wstring& b);

// A path made full against the current folder (and its drive), as the system would take it.
std::wstring FullPath(const std::wstring& path);

// The full path of the running program in its plain form (PlainPath): "\\server\share\velsetup.exe"
// for a program started from a share, however the system hands it over.
std::wstring ProgramPath();

// Whether a full path lies on a drive of this computer ("X:\..."): not a share, not a device.
bool OnDrive(const std::wstring& path);

// Whether a full path on a drive lies on one the system reports as a fixed local disk: not a
// mapped network drive, a removable disk, a CD or a RAM disk. A drive letter that stands for
// nothing is not refused here (the folder is then not found).
bool OnFixedDrive(const std::wstring& path);

// Whether a name in the path ends in a dot or a space (the system would make another folder of
// it than the one named), or holds a character no name may hold (< > : " | ? * or a control
// character; the drive's colon aside).
bool HasUnusableName(const std::wstring& path);

// Whether `path` is `folder` or lies below it; both full folder paths with their final
// backslash, compared as the system compares names.
bool SameOrBelow(const std::wstring& path, const std::wstring& folder);

// One of the system's folders that a program's own folder must never be.
struct SystemPlace {
    std::wstring folder;  // comparable, with its final backslash
    bool withBelow;       // everything below it too (the Windows folder)
};

// The Windows folder with everything below it; each drive's root; Program Files (every kind),
// ProgramData, the Users folder, every profile the system lists, and every known folder of the
// system and of the account the program runs as (Desktop, Documents, Downloads, ...).
std::vector<SystemPlace> SystemPlaces();

// The system place a comparable folder is or lies below, as found in `places`; nullptr when none.
const SystemPlace* SystemPlaceOf(const std::wstring& folder, const std::vector<SystemPlace>& places);

// What a file or folder is, whichever path reaches it (a drive letter that stands for another
// place, a short name, another spelling): its volume's serial number and its number there.
struct FileIdentity {
    unsigned long volume = 0;
    unsigned long long index = 0;
    bool operator==(const FileIdentity&) const = default;
};

// The identity of an open file or folder (a HANDLE); nothing when the system cannot say.
std::optional<FileIdentity> IdentityOf(void* handle);

// The identity of the folder a path reaches, as the system reaches it; nothing when it is not there.
std::optional<FileIdentity> FolderIdentity(const std::wstring& folder);

// The system place that the folders of a path reach, judged on what they are rather than on how
// they are spelt: `levels` are the identities of the path's existing levels from its drive's
// root down, the last of them the folder itself when `folderExists`. A place with everything
// below it is reached by any level; another by the folder itself. nullptr when none.
const SystemPlace* SystemPlaceReached(const std::vector<FileIdentity>& levels, bool folderExists,
                                      const std::vector<SystemPlace>& places);

}  // namespace vel
