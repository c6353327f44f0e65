#pragma once
// The drive list: a drop-down of the system's drives, linked to a folder list. Choosing a
// drive moves the folder list to that drive's folder (the last one entered there, else its
// root); the drive shown follows the folder list's directory.

#include <functional>
#include <string>

#include "ui/Control.h"

namespace vel::ui {

class DirectoryListBox;

class DriveComboBox : public WinControl {
public:
    long AccessibleRole() const override;
    DriveComboBox(std::string name, Panel& parent, const Box& box, const Look& look = {});

    // The drive shown, a lower-case letter; 0 when none.
    wchar_t Drive() const;
    // What choosing a drive in the drop-down does: shows it, then moves the linked folder
    // list there. When the move fails (drive not ready) the drive stays shown and the error
    // is raised.
    void ChooseDrive(wchar_t drive);

    void SetDirList(DirectoryListBox& list);
    std::function<void()> onChange;

    void OnCommand(int code) override;
    void ParentShown() override;
    void Rescale(int dpi) override;

protected:
    void MakeWindow() override;

private:
    void FillDrives();
    void ShowDrive(wchar_t drive);
    void FollowDirectory();

    std::wstring drives_;  // one letter an item
    DirectoryListBox* dirList_ = nullptr;
};

}  // namespace vel::ui
