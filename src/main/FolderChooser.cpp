// The folder chooser laid over the install page: fills Edit3 or Edit4 from the folder
// list, whose current directory is the process's, and makes new folders in it.

#include "main/Form1.h"

#include <exception>

#include "system/Files.h"
#include "ui/Application.h"
#include "ui/DirectoryListBox.h"
#include "ui/DriveComboBox.h"
#include "ui/PopupMenu.h"

namespace vel {
namespace {

const std::wstring kNewFolderTitle = L"Название папки";
const std::wstring kCannotCreateFolder = L"Не удается создать папку";

}  // namespace

void TForm1::SetUpFolderChooser() {
    DirectoryListBox1 = &Get<ui::DirectoryListBox>("DirectoryListBox1");
    DriveComboBox1 = &Get<ui::DriveComboBox>("DriveComboBox1");
    DriveComboBox1->SetDirList(*DirectoryListBox1);
    PopupMenu1 = &DirectoryListBox1->SetPopupMenu(std::make_unique<ui::PopupMenu>("PopupMenu1"));
    N1 = &PopupMenu1->Add("N1", L"Добавить папку");
    N1->onClick = [this] { N1Click(); };
}

void TForm1::SpeedButton2Click() {
    FolderTarget = 1;
    Panel7->Show();
}

void TForm1::SpeedButton3Click() {
    FolderTarget = 2;
    Panel7->Show();
}

void TForm1::BitBtn13Click() { Panel7->Hide(); }

void TForm1::BitBtn14Click() {
    if (FolderTarget == 1) Edit3->SetText(DirectoryListBox1->Directory());
    if (FolderTarget == 2) Edit4->SetText(DirectoryListBox1->Directory());
    Panel7->Hide();
}

void TForm1::N1Click() {
    const std::wstring name = ui::Application::Current().Boxes().InputBox(kNewFolderTitle, kNewFolderTitle, L"");
    try {
        // Taken as typed; at a drive root "X:\" + "/" reads as one separator.
        if (!name.empty()) CreateFolder(DirectoryListBox1->Directory() + L"/" + name);
        DirectoryListBox1->Update();
    } catch (const std::exception&) {
        // Whatever went wrong, the user gets the one message of this step.
        ui::Application::Current().Boxes().ShowMessage(kCannotCreateFolder);
    }
}

}  // namespace vel
