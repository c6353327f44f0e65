#include "ui/PageScenes.h"
#include "support/Places.h"

#include <windows.h>

#include "ui/Button.h"

namespace vel::test {
namespace {


void Press(TForm1& form, const char* name) { form.Get<ui::Control>(name).Click(); }

void GoToInstallPage(TForm1& form) {
    Press(form, "BitBtn1");
    Press(form, "BitBtn2");
    form.BitBtn6->SetEnabled(true);  // as after a successful login check
    Press(form, "BitBtn6");
}

const Scene kScenes[] = {
    {"1-welcome", [](TForm1&, RegistrySandbox&) {}},
    {"2-check-found",
     [](TForm1& form, RegistrySandbox& registry) {
         registry.SetString(kLegacyServiceKey, L"DisplayName", L"KorService", 0);
         registry.SetString(kServiceKey, L"DisplayName", L"VelService", 0);
         Press(form, "BitBtn1");
     }},
    {"2-check-clear", [](TForm1& form, RegistrySandbox&) { Press(form, "BitBtn1"); }},
    {"3-connection",
     [](TForm1& form, RegistrySandbox&) {
         Press(form, "BitBtn1");
         Press(form, "BitBtn2");
         form.Edit1->SetText(L"10452");
         form.Edit2->SetText(L"пароль");
         form.Edit12->SetText(L"192.168.0.1");
         form.Edit15->SetText(L"3128");
     }},
    {"4-install", [](TForm1& form, RegistrySandbox&) { GoToInstallPage(form); }},
    {"4-install-progress",
     [](TForm1& form, RegistrySandbox& registry) {
         registry.SetString(kSettingsKey, L"path", L"C:\\Регистратура");
         GoToInstallPage(form);
         form.Panel5->Show();
         form.Label20->SetText(L"Загрузка vel_client.exe");
         form.ProgressBar1->SetPosition(40);
     }},
    {"4-install-chooser",
     [](TForm1& form, RegistrySandbox&) {
         SetCurrentDirectoryW(SampleFolder().c_str());
         GoToInstallPage(form);
         Press(form, "SpeedButton2");
     }},
    {"6-finish",
     [](TForm1& form, RegistrySandbox&) {
         form.Panel1->Hide();
         form.Panel6->Show();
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
