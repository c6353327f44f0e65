#include "ui/PageScenes.h"
#include "support/Places.h"

#include <windows.h>

#include "ui/Button.h"

namespace vel::test {
namespace {

void Press(WizardWindow& form, const char* name) { form.Get<ui::Control>(name).Click(); }

void GoToInstallPage(WizardWindow& form) {
    Press(form, "startButton");
    Press(form, "checkNextButton");
    form.connectionNextButton->SetEnabled(true);  // as after a successful login check
    Press(form, "connectionNextButton");
}

const Scene kScenes[] = {
    {"1-welcome", [](WizardWindow&, RegistrySandbox&) {}},
    {"2-check-found",
     [](WizardWindow& form, RegistrySandbox& registry) {
         registry.SetString(kLegacyServiceKey, L"DisplayName", L"KorService", 0);
         registry.SetString(kServiceKey, L"DisplayName", L"VelService", 0);
         Press(form, "startButton");
     }},
    {"2-check-clear", [](WizardWindow& form, RegistrySandbox&) { Press(form, "startButton"); }},
    {"3-connection",
     [](WizardWindow& form, RegistrySandbox&) {
         Press(form, "startButton");
         Press(form, "checkNextButton");
         form.clientCodeEdit->SetText(L"10452");
         form.passwordEdit->SetText(L"пароль");
         form.proxyAddressEdit->SetText(L"192.168.0.1");
         form.proxyPortEdit->SetText(L"3128");
     }},
    {"4-install", [](WizardWindow& form, RegistrySandbox&) { GoToInstallPage(form); }},
    {"4-install-progress",
     [](WizardWindow& form, RegistrySandbox& registry) {
         registry.SetString(kSettingsKey, L"path", L"C:\\Регистратура");
         GoToInstallPage(form);
         form.progressPanel->Show();
         form.progressStatusLabel->SetText(L"Загрузка vel_client.exe");
         form.progressBar->SetPosition(40);
     }},
    {"4-install-chooser",
     [](WizardWindow& form, RegistrySandbox&) {
         SetCurrentDirectoryW(SampleFolder().c_str());
         GoToInstallPage(form);
         Press(form, "chooseInstallFolderButton");
     }},
    {"6-finish",
     [](WizardWindow& form, RegistrySandbox&) {
         form.welcomePage->Hide();
         form.finishPage->Show();
     }},
};

}  // namespace

std::span<const Scene> Scenes() { return kScenes; }

std::wstring SampleFolder() {
    std::wstring folder = test::TempFolder() + L"velsetup-sample";
    CreateDirectoryW(folder.c_str(), nullptr);
    folder += L"\\Программы";
    CreateDirectoryW(folder.c_str(), nullptr);
    for (const wchar_t* name : {L"Архив", L"base", L"Вел сервер", L"Drivers", L"ёлка", L"Scripts"}) {
        CreateDirectoryW((folder + L"\\" + name).c_str(), nullptr);
    }
    const std::wstring hidden = folder + L"\\.cache";
    CreateDirectoryW(hidden.c_str(), nullptr);
    SetFileAttributesW(hidden.c_str(), FILE_ATTRIBUTE_HIDDEN);
    return folder;
}

}  // namespace vel::test
