#pragma once
// The folder list: the drive root, each folder on the way down to the current directory,
// the current directory itself, then its sub-folders sorted by name without regard to case
// (hidden and system folders left out). Its current directory is the process's current
// directory: entering a folder here moves the process, and the list shows wherever the
// process has moved when it is shown again or rebuilt. A double click or Enter on an item
// enters that item's folder.

#include <functional>
#include <string>
#include <vector>

#include "ui/Control.h"

namespace vel::ui {

class DirectoryListBox : public WinControl {
public:
    long AccessibleRole() const override;
    enum class ItemKind { Drive, OpenFolder, Folder };
    struct Item {
        std::wstring text;  // as shown: "C:\" for the root, the folder's name below it
        std::wstring path;  // the folder that the item enters
        int level;          // indentation steps
        ItemKind kind;
    };

    DirectoryListBox(std::string name, Panel& parent, const Box& box, const Look& look = {});

    // The current directory as the system reports it ("C:\" at a root, no trailing
    // backslash elsewhere).
    std::wstring Directory() const;
    // Enters path; raises an Error and stays where it was when path cannot be entered.
    void SetDirectory(const std::wstring& path);
    // Rebuilds the items from the disk for the process's current directory.
    void Update();

    const std::vector<Item>& Items() const { return items_; }
    int ItemIndex() const;
    void SetItemIndex(int index);
    // What a double click or Enter on an item does.
    void OpenItem(int index);

    // After the current directory changed through the list.
    std::function<void()> onChange;

    void ParentShown() override;
    void OnCommand(int code) override;
    void DrawItem(const DRAWITEMSTRUCT& item) override;
    void Rescale(int dpi) override;

protected:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void MakeWindow() override;

private:
    void FollowProcess();
    void OpenSelected();

    std::vector<Item> items_;
    std::wstring shown_;  // the directory that items_ were read for
};

}  // namespace vel::ui
