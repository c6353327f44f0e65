#pragma once
// The states of the wizard window worth looking at: every page, the system check page in
// both outcomes, the progress panel and the folder chooser. Shared by the render test and
// the screenshot program.

#include <functional>
#include <span>
#include <string>

#include "main/WizardWindow.h"
#include "support/RegistrySandbox.h"

namespace vel::test {

struct Scene {
    const char* name;  // file name without extension
    std::function<void(WizardWindow&, RegistrySandbox&)> prepare;
};

std::span<const Scene> Scenes();

// A folder with a few sub-folders (Latin, Cyrillic, mixed case) for the chooser to show;
// made under the temporary folder when missing.
std::wstring SampleFolder();

}  // namespace vel::test
