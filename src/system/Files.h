#pragma once
// The file operations of the wizard.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vel {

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

namespace vel {

// Whether path names an existing file (not a folder).
bool FileExists(const std::wstring& path);

// The size of a file in bytes; 0 when it cannot be read.
unsigned long long FileSize(const std::wstring& path);

// The bytes the running account may still write on the volume of `folder`; nothing when the
// system cannot tell.
std::optional<unsigned long long> FreeSpaceIn(const std::wstring& folder);

// Whether nothing holds the file so that it could not be moved or replaced (a program that has
// it open without sharing it); true for a file that is not there.
bool FileFreeToReplace(const std::wstring& path);

// Deletes a file; true when it is gone afterwards (a file that was never there included).
bool DeleteFileIfPresent(const std::wstring& path);

// Names of everything directly inside a folder (files and folders, hidden ones too), without
// "." and "..", sorted; empty when it cannot be read.
std::vector<std::wstring> NamesIn(const std::wstring& folder);

// Removes a folder when it is empty; true when it is gone afterwards.
bool RemoveEmptyFolder(const std::wstring& path);

// Whether two paths name the same file as the system compares names (case does not matter).
bool SamePath(const std::wstring& a, const std::wstring& b);

// Moves a file out of its folder into the temporary folder, where it is deleted at the next
// restart; a running program's own file can be moved, not deleted. When it cannot be moved (the
// temporary folder on another drive), it is deleted where it is at the next restart. The path
// where it waits for the restart, or empty when neither can be arranged.
std::wstring MoveOutUntilRestart(const std::wstring& path);

// A path made full against the current folder (and its drive), as the system would take it.
std::wstring FullPath(const std::wstring& path);

// The folder a path lies in, ending in a backslash ("C:\\a\\" for "C:\\a\\b" and "C:\\a\\b\\"), empty
// when there is none.
std::wstring ParentFolder(std::wstring path);

// Whether a path depends on the current folder or drive: not "X:\..." nor "\\server\...".
bool IsRelativePath(const std::wstring& path);

// The full path of the running program in its plain form (PlainPath): "\\server\share\velsetup.exe"
// for a program started from a share, however the system hands it over.
std::wstring ProgramPath();

// The user's temporary folder, ending in a backslash.
std::wstring TemporaryFolder();

// The temporary folder that the system keeps for its own account, which only administrators
// and the system can write ("C:\Windows\SystemTemp\"), ending in a backslash; empty where the
// system has none (before Windows 11 and its updates of Windows 10) or the program does not run
// as the system account.
std::wstring SystemAccountTemporaryFolder();

// The Windows folder ("C:\Windows\"), ending in a backslash; empty when the system does not say.
std::wstring WindowsFolder();

// The system folder ("C:\windows\system32"), without a final backslash; empty when the system
// does not say.
std::wstring SystemFolder();

// A line (UTF-8) on the standard error, where the program has one (started with it redirected).
void WriteStandardError(std::string_view line);

// Text as it is on the standard output, where the program has one (started with it redirected).
void WriteStandardOutput(std::string_view text);

// What a program that started this one wrote into its standard input, up to its end (at most
// 1 MiB): empty when there is no standard input, or when it is a console, where nobody would
// ever end it. Raises an Error when more comes, or the pipe fails.
std::string ReadStandardInput();

// A small text file (at most 1 MiB) as UTF-8: read as UTF-16 (either byte order) after its byte-order mark, as
// UTF-8 when it is valid UTF-8, else in the system's ANSI code page. Raises an Error with the
// system's text when it cannot be read, or when it is larger.
std::string ReadTextFile(const std::wstring& path);

// Copies a file over another in one step once the copy is whole (through a new temporary file
// of a unique name beside the target); raises an Error with the system's text.
void CopyFileReplacing(const std::wstring& from, const std::wstring& to);

}  // namespace vel
