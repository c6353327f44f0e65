#pragma once
// Where the program's process looks for a library loaded later by its bare name.

namespace vel {

// Restricts every later search for a library by name to the system folder: the program's own
// folder (Downloads, a share) and the current directory are never searched. Call it first
// thing at start, before anything loads a library. Where the system lacks the call that
// sets the default search (before Windows 8 without its update), at least the current
// directory is taken out of the search.
void RestrictDllSearchToSystemFolder();

}  // namespace vel
