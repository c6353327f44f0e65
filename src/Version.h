#pragma once
// The program's version: in its version resource (assets/velsetup.rc) and in the entry of the
// installed programs. The resource compiler reads this file too, hence plain definitions.

#define VEL_VERSION_NUMBERS 1, 1, 0, 0
#define VEL_VERSION_TEXT "1.1.0.0"

// The publisher, as the installed-programs entry and the Windows Installer package name it.
#define VEL_PUBLISHER_TEXT "ZEMTA"
