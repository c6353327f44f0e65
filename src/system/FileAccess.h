#pragma once
// Files: whether they are there, their size, reading, copying, deleting and moving them away.

#include <string>

namespace vel {

// Whether path names an existing file (not a folder).
bool FileExists(const std::wstring& path);

// The size of a file in bytes; 0 when it cannot be read.
unsigned long long FileSize(const std::wstring& path);

// Whether nothing holds the file so that it could not be moved or replaced (a program that has
// it open without sharing it); true for a file that is not there.
bool FileFreeToReplace(const std::wstring& path);

// Deletes a file; true when it is gone afterwards (a file that was never there included).
bool DeleteFileIfPresent(const std::wstring& path);

// Moves a file out of its folder into the temporary folder, where it is deleted at the next
// restart; a running program's own file can be moved, not deleted. When it cannot be moved (the
// temporary folder on another drive), it is deleted where it is at the next restart. The path
// where it waits for the restart, or empty when neither can be arranged.
std::wstring MoveOutUntilRestart(const std::wstring& path);

// A small text file (at most 1 MiB) as UTF-8: read as UTF-16 (either byte order) after its byte-order mark, as
// UTF-8 when it is valid UTF-8, else in the system's ANSI code page. Raises an Error with the
// system's text when it cannot be read, or when it is larger.
std::string ReadTextFile(const std::wstring& path);

// The same, read from its start through a file opened for reading (`path` names it in errors):
// what was checked through that handle is what is read.
std::string ReadTextFileThrough(void* fileHandle, const std::wstring& path);

// Copies a file over another in one step once the copy is whole (through a new temporary file
// of a unique name beside the target); raises an Error with the system's text.
void CopyFileReplacing(const std::wstring& from, const std::wstring& to);

// Raises an Error with the system's text of the calling thread's last error and the path it
// concerns, for the file and folder calls of this layer.
[[noreturn]] void RaiseLastError(const std::wstring& path);

}  // namespace vel
