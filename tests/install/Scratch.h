#pragma once
// What the installation tests share: a fresh folder of their own under the temporary folder,
// the user's registry sandbox (support/RegistrySandbox.h) and the shell folders' keys
// (support/Places.h), whole-file reads and the folder's listing.

#include <windows.h>

#include <string>
#include <vector>

#include "support/Places.h"
#include "support/RegistrySandbox.h"

namespace vel::test {

// A new folder under the temporary folder, removed with everything in it at the end.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    // The folder's path, ending in a backslash.
    const std::wstring& Path() const { return path_; }

    // Creates the folder name inside this one (and its parents) and returns its path, ending
    // in a backslash.
    std::wstring Make(const std::wstring& name) const;

private:
    std::wstring path_;
};

// The whole file as bytes; "<missing>" when it cannot be opened.
std::string ReadFileBytes(const std::wstring& path);
void WriteFileBytes(const std::wstring& path, const std::string& bytes);

// The names in a folder (files and folders, without "." and ".."), sorted.
std::vector<std::wstring> FolderListing(const std::wstring& folder);

// The path of a program built beside the tests, given as its build path on the host.
std::wstring HostProgram(const char* hostPath);

}  // namespace vel::test
