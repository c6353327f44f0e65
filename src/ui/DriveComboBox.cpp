#include "ui/DriveComboBox.h"

#include <oleacc.h>

#include <cwctype>

#include "system/Folders.h"
#include "ui/Application.h"
#include "ui/DirectoryListBox.h"
#include "ui/Panel.h"
#include "system/PathText.h"

namespace vel::ui {

long DriveComboBox::AccessibleRole() const { return ROLE_SYSTEM_COMBOBOX; }
namespace {

constexpr int kDropDownHeight = 200;

wchar_t DriveOf(const std::wstring& path) {
    const PathForm form = FormOf(path);
    return form == PathForm::OnDrive || form == PathForm::DriveRelative ? wchar_t(std::towlower(path[0])) : 0;
}

}  // namespace

DriveComboBox::DriveComboBox(std::string name, Panel& parent, const Box& box, const Look& look)
    : WinControl(std::move(name), &parent, box, L"", look) {
    if (parent.Handle()) DriveComboBox::MakeWindow();
}

void DriveComboBox::MakeWindow() {
    CreateHandle(L"COMBOBOX", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 0, parent_->Handle());
    // The closed box is as high as the system makes it for the font; the window's height
    // given here is that of the dropped-down list.
    SetWindowPos(window_, nullptr, 0, 0, box_.width, box_.height + ScaleEdge(kDropDownHeight, dpi_),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // The drives are asked for when the list is first shown (ParentShown), not when it is made.
}

void DriveComboBox::ParentShown() {
    if (drives_.empty()) {
        FillDrives();
        ShowDrive(DriveOf(dirList_ ? dirList_->Directory() : CurrentFolder()));
    }
}

void DriveComboBox::Rescale(int dpi) {
    WinControl::Rescale(dpi);
    if (!window_) return;
    SetWindowPos(window_, nullptr, 0, 0, box_.width, box_.height + ScaleEdge(kDropDownHeight, dpi_),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void DriveComboBox::FillDrives() {
    const wchar_t shown = Drive();
    drives_ = DriveLetters();
    SendMessageW(window_, CB_RESETCONTENT, 0, 0);
    for (wchar_t letter : drives_) {
        const std::wstring text{letter, L':'};
        SendMessageW(window_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }
    ShowDrive(shown);
}

wchar_t DriveComboBox::Drive() const {
    const LRESULT index = SendMessageW(window_, CB_GETCURSEL, 0, 0);
    return index >= 0 && size_t(index) < drives_.size() ? drives_[size_t(index)] : 0;
}

void DriveComboBox::ShowDrive(wchar_t drive) {
    const size_t index = drives_.find(wchar_t(std::towlower(drive)));
    SendMessageW(window_, CB_SETCURSEL, index == std::wstring::npos ? WPARAM(-1) : WPARAM(index), 0);
}

void DriveComboBox::ChooseDrive(wchar_t drive) {
    ShowDrive(drive);
    if (dirList_) dirList_->SetDirectory(DriveFolder(wchar_t(std::towupper(drive))));
    if (onChange) onChange();
}

void DriveComboBox::SetDirList(DirectoryListBox& list) {
    dirList_ = &list;
    auto previous = std::move(list.onChange);
    list.onChange = [this, previous = std::move(previous)] {
        FollowDirectory();
        if (previous) previous();
    };
    FollowDirectory();
}

void DriveComboBox::FollowDirectory() {
    if (dirList_) ShowDrive(DriveOf(dirList_->Directory()));
}

void DriveComboBox::OnCommand(int code) {
    if (code == CBN_DROPDOWN) FillDrives();  // drives come and go (memory sticks, network drives)
    if (code == CBN_SELCHANGE) {
        const wchar_t drive = Drive();
        if (drive) Application::Current().Guard([this, drive] { ChooseDrive(drive); });
    }
}

}  // namespace vel::ui
