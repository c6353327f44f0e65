// The wizard window as made from its layout: every row of the layout table made into its
// control (kind, parent, box, caption, look, first state), what the table leaves to run time
// (boxes that follow the client area, the text or the system; texts filled in), the keyboard
// order of each page, the edit fields' behaviour and the window's own frame, caption and icons.

#include <windows.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "main/Layout.h"
#include "support/PlacedBox.h"
#include "support/WizardFixture.h"
#include "system/WideText.h"
#include "ui/Bevel.h"
#include "ui/Caption.h"
#include "ui/DirectoryListBox.h"
#include "ui/DriveComboBox.h"
#include "ui/Image.h"
#include "ui/PictureButton.h"

namespace vel {
namespace {

using test::Describe;
using test::PlacedBox;

using ui::Box;
using ui::FontKind;
using ui::Kind;

// What the layout table does not say of a control: a box that is set or sized at run time,
// and a text that is filled in at run time instead of the row's caption.
enum class Sizing {
    AsLaidOut,
    FillsClientArea,  // a page: the window's client area, whatever its row says
    FollowsText,      // the box height follows the text at the row's width
    SystemHeight,     // a closed drop-down list: as high as the system makes it
};

struct RunTimeFact {
    const char* name;
    Sizing sizing;
    bool textAtRunTime;
};

const RunTimeFact kRunTimeFacts[] = {
    {"welcomePage", Sizing::FillsClientArea, false},    {"checkPage", Sizing::FillsClientArea, false},
    {"connectionPage", Sizing::FillsClientArea, false}, {"installPage", Sizing::FillsClientArea, false},
    {"finishPage", Sizing::FillsClientArea, false},     {"adminWarning", Sizing::FollowsText, false},
    {"clientCodeEdit", Sizing::AsLaidOut, true},  // the stored client code
    {"passwordEdit", Sizing::AsLaidOut, true},    // the stored password
    {"driveList", Sizing::SystemHeight, true},    // the current drive
};

RunTimeFact RunTimeFactOf(const std::string& name) {
    for (const RunTimeFact& fact : kRunTimeFacts) {
        if (name == fact.name) return fact;
    }
    return {name.c_str(), Sizing::AsLaidOut, false};
}

// The kind of control as its class says, in words.
std::string KindOf(const ui::Control& control) {
    if (dynamic_cast<const ui::DirectoryListBox*>(&control)) return "folder list";
    if (dynamic_cast<const ui::DriveComboBox*>(&control)) return "drive list";
    if (dynamic_cast<const ui::Panel*>(&control)) return "panel";
    if (dynamic_cast<const ui::Image*>(&control)) return "picture";
    if (dynamic_cast<const ui::Label*>(&control)) return "label";
    if (dynamic_cast<const ui::Bevel*>(&control)) return "frame";
    if (dynamic_cast<const ui::PictureButton*>(&control)) return "picture button";
    if (dynamic_cast<const ui::Button*>(&control)) return "button";
    if (dynamic_cast<const ui::CheckBox*>(&control)) return "check box";
    if (dynamic_cast<const ui::Edit*>(&control)) return "edit";
    if (dynamic_cast<const ui::ProgressBar*>(&control)) return "progress bar";
    return "?";
}

// The same words for a row's kind.
std::string KindOf(Kind kind) {
    switch (kind) {
    case Kind::Panel: return "panel";
    case Kind::Image: return "picture";
    case Kind::Label: return "label";
    case Kind::Bevel: return "frame";
    case Kind::Button: return "button";
    case Kind::PictureButton: return "picture button";
    case Kind::Edit: return "edit";
    case Kind::CheckBox: return "check box";
    case Kind::ProgressBar: return "progress bar";
    case Kind::DirectoryListBox: return "folder list";
    case Kind::DriveComboBox: return "drive list";
    }
    return "unknown kind";
}

int TextHeight(const ui::Control& control, int width) {
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, ui::GetFont(control.Appearance().font));
    RECT area{0, 0, width, 0};
    const std::wstring text = control.Text();
    DrawTextW(dc, text.c_str(), int(text.size()), &area, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return area.bottom;
}

class LayoutTest : public test::WizardFixture {};

// What the user may never reach costs the start nothing: the windows of a page made hidden are
// made when the page is first shown, and then as if they had been there from the start.
TEST_F(LayoutTest, HiddenPagesMakeTheirWindowsWhenFirstShown) {
    WizardWindow& wizard = Start();
    for (const ui::ControlRow& row : WizardLayout()) {
        SCOPED_TRACE(row.name);
        const bool onWelcomePage =
            std::string_view(row.parent) == "welcomePage" || std::string_view(row.name) == "welcomePage";
        EXPECT_EQ(wizard.Find<ui::Control>(row.name)->Handle() != nullptr, ui::IsWindowed(row.kind) && onWelcomePage);
    }
    wizard.connectionPage->Show();
    EXPECT_NE(wizard.proxyPortEdit->Handle(), nullptr);
    EXPECT_EQ(wizard.installFolderEdit->Handle(), nullptr) << "only the page shown";
    wizard.installPage->Show();
    EXPECT_EQ(wizard.progressBar->Handle(), nullptr) << "the progress panel waits for its own showing";
    wizard.progressPanel->Show();
    EXPECT_NE(wizard.progressBar->Handle(), nullptr);
}

TEST_F(LayoutTest, EveryRowOfTheLayoutMadeAsItSays) {
    WizardWindow& wizard = Start();
    ShowEveryPageOnce();
    std::vector<std::string> expectedNames{kWizardFormName};
    for (const ui::ControlRow& row : WizardLayout()) {
        SCOPED_TRACE(row.name);
        expectedNames.push_back(row.name);
        const RunTimeFact fact = RunTimeFactOf(row.name);
        ui::Control* control = wizard.Find<ui::Control>(row.name);
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(KindOf(*control), KindOf(row.kind));
        EXPECT_EQ(control->Handle() != nullptr, ui::IsWindowed(row.kind)) << "a window exactly when windowed";
        ASSERT_NE(control->Parent(), nullptr);
        EXPECT_EQ(control->Parent()->Name(), row.parent);
        if (control->Handle()) {
            EXPECT_EQ(GetParent(control->Handle()), control->Parent()->Handle()) << "the window's parent";
        }
        if (control->Handle() && row.kind != Kind::Panel) {  // panels show no text
            HFONT font = reinterpret_cast<HFONT>(SendMessageW(control->Handle(), WM_GETFONT, 0, 0));
            EXPECT_EQ(font, ui::GetFont(row.look.font)) << "font of the window";
        }
        const ui::Look& look = control->Appearance();
        EXPECT_EQ(look.font, row.look.font);
        EXPECT_EQ(look.textColor, row.look.textColor);
        EXPECT_EQ(look.background, row.look.background);
        EXPECT_TRUE(look == row.look) << "every other part of the look";

        Box expected = row.box;
        switch (fact.sizing) {
        case Sizing::AsLaidOut: break;
        case Sizing::FillsClientArea: expected = wizard.ClientBox(); break;
        case Sizing::FollowsText: expected.height = TextHeight(*control, expected.width); break;
        case Sizing::SystemHeight:
            expected.height = PlacedBox(*control).height;
            EXPECT_NEAR(expected.height, 19, 3) << "closed, not dropped down";
            break;
        }
        EXPECT_EQ(Describe(PlacedBox(*control)), Describe(expected));

        if (!fact.textAtRunTime) EXPECT_EQ(Narrow(control->Text()), row.caption ? Text(*row.caption) : "");
        EXPECT_EQ(control->Visible(), row.visible);
        EXPECT_EQ(control->Enabled(), row.enabled);
        if (auto* box = dynamic_cast<ui::CheckBox*>(control)) EXPECT_EQ(box->Checked(), row.checked);
    }
    std::vector<std::string> made;
    for (const auto& [name, control] : wizard.Controls()) made.push_back(name);
    std::sort(expectedNames.begin(), expectedNames.end());
    EXPECT_EQ(made, expectedNames) << "no control more or less than the layout has";

    // What the rows leave to the controls' own defaults.
    EXPECT_EQ(wizard.progressBar->Max(), 100);
    EXPECT_EQ(wizard.progressBar->Position(), 0);
}

TEST_F(LayoutTest, AdminWarningGrowsWithItsTextAndKeepsItsWidth) {
    WizardWindow& wizard = Start();
    auto& label = Control<ui::Label>("adminWarning");
    const int oneLine = TextHeight(label, 10000);
    label.SetText(L"ВНИМАНИЕ!");
    EXPECT_EQ(label.Bounds(), (Box{198, 116, 259, oneLine}));
    label.SetText(std::wstring(40, L'Ж') + L" " + std::wstring(40, L'Ж'));
    EXPECT_EQ(label.Bounds().width, 259);
    EXPECT_GE(label.Bounds().height, 2 * oneLine);
    (void)wizard;
}

// The Tab key's round on each page, pressed through the program's event loop: only shown,
// enabled windows of the current page (and of the chooser when it is open) in their keyboard
// order; picture buttons and the progress bar never.
TEST_F(LayoutTest, KeyboardOrderOfEachPage) {
    struct Case {
        const char* page;
        bool chooserOpen;
        std::vector<std::string> round;
        bool progressShown = false;
    };
    const Case cases[] = {
        {"welcomePage", false, {"startButton"}},
        {"checkPage", false, {"checkBackButton", "recheckButton"}},  // "Далее >" disabled, "Удалить" hidden
        {"connectionPage",
         false,
         {"connectionBackButton", "checkConnectionButton", "clientCodeEdit", "passwordEdit", "proxyAddressEdit",
          "proxyLoginEdit", "proxyPasswordEdit", "proxyPortEdit"}},
        {"installPage",
         false,
         {"installBackButton", "installButton", "installFolderEdit", "frontDeskFolderEdit", "driverCheckBox"}},
        {"installPage",
         false,
         {"installBackButton", "installButton", "installFolderEdit", "frontDeskFolderEdit", "driverCheckBox"},
         true},
        {"installPage",
         true,
         {"installBackButton", "installButton", "installFolderEdit", "frontDeskFolderEdit", "driverCheckBox",
          "chooserCloseButton", "folderList", "driveList", "chooserSelectButton"}},
        {"finishPage", false, {"openControlPanelButton"}},
    };
    WizardWindow& wizard = Start();
    EXPECT_EQ(GetFocus(), Control("startButton").Handle()) << "the keyboard starts on the welcome page's button";
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.page) + (c.chooserOpen ? " with the chooser" : "") +
                     (c.progressShown ? " with the progress panel" : ""));
        for (const char* page : {"welcomePage", "checkPage", "connectionPage", "installPage", "finishPage"})
            Control(page).Hide();
        Control(c.page).Show();
        Control("folderChooser").SetVisible(c.chooserOpen);
        Control("progressPanel").SetVisible(c.progressShown);

        HWND first = Control(c.round.front()).Handle();
        SetFocus(first);
        std::vector<std::string> round;
        do {
            round.push_back(Focused());
            PressKey(VK_TAB);
        } while (GetFocus() != first && round.size() < 30);
        EXPECT_EQ(round, c.round);
    }
    (void)wizard;
}

TEST_F(LayoutTest, EditFieldsShowTheirTextAndTwoAreReadOnly) {
    WizardWindow& wizard = Start();
    wizard.connectionPage->Show();
    wizard.installPage->Show();
    for (const char* name : {"clientCodeEdit", "passwordEdit", "installFolderEdit", "frontDeskFolderEdit",
                             "proxyAddressEdit", "proxyLoginEdit", "proxyPasswordEdit", "proxyPortEdit"}) {
        SCOPED_TRACE(name);
        HWND edit = Control(name).Handle();
        const LONG style = GetWindowLongW(edit, GWL_STYLE);
        EXPECT_FALSE(GetWindowLongW(edit, GWL_EXSTYLE) & WS_EX_CLIENTEDGE)
            << "not sunken (RenderTest sees the thin line)";
        EXPECT_FALSE(style & ES_PASSWORD) << "typed characters are shown";
        EXPECT_TRUE(style & WS_TABSTOP);
        const bool readOnly = std::string(name) == "installFolderEdit" || std::string(name) == "frontDeskFolderEdit";
        EXPECT_EQ((style & ES_READONLY) != 0, readOnly);
        EXPECT_EQ(SendMessageW(edit, EM_GETLIMITTEXT, 0, 0), 0x7FFFFFFE) << "no length limit but the system's";
    }
}

TEST_F(LayoutTest, ReadOnlyFolderFieldsRejectTypingButKeepFocusAndSelection) {
    WizardWindow& wizard = Start();
    wizard.welcomePage->Hide();
    wizard.installPage->Show();
    wizard.installFolderEdit->SetText(L"c:\\velserver\\");
    HWND edit = wizard.installFolderEdit->Handle();
    SetFocus(edit);
    EXPECT_EQ(GetFocus(), edit);
    SendMessageW(edit, WM_CHAR, L'x', 0);
    EXPECT_EQ(wizard.installFolderEdit->Text(), L"c:\\velserver\\");
    SendMessageW(edit, EM_SETSEL, 0, -1);
    DWORD start = 0, end = 0;
    SendMessageW(edit, EM_GETSEL, WPARAM(&start), LPARAM(&end));
    EXPECT_EQ(end - start, 13u);
    // Shown white like an editable field, not greyed.
    HDC dc = GetDC(edit);
    const HBRUSH brush = reinterpret_cast<HBRUSH>(
        SendMessageW(wizard.installPage->Handle(), WM_CTLCOLORSTATIC, WPARAM(dc), LPARAM(edit)));
    ReleaseDC(edit, dc);
    EXPECT_EQ(brush, GetSysColorBrush(COLOR_WINDOW));
}

TEST_F(LayoutTest, WindowFrameCaptionAndIcons) {
    WizardWindow& wizard = Start();
    const LONG style = GetWindowLongW(wizard.Handle(), GWL_STYLE);
    EXPECT_TRUE((style & WS_CAPTION) == WS_CAPTION);
    EXPECT_TRUE(style & WS_SYSMENU);
    EXPECT_FALSE(style & WS_THICKFRAME) << "cannot be resized";
    EXPECT_FALSE(style & WS_MINIMIZEBOX);
    EXPECT_FALSE(style & WS_MAXIMIZEBOX);
    wchar_t caption[128] = {};
    GetWindowTextW(wizard.Handle(), caption, 128);
    EXPECT_EQ(std::wstring(caption), ui::Caption(TextId::WindowCaption));
    EXPECT_EQ(wizard.Appearance().font, FontKind::Window);
    // The icons the system shows: the window's own, else its class's.
    const auto shown = [&](WPARAM kind, int classIndex) {
        const LRESULT own = SendMessageW(wizard.Handle(), WM_GETICON, kind, 0);
        return own ? own : LRESULT(GetClassLongPtrW(wizard.Handle(), classIndex));
    };
    EXPECT_NE(shown(ICON_SMALL, GCLP_HICONSM), 0);
    EXPECT_NE(shown(ICON_BIG, GCLP_HICON), 0);
}

TEST_F(LayoutTest, PictureButtonsNeverTakeTheFocusAndLookPressedWhileHeld) {
    WizardWindow& wizard = Start();
    wizard.welcomePage->Hide();
    wizard.installPage->Show();
    SetFocus(wizard.frontDeskFolderEdit->Handle());
    auto& button = Control<ui::PictureButton>("chooseFrontDeskFolderButton");
    const LPARAM at = MAKELPARAM(button.Bounds().left + 5, button.Bounds().top + 5);
    const LPARAM away = MAKELPARAM(5, 5);
    HWND page = wizard.installPage->Handle();

    SendMessageW(page, WM_LBUTTONDOWN, MK_LBUTTON, at);
    EXPECT_TRUE(button.Pressed());
    SendMessageW(page, WM_MOUSEMOVE, MK_LBUTTON, away);
    EXPECT_FALSE(button.Pressed()) << "the mouse left it";
    SendMessageW(page, WM_MOUSEMOVE, MK_LBUTTON, at);
    EXPECT_TRUE(button.Pressed());
    SendMessageW(page, WM_LBUTTONUP, 0, at);
    EXPECT_FALSE(button.Pressed());
    EXPECT_EQ(wizard.folderTarget, FolderTarget::FrontDeskFolder) << "the click went through";
    EXPECT_EQ(GetFocus(), wizard.frontDeskFolderEdit->Handle()) << "focus stays where it was";

    wizard.folderTarget = FolderTarget::None;
    SendMessageW(page, WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageW(page, WM_LBUTTONUP, 0, away);
    EXPECT_EQ(wizard.folderTarget, FolderTarget::None) << "released elsewhere: no click";
}

}  // namespace
}  // namespace vel
