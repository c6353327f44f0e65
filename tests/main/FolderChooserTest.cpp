// The folder chooser over the install page: its open/close/choose states with the field
// that it fills, the folder list's items and its link to the process's current directory,
// the drive list, and new folders made from the context menu.

#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "support/WizardFixture.h"
#include "support/Folders.h"
#include "support/Places.h"
#include "system/WideText.h"
#include "ui/Caption.h"
#include "ui/DirectoryListBox.h"
#include "ui/DriveComboBox.h"
#include "ui/PopupMenu.h"

namespace vel {
namespace {

const std::wstring kCannotCreate = ui::Caption(TextId::CannotCreateFolderBox);

std::wstring ProcessDirectory() {
    wchar_t buffer[MAX_PATH * 2] = {};
    GetCurrentDirectoryW(MAX_PATH * 2, buffer);
    return buffer;
}

bool FolderExists(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Takes names that end in a dot or a space as well: through the \\?\ form of the path.
using test::RemoveTree;

// A wizard started in a folder of its own with sub-folders of every sort, on the install page.
class FolderChooserTest : public test::WizardFixture {
protected:
    FolderChooserTest() : previous_(ProcessDirectory()) {
        top_ = test::TempFolder() + L"velsetup-chooser-" + std::to_wstring(GetCurrentProcessId());
        RemoveTree(top_);
        CreateDirectoryW(top_.c_str(), nullptr);
        folder = top_ + L"\\Программы";
        CreateDirectoryW(folder.c_str(), nullptr);
        for (const wchar_t* name :
             {L"Вел сервер", L"base", L"Drivers", L"ёлка", L"Архив", L"Scripts", L"Hidden", L"Sys"}) {
            CreateDirectoryW((folder + L"\\" + name).c_str(), nullptr);
        }
        SetFileAttributesW((folder + L"\\Hidden").c_str(), FILE_ATTRIBUTE_HIDDEN);
        SetFileAttributesW((folder + L"\\Sys").c_str(), FILE_ATTRIBUTE_SYSTEM);
        CloseHandle(
            CreateFileW((folder + L"\\readme.txt").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
        SetCurrentDirectoryW(folder.c_str());
    }
    ~FolderChooserTest() override {
        form.reset();
        SetCurrentDirectoryW(previous_.c_str());
        RemoveTree(top_);
    }

    WizardWindow& StartOnInstallPage() {
        WizardWindow& wizard = Start();
        Click("startButton");
        Click("checkNextButton");
        wizard.connectionNextButton->SetEnabled(true);  // as after a successful login check
        Click("connectionNextButton");
        return wizard;
    }

    ui::DirectoryListBox& List() { return *form->folderList; }

    std::vector<std::wstring> ItemTexts() {
        std::vector<std::wstring> texts;
        for (const auto& item : List().Items()) texts.push_back(item.text);
        return texts;
    }
    int IndexOf(const std::wstring& text) {
        const auto texts = ItemTexts();
        for (size_t i = 0; i < texts.size(); ++i) {
            if (texts[i] == text) return int(i);
        }
        ADD_FAILURE() << "no item " << Narrow(text);
        return -1;
    }
    // The user's ways of entering an item's folder.
    void DoubleClick(const std::wstring& text) {
        const int index = IndexOf(text);
        List().SetItemIndex(index);
        SendMessageW(List().Handle(), LB_SETTOPINDEX, WPARAM(index), 0);
        RECT item{};
        SendMessageW(List().Handle(), LB_GETITEMRECT, WPARAM(index), LPARAM(&item));
        const LPARAM at = MAKELPARAM(item.left + 30, item.top + 4);
        SendMessageW(List().Handle(), WM_LBUTTONDOWN, MK_LBUTTON, at);
        SendMessageW(List().Handle(), WM_LBUTTONUP, 0, at);
        SendMessageW(List().Handle(), WM_LBUTTONDBLCLK, MK_LBUTTON, at);
        SendMessageW(List().Handle(), WM_LBUTTONUP, 0, at);
    }
    void PressEnterOn(const std::wstring& text) {
        List().SetItemIndex(IndexOf(text));
        SetFocus(List().Handle());
        // Through the dialog manager, as the event loop hands it keys: Enter must reach the list.
        MSG key{List().Handle(), WM_KEYDOWN, VK_RETURN, 0, 0, {}};
        if (!IsDialogMessageW(form->Handle(), &key)) DispatchMessageW(&key);
    }
    void ChooseDrive(wchar_t letter) {
        HWND combo = form->driveList->Handle();
        const std::wstring text{letter, L':'};
        SendMessageW(combo, CB_SELECTSTRING, WPARAM(-1), LPARAM(text.c_str()));
        SendMessageW(form->folderChooser->Handle(), WM_COMMAND, MAKEWPARAM(0, CBN_SELCHANGE), LPARAM(combo));
    }

    std::wstring folder;  // the directory at start: ...\Программы

private:
    std::wstring previous_;
    std::wstring top_;
};

TEST_F(FolderChooserTest, OpenCloseChooseAndTheTargetField) {
    struct Step {
        const char* note;
        std::function<void()> act;
        bool shown;
        FolderTarget target;
        std::wstring installFolder;
        std::wstring frontDeskFolder;
    };
    constexpr FolderTarget kNone = FolderTarget::None;
    constexpr FolderTarget kInstall = FolderTarget::InstallFolder;
    constexpr FolderTarget kFrontDesk = FolderTarget::FrontDeskFolder;
    WizardWindow& wizard = StartOnInstallPage();
    const std::wstring server = folder + L"\\Вел сервер";
    const Step steps[] = {
        {"entering the page fills the fields, target none", [] {}, false, kNone, L"c:\\velserver\\", L""},
        {"picture button of installFolderEdit opens", [&] { Click("chooseInstallFolderButton"); }, true, kInstall,
         L"c:\\velserver\\", L""},
        {"X closes and leaves the fields", [&] { Click("chooserCloseButton"); }, false, kInstall, L"c:\\velserver\\",
         L""},
        {"open for installFolderEdit again", [&] { Click("chooseInstallFolderButton"); }, true, kInstall,
         L"c:\\velserver\\", L""},
        {"the other picture button switches the target", [&] { Click("chooseFrontDeskFolderButton"); }, true,
         kFrontDesk, L"c:\\velserver\\", L""},
        {"Выбрать fills frontDeskFolderEdit with the list's directory", [&] { Click("chooserSelectButton"); }, false,
         kFrontDesk, L"c:\\velserver\\", folder},
        {"open for installFolderEdit", [&] { Click("chooseInstallFolderButton"); }, true, kInstall, L"c:\\velserver\\",
         folder},
        {"enter a Cyrillic folder", [&] { PressEnterOn(L"Вел сервер"); }, true, kInstall, L"c:\\velserver\\", folder},
        {"Выбрать fills installFolderEdit", [&] { Click("chooserSelectButton"); }, false, kInstall, server, folder},
        {"open for frontDeskFolderEdit: the list stays where it was left",
         [&] { Click("chooseFrontDeskFolderButton"); }, true, kFrontDesk, server, folder},
        {"a page move leaves the chooser open", [&] { Click("installBackButton"); }, true, kFrontDesk, server, folder},
        {"entering the install page again: target none, fields reloaded", [&] { Click("connectionNextButton"); }, true,
         kNone, L"c:\\velserver\\", L""},
        {"Выбрать with target none only closes", [&] { Click("chooserSelectButton"); }, false, kNone,
         L"c:\\velserver\\", L""},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.note);
        step.act();
        EXPECT_EQ(wizard.folderChooser->Visible(), step.shown);
        EXPECT_EQ(wizard.folderTarget, step.target);
        EXPECT_EQ(Narrow(wizard.installFolderEdit->Text()), Narrow(step.installFolder));
        EXPECT_EQ(Narrow(wizard.frontDeskFolderEdit->Text()), Narrow(step.frontDeskFolder));
    }
    EXPECT_EQ(List().Directory(), server);
    EXPECT_TRUE(boxes->shown.empty());
}

TEST_F(FolderChooserTest, ChosenTextIsTheDirectoryAsTheSystemGivesIt) {
    struct Case {
        std::wstring enter;
        std::wstring chosen;
    };
    WizardWindow& wizard = StartOnInstallPage();
    const Case cases[] = {
        {L"C:\\", L"C:\\"},  // a drive root keeps its backslash
        {folder, folder},
        {folder + L"\\", folder},  // no trailing backslash anywhere else
        {folder + L"\\ёлка", folder + L"\\ёлка"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.enter));
        Click("chooseInstallFolderButton");
        List().SetDirectory(c.enter);
        Click("chooserSelectButton");
        EXPECT_EQ(Narrow(wizard.installFolderEdit->Text()), Narrow(c.chosen));
    }
}

// The lists read the disk when the chooser is first opened, not when the window is made.
TEST_F(FolderChooserTest, TheListsAreFilledOnFirstOpening) {
    WizardWindow& wizard = StartOnInstallPage();
    EXPECT_TRUE(List().Items().empty());
    EXPECT_EQ(wizard.driveList->Drive(), 0);
    EXPECT_EQ(List().Directory(), folder);
    Click("chooseFrontDeskFolderButton");
    EXPECT_FALSE(List().Items().empty());
    EXPECT_EQ(List().Items()[0].path, L"C:\\");
    EXPECT_EQ(wizard.driveList->Drive(), L'c');
}

TEST_F(FolderChooserTest, ItemsShowThePathDownAndTheVisibleSubFoldersSorted) {
    StartOnInstallPage();
    Click("chooseInstallFolderButton");
    std::vector<std::wstring> expected{L"C:\\"};
    size_t start = 3;
    while (start < folder.size()) {
        const size_t end = std::min(folder.find(L'\\', start), folder.size());
        expected.push_back(folder.substr(start, end - start));
        start = end + 1;
    }
    const int current = int(expected.size()) - 1;
    for (const wchar_t* name : {L"base", L"Drivers", L"Scripts", L"Архив", L"Вел сервер", L"ёлка"})
        expected.push_back(name);
    EXPECT_EQ(ItemTexts(), expected) << "no hidden, system, file, \".\" or \"..\" items; sorted without case";
    EXPECT_EQ(List().ItemIndex(), current) << "the current directory is the selected item";
    EXPECT_EQ(List().Items()[size_t(current)].path, folder);
    EXPECT_EQ(List().Items()[0].path, L"C:\\");
    EXPECT_EQ(List().Items().back().path, folder + L"\\ёлка");

    PressEnterOn(L"C:\\");
    EXPECT_EQ(List().Directory(), L"C:\\");
    EXPECT_EQ(List().Items()[0].text, L"C:\\");
    EXPECT_EQ(List().ItemIndex(), 0);
}

TEST_F(FolderChooserTest, ListAndProcessShareTheCurrentDirectory) {
    WizardWindow& wizard = StartOnInstallPage();
    EXPECT_EQ(List().Directory(), folder) << "starts where the process was when the window was made";
    Click("chooseInstallFolderButton");

    DoubleClick(L"ёлка");
    EXPECT_EQ(Narrow(ProcessDirectory()), Narrow(folder + L"\\ёлка")) << "the list moves the process";

    Click("chooserCloseButton");
    SetCurrentDirectoryW((folder + L"\\Архив").c_str());
    Click("chooseInstallFolderButton");
    EXPECT_EQ(Narrow(List().Directory()), Narrow(folder + L"\\Архив")) << "and shows where the process moved";
    EXPECT_EQ(List().Items()[size_t(List().ItemIndex())].text, L"Архив");
    Click("chooserSelectButton");
    EXPECT_EQ(Narrow(wizard.installFolderEdit->Text()), Narrow(folder + L"\\Архив"));
    EXPECT_TRUE(boxes->shown.empty());
}

TEST_F(FolderChooserTest, EnteringARemovedFolderGoesToTheErrorBoxAndTheListStaysUsable) {
    StartOnInstallPage();
    Click("chooseInstallFolderButton");
    const auto before = ItemTexts();
    RemoveDirectoryW((folder + L"\\Drivers").c_str());

    DoubleClick(L"Drivers");
    ASSERT_EQ(boxes->Errors().size(), 1u);
    EXPECT_NE(boxes->Errors()[0].find(L"Drivers"), std::wstring::npos) << Narrow(boxes->Errors()[0]);
    EXPECT_EQ(List().Directory(), folder);
    EXPECT_EQ(ProcessDirectory(), folder);
    EXPECT_EQ(ItemTexts(), before);

    PressEnterOn(L"Scripts");
    EXPECT_EQ(List().Directory(), folder + L"\\Scripts");
    EXPECT_EQ(boxes->Errors().size(), 1u);
}

TEST_F(FolderChooserTest, DriveListMovesTheFolderListAndFollowsIt) {
    WizardWindow& wizard = StartOnInstallPage();
    Click("chooseInstallFolderButton");
    ui::DriveComboBox& drives = *wizard.driveList;
    EXPECT_EQ(drives.Drive(), L'c');

    ChooseDrive(L'z');
    EXPECT_EQ(drives.Drive(), L'z');
    EXPECT_EQ(List().Directory().substr(0, 2), L"Z:");
    EXPECT_EQ(List().Items()[0].text, L"Z:\\");

    ChooseDrive(L'c');
    EXPECT_EQ(List().Directory(), folder) << "back to the folder last entered on that drive";

    List().SetDirectory(L"Z:\\");
    EXPECT_EQ(drives.Drive(), L'z') << "the drive shown follows the folder list";
    EXPECT_TRUE(boxes->shown.empty());
}

TEST_F(FolderChooserTest, NewFolderFromTheContextMenu) {
    struct Case {
        const char* note;
        std::optional<std::wstring> answer;  // nullopt: Cancel
        const wchar_t* created;              // folder expected afterwards, or null
        bool message;
    };
    const Case cases[] = {
        {"a new name is made and listed", L"Новая папка", L"Новая папка", false},
        {"Cancel makes nothing and says nothing", std::nullopt, nullptr, false},
        {"an empty name makes nothing and says nothing", L"", nullptr, false},
        {"an existing name", L"base", nullptr, true},
        {"a path through folders that do not exist", L"нет\\такой", nullptr, true},
        {"characters the file system refuses", L"a<b>?", nullptr, true},
    };
    WizardWindow& wizard = StartOnInstallPage();
    Click("chooseInstallFolderButton");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note);
        boxes->shown.clear();
        boxes->inputAnswers = {c.answer};
        const int selected = List().ItemIndex();
        wizard.newFolderMenuItem->Click();

        ASSERT_FALSE(boxes->shown.empty());
        EXPECT_EQ(boxes->shown[0].kind, test::ScriptedDialogs::Shown::Input);
        EXPECT_EQ(boxes->shown[0].text, ui::Caption(TextId::NewFolderTitle));
        EXPECT_EQ(boxes->Messages(),
                  c.message ? std::vector<std::wstring>{kCannotCreate} : std::vector<std::wstring>{});
        EXPECT_TRUE(boxes->Errors().empty());
        EXPECT_EQ(List().Directory(), folder) << "the current directory does not change";
        EXPECT_EQ(List().ItemIndex(), selected) << "the new folder is not selected";
        if (c.created) {
            EXPECT_TRUE(FolderExists(folder + L"\\" + c.created));
            IndexOf(c.created);
        }
    }
    // Cancel still reads the list again: a folder made meanwhile shows up.
    CreateDirectoryW((folder + L"\\Позже").c_str(), nullptr);
    boxes->inputAnswers = {std::nullopt};
    wizard.newFolderMenuItem->Click();
    IndexOf(L"Позже");
}

TEST_F(FolderChooserTest, NewFolderAtADriveRoot) {
    WizardWindow& wizard = StartOnInstallPage();
    const std::wstring name = L"velsetup-root-" + std::to_wstring(GetCurrentProcessId());
    List().SetDirectory(L"C:\\");
    boxes->inputAnswers = {name};
    wizard.newFolderMenuItem->Click();
    EXPECT_TRUE(boxes->Messages().empty());
    EXPECT_TRUE(FolderExists(L"C:\\" + name)) << "\"C:\\\" + \"/\" + name is one separator";
    IndexOf(name);
    RemoveDirectoryW((L"C:\\" + name).c_str());
}

// Folders whose names end in a dot or a space are listed, and the list enters them and the
// folders inside them like any other; the text shown and chosen is the plain path.
TEST_F(FolderChooserTest, FoldersWhoseNamesEndInADotOrASpaceCanBeEntered) {
    const wchar_t* names[] = {L"Точка.", L"Пробел ", L"Две точки..", L"в конце. ."};
    for (const wchar_t* name : names) {
        CreateDirectoryW((L"\\\\?\\" + folder + L"\\" + name).c_str(), nullptr);
        CreateDirectoryW((L"\\\\?\\" + folder + L"\\" + name + L"\\внутри").c_str(), nullptr);
    }
    WizardWindow& wizard = StartOnInstallPage();
    Click("chooseInstallFolderButton");
    bool byEnter = true;
    for (const wchar_t* name : names) {
        SCOPED_TRACE(Narrow(name));
        const std::wstring entered = folder + L"\\" + name;
        byEnter ? PressEnterOn(name) : DoubleClick(name);
        byEnter = !byEnter;
        EXPECT_EQ(Narrow(List().Directory()), Narrow(entered));
        EXPECT_EQ(Narrow(ProcessDirectory()), Narrow(entered));
        ASSERT_GE(List().ItemIndex(), 0);
        EXPECT_EQ(List().Items()[size_t(List().ItemIndex())].text, name);
        EXPECT_EQ(List().Items().back().text, L"внутри") << "the folder's own sub-folders are listed";

        PressEnterOn(L"внутри");  // a folder below one whose name ends so
        EXPECT_EQ(Narrow(List().Directory()), Narrow(entered + L"\\внутри"));
        EXPECT_TRUE(List().Items().back().kind != ui::DirectoryListBox::ItemKind::Folder) << "it has no sub-folders";

        PressEnterOn(name);  // up again through the path item
        EXPECT_EQ(Narrow(List().Directory()), Narrow(entered));
        Click("chooserSelectButton");
        EXPECT_EQ(Narrow(wizard.installFolderEdit->Text()), Narrow(entered));
        Click("chooseInstallFolderButton");
        PressEnterOn(L"Программы");
        EXPECT_EQ(List().Directory(), folder);
    }
    EXPECT_TRUE(boxes->shown.empty()) << (boxes->shown.empty() ? "" : Narrow(boxes->shown[0].text));

    // The drive list leads back to the last folder entered on drive C:, name and all.
    PressEnterOn(names[0]);
    ChooseDrive(L'z');
    ChooseDrive(L'c');
    EXPECT_EQ(Narrow(List().Directory()), Narrow(folder + L"\\" + names[0]));
    EXPECT_TRUE(boxes->shown.empty());
}

// The keyboard's menu (Shift+F10 or the menu key) opens at the folder list's top-left corner,
// whether the system marks "no position" as -1 or as its low 32 bits only, as 64-bit Windows
// may hand it over.
TEST_F(FolderChooserTest, KeyboardOpensTheMenuAtTheFolderList) {
    struct Case {
        const char* note;
        std::function<void(HWND list)> open;
    };
    const Case cases[] = {
        {"Shift+F10 as the system hands it to the list",
         [](HWND list) {
             BYTE keys[256];
             GetKeyboardState(keys);
             keys[VK_SHIFT] = 0x80;
             SetKeyboardState(keys);
             MSG key{list, WM_SYSKEYDOWN, VK_F10, LPARAM(MapVirtualKeyW(VK_F10, MAPVK_VK_TO_VSC)) << 16 | 1, 0, {}};
             if (!IsDialogMessageW(GetAncestor(list, GA_ROOT), &key)) DispatchMessageW(&key);
             keys[VK_SHIFT] = 0;
             SetKeyboardState(keys);
         }},
        {"no position as -1", [](HWND list) { SendMessageW(list, WM_CONTEXTMENU, WPARAM(list), LPARAM(-1)); }},
        {"no position as 0xFFFFFFFF",
         [](HWND list) { SendMessageW(list, WM_CONTEXTMENU, WPARAM(list), LPARAM(0xFFFFFFFFu)); }},
    };
    StartOnInstallPage();
    Click("chooseInstallFolderButton");
    HWND list = List().Handle();
    POINT corner{0, 0};
    ClientToScreen(list, &corner);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note);
        // Once the menu is up, the "user" looks where it is and closes it.
        static RECT menu;
        menu = {-100, -100, -100, -100};
        const UINT_PTR timer = SetTimer(nullptr, 0, 100, [](HWND, UINT, UINT_PTR id, DWORD) {
            EnumThreadWindows(
                GetCurrentThreadId(),
                [](HWND window, LPARAM) -> BOOL {
                    wchar_t name[16] = {};
                    GetClassNameW(window, name, 16);
                    if (!IsWindowVisible(window) || std::wstring(name) != L"#32768") return TRUE;
                    GetWindowRect(window, &menu);
                    return FALSE;
                },
                0);
            if (menu.left != -100) {
                KillTimer(nullptr, id);
                EndMenu();
            }
        });
        SetFocus(list);
        c.open(list);
        KillTimer(nullptr, timer);
        EXPECT_EQ(menu.left, corner.x);
        EXPECT_EQ(menu.top, corner.y);
    }
    EXPECT_TRUE(boxes->shown.empty());
}

// A right click on the folder list opens its menu; its one item makes a folder.
TEST_F(FolderChooserTest, RightClickOpensTheMenuOfTheFolderList) {
    WizardWindow& wizard = StartOnInstallPage();
    Click("chooseInstallFolderButton");
    ASSERT_EQ(wizard.folderListMenu, wizard.folderList->ContextMenu());
    ASSERT_EQ(wizard.folderListMenu->Items().size(), 1u);
    EXPECT_EQ(wizard.newFolderMenuItem->Text(), ui::Caption(TextId::NewFolderMenuItem));

    // Once the menu runs its loop, the "user" picks the first item with the keyboard.
    static HWND list;
    list = List().Handle();
    const UINT_PTR timer = SetTimer(nullptr, 0, 100, [](HWND, UINT, UINT_PTR id, DWORD) {
        KillTimer(nullptr, id);
        PostMessageW(list, WM_KEYDOWN, VK_DOWN, 0);
        PostMessageW(list, WM_KEYDOWN, VK_RETURN, 0);
    });
    boxes->inputAnswers = {L"Из меню"};
    RECT area;
    GetWindowRect(list, &area);
    SendMessageW(list, WM_CONTEXTMENU, WPARAM(list), MAKELPARAM(area.left + 20, area.top + 20));
    KillTimer(nullptr, timer);
    EXPECT_TRUE(FolderExists(folder + L"\\Из меню"));
}

}  // namespace
}  // namespace vel
