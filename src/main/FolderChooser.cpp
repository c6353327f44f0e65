// The folder chooser laid over the install page: fills one of its two folder fields from the
// folder list, whose current directory is the process's, and makes new folders in it.

#include "main/WizardWindow.h"

#include <exception>

#include "system/Folders.h"
#include "ui/Application.h"
#include "ui/Caption.h"
#include "ui/DirectoryListBox.h"
#include "ui/DriveComboBox.h"
#include "ui/PopupMenu.h"

namespace vel {

void WizardWindow::SetUpFolderChooser() {
    driveList->SetDirList(*folderList);
    folderListMenu = &folderList->SetPopupMenu(std::make_unique<ui::PopupMenu>("folderListMenu"));
    newFolderMenuItem = &folderListMenu->Add("newFolderMenuItem", ui::Caption(TextId::NewFolderMenuItem));
    newFolderMenuItem->onClick = [this] { OnNewFolderClick(); };
}

void WizardWindow::OnChooseInstallFolderClick() {
    folderTarget = FolderTarget::InstallFolder;
    folderChooser->Show();
}

void WizardWindow::OnChooseFrontDeskFolderClick() {
    folderTarget = FolderTarget::FrontDeskFolder;
    folderChooser->Show();
}

void WizardWindow::OnChooserCloseClick() { CloseFolderChooser(); }

void WizardWindow::OnChooserSelectClick() {
    if (folderTarget == FolderTarget::InstallFolder) installFolderEdit->SetText(folderList->Directory());
    if (folderTarget == FolderTarget::FrontDeskFolder) frontDeskFolderEdit->SetText(folderList->Directory());
    CloseFolderChooser();
}

// The keyboard, when it was in the chooser, goes on to the next control of the page.
void WizardWindow::CloseFolderChooser() {
    const bool hadKeyboard = folderChooser->HoldsFocus();
    folderChooser->Hide();
    if (hadKeyboard) folderChooser->FocusHereOrNext();
}

void WizardWindow::OnNewFolderClick() {
    const std::wstring title = ui::Caption(TextId::NewFolderTitle);
    const std::wstring name = ui::Application::Current().Boxes().InputBox(title, title, L"");
    try {
        // Taken as typed; at a drive root "X:\" + "/" reads as one separator.
        if (!name.empty()) CreateFolder(folderList->Directory() + L"/" + name);
        folderList->Update();
    } catch (const std::exception&) {
        // Whatever went wrong, the user gets the one message of this step.
        ui::Application::Current().Boxes().ShowMessage(ui::Caption(TextId::CannotCreateFolderBox));
    }
}

}  // namespace vel
