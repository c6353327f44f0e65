// Vel Setup: connects a clinic workstation to the online doctor-appointment service.
// Without arguments it is the wizard (where a person can be at the screen); with switches it installs or uninstalls unattended
// (docs/deploying.md lists them) and ends with an exit code for the deployment tool.

#include <windows.h>

#include <shellapi.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "main/WizardWindow.h"
#include "system/Account.h"
#include "system/DllSearch.h"
#include "system/Error.h"
#include "system/SingleInstance.h"
#include "system/WideText.h"
#include "texts/Texts.h"
#include "ui/Application.h"
#include "ui/OtherCopy.h"
#include "unattended/ExitCode.h"
#include "unattended/UnattendedRun.h"

namespace {

// Whether the command line holds more than the program's name, which the system writes first:
// in quotes up to the next quote, else up to the first blank or tab.
bool HasArguments(std::wstring_view commandLine) {
    std::size_t end = 0;
    if (commandLine.starts_with(L'"')) {
        end = commandLine.find(L'"', 1);
        end = end == std::wstring_view::npos ? commandLine.size() : end + 1;
    } else {
        end = std::min(commandLine.find_first_of(L" \t"), commandLine.size());
    }
    return commandLine.find_first_not_of(L" \t", end) != std::wstring_view::npos;
}

// The program's arguments as the system splits its command line, without its own name. The
// system's splitter lives in a library that the wizard's start does not otherwise need.
std::vector<std::wstring> Arguments() {
    if (!HasArguments(GetCommandLineW())) return {};
    int count = 0;
    const std::unique_ptr<LPWSTR, decltype(&LocalFree)> list(CommandLineToArgvW(GetCommandLineW(), &count), &LocalFree);
    std::vector<std::wstring> arguments;
    for (int i = 1; list && i < count; ++i) arguments.emplace_back(list.get()[i]);
    return arguments;
}

int RunWizard() {
    vel::ui::Application application(vel::kApplicationIcon);
    application.SetTitle(vel::kApplicationTitle);
    // One copy at a time: the pages of a second one would install over the first one's run.
    std::optional<vel::SingleInstance> instance;
    try {
        if (auto acquired = vel::SingleInstance::TryAcquire()) instance.emplace(std::move(*acquired));
    } catch (const vel::Error& error) {
        application.Boxes().ShowError(vel::Widen(error.Message()));
        return 1;
    }
    if (!instance) {
        application.Boxes().ShowMessage(vel::Widen(vel::Text(vel::TextId::AnotherCopyBox)));
        vel::ui::BringOtherCopyToFront(vel::kWindowCaption);
        // The unattended runs' code for it, Windows Installer's "another installation is in progress".
        return static_cast<int>(vel::unattended::ExitCode::AnotherInstallation);
    }
    vel::WizardWindow form;
    form.ShowForm();
    if (!form.Closed()) application.Run();
    return 0;
}

int RunUnattended(const std::vector<std::wstring>& arguments) {
    // The boxes of a run with a person at the screen; the application object (and its hidden
    // window) is made only when one is shown.
    std::optional<vel::ui::Application> application;
    const auto boxes = [&application]() -> vel::ui::Dialogs& {
        if (!application) {
            application.emplace(vel::kApplicationIcon);
            application->SetTitle(vel::kApplicationTitle);
        }
        return application->Boxes();
    };
    const vel::unattended::Prompts prompts{
        [&](const std::wstring& text) { boxes().ShowMessage(text); },
        [&](const std::wstring& text) { return boxes().Confirm(text); },
    };
    return vel::unattended::RunFromCommandLine(arguments, prompts);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    // Before anything loads a library by name: a "version.dll" or "uxtheme.dll" left beside the
    // program in Downloads would otherwise run with its rights.
    vel::RestrictDllSearchToSystemFolder();
    const std::vector<std::wstring> arguments = Arguments();
    if (!arguments.empty()) return RunUnattended(arguments);
    // Pages nobody can see would wait for nobody: a script that forgot "/silent" gets its log,
    // its event and exit code 2 instead.
    return vel::PersonMayBeAtTheScreen() ? RunWizard() : vel::unattended::RefuseWizardWithNobodyAtTheScreen();
}
