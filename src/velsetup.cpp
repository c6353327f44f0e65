// Vel Setup: connects a clinic workstation to the online doctor-appointment service.
// Without arguments it is the wizard; with switches it installs or uninstalls unattended
// (README lists them) and ends with an exit code for the deployment tool.

#include <windows.h>

#include <objbase.h>
#include <shellapi.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "main/WizardWindow.h"
#include "system/DllSearch.h"
#include "system/Error.h"
#include "system/SingleInstance.h"
#include "system/WideText.h"
#include "ui/Application.h"
#include "ui/OtherCopy.h"
#include "unattended/UnattendedRun.h"

namespace {

// The component object library, for the user-interface thread (the desktop shortcut needs it).
struct ComApartment {
    ComApartment() { CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }
    ~ComApartment() { CoUninitialize(); }
};

// The program's arguments as the system splits its command line, without its own name.
std::vector<std::wstring> Arguments() {
    int count = 0;
    const std::unique_ptr<LPWSTR, decltype(&LocalFree)> list(CommandLineToArgvW(GetCommandLineW(), &count), &LocalFree);
    std::vector<std::wstring> arguments;
    for (int i = 1; list && i < count; ++i) arguments.emplace_back(list.get()[i]);
    return arguments;
}

// The exit code of a copy started while another one runs: Windows Installer's "another
// installation is in progress", as for the unattended runs.
constexpr int kAnotherCopyRuns = 1618;

int RunWizard() {
    vel::ui::Application application(vel::kApplicationIcon);
    application.SetTitle(vel::kApplicationTitle);
    // One copy at a time: the pages of a second one would install over the first one's run.
    bool failed = false;
    const std::optional<vel::SingleInstance> instance = [&]() -> std::optional<vel::SingleInstance> {
        try {
            return vel::SingleInstance::TryAcquire();
        } catch (const vel::Error& error) {
            application.Boxes().ShowError(vel::Widen(error.Message()));
            failed = true;
            return std::nullopt;
        }
    }();
    if (failed) return 1;
    if (!instance) {
        application.Boxes().ShowMessage(
            L"Программа установки Vel Setup уже запущена на этом компьютере (мастер подключения, установка или "
            L"удаление).\r\n\r\nДождитесь, когда она завершится.");
        vel::ui::BringOtherCopyToFront(vel::kWindowCaption);
        return kAnotherCopyRuns;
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
    ComApartment com;
    const std::vector<std::wstring> arguments = Arguments();
    return arguments.empty() ? RunWizard() : RunUnattended(arguments);
}
