#pragma once
// Where the program's process looks for a library loaded later by its bare name, and the
// loading of one of the system's own libraries by its full path.

#include <windows.h>

#include <string>

namespace vel {

// Restricts every later search for a library by name to the system folder: the program's own
// folder (Downloads, a share) and the current directory are never searched. Call it first
// thing at start, before anything loads a library. Where the system lacks the call that
// sets the default search (before Windows 8 without its update), at least the current
// directory is taken out of the search.
void RestrictDllSearchToSystemFolder();

// One of the system's own libraries ("oleacc.dll"), loaded by its full path in the system
// folder, never found by a search; null when it cannot be loaded.
HMODULE LoadSystemLibrary(const std::wstring& name);

}  // namespace vel
