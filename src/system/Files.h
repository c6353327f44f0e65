#pragma once
// The file operations of the wizard.

#include <string>

namespace vel {

// Deletes a file; whether it worked is not the caller's concern.
void DeleteFileQuietly(const std::wstring& path);

}  // namespace vel
