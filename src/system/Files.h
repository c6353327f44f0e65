#pragma once
// The file operations of the wizard.

#include <string>
#include <vector>

namespace vel {

// Deletes a file; whether it worked is not the caller's concern.
void DeleteFileQuietly(const std::wstring& path);

// Creates one folder whose parent exists; raises an Error with the system's text when the
// folder cannot be made (it exists, the name is refused, no rights, the path is too long).
void CreateFolder(const std::wstring& path);

// The process's current directory as the system reports it: "X:\" at the root of a drive,
// no trailing backslash anywhere else.
std::wstring CurrentFolder();

// Makes path the process's current directory and the remembered folder of its drive;
// raises an Error when the folder cannot be entered (gone, drive not ready). A full path is
// taken as written, folders whose names end in a dot or a space included.
void ChangeCurrentFolder(const std::wstring& path);

// The folder that "X:" stands for: the last folder entered on that drive, else its root.
std::wstring DriveFolder(wchar_t drive);

// Letters of the system's drives, in alphabetical order, lower case.
std::wstring DriveLetters();

// Names of the folders directly inside path (taken as ChangeCurrentFolder takes it), neither
// hidden nor system folders, without "." and "..", in the order the file system gives them.
// Empty when path cannot be read.
std::vector<std::wstring> SubFolders(const std::wstring& path);

}  // namespace vel

namespace vel {

// Whether path names an existing folder (its attributes can be read and carry the folder flag).
bool FolderExists(const std::wstring& path);

}  // namespace vel
