#pragma once
// The folders of an installation test: a fresh folder of the test's own in the temporary
// folder, with a front-desk folder and a desktop inside it, the user's desktop values pointed
// there in this process's own HKEY_CURRENT_USER (tests side by side each keep their desktop,
// whatever the shell writes back when a run asks it for the known folders); all of it removed
// and put back at the end.

#include <windows.h>

#include <string>

#include "support/DesktopValue.h"
#include "support/Folders.h"
#include "support/Places.h"
#include "support/RegistrySandbox.h"

namespace vel::test {

struct InstallPlaces {
    explicit InstallPlaces(const std::wstring& name)
        : root(TempFolder() + name + L"-" + std::to_wstring(GetCurrentProcessId())),
          frontDesk(root + L"\\регистратура"),
          desktop(root + L"\\desktop") {
        RemoveTree(root);
        for (const std::wstring* folder : {&root, &frontDesk, &desktop}) CreateDirectoryW(folder->c_str(), nullptr);
        desktopValue.Set(desktop);
    }
    ~InstallPlaces() { RemoveTree(root); }
    InstallPlaces(const InstallPlaces&) = delete;
    InstallPlaces& operator=(const InstallPlaces&) = delete;

    const std::wstring root, frontDesk, desktop;
    RegistrySandbox user{HKEY_CURRENT_USER};
    DesktopValue desktopValue;
};

}  // namespace vel::test
