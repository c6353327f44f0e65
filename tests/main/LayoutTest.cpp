// The wizard window as made from its layout: every control's kind, parent, box, text, font,
// colours and first state, the keyboard order of each page, the edit fields' behaviour and
// the window's own frame, caption and icons.

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/WizardFixture.h"
#include "system/WideText.h"
#include "ui/Bevel.h"
#include "ui/DirectoryListBox.h"
#include "ui/DriveComboBox.h"
#include "ui/Image.h"
#include "ui/PictureButton.h"

namespace vel {
namespace {

using ui::Box;
using ui::Color;
using ui::FontKind;

constexpr Box kFill{-1, -1, -1, -1};  // a page: the window's client area
constexpr int kTextHeight = -1;       // the box height follows the text
constexpr int kSystemHeight = -2;     // a closed drop-down list: as high as the system makes it
constexpr Color kNone = ui::kNoColor;
constexpr Color kFace = ui::kFaceColor;
constexpr Color kWhite = ui::kWindowColor;
constexpr Color kText = ui::kWindowTextColor;
constexpr Color kMaroon = ui::Rgb(128, 0, 0);
constexpr Color kYellow = ui::Rgb(255, 255, 0);
constexpr Color kLime = ui::Rgb(0, 255, 0);
constexpr Color kMoneyGreen = ui::Rgb(192, 220, 192);
constexpr Color kSilver = ui::Rgb(192, 192, 192);

struct Row {
    const char* name;
    const char* kind;
    const char* parent;
    Box box;
    const wchar_t* text;  // null: filled at run time, not part of the layout
    FontKind font;
    Color ink;         // labels: text colour; none: the font's own
    Color background;  // labels, panels, check box; none: no background of its own
    bool visible;
    bool enabled;
};

constexpr FontKind W = FontKind::Window;
constexpr FontKind T = FontKind::Title;
constexpr FontKind B = FontKind::Bold;
constexpr FontKind S = FontKind::Small;

const Row kExpected[] = {
    {"welcomePage", "panel", "wizard", kFill, L"", W, kNone, kWhite, true, true},
    {"checkPage", "panel", "wizard", kFill, L"", W, kNone, kWhite, false, true},
    {"connectionPage", "panel", "wizard", kFill, L"", W, kNone, kWhite, false, true},
    {"installPage", "panel", "wizard", kFill, L"", W, kNone, kWhite, false, true},
    {"finishPage", "panel", "wizard", kFill, L"", W, kNone, kWhite, false, true},
    {"folderChooser", "panel", "wizard", {72, 48, 361, 257}, L"", W, kNone, kFace, false, true},

    {"welcomePicture", "picture", "welcomePage", {0, 0, 500, 313}, L"", W, kNone, kNone, true, true},
    {"welcomeTitle", "label", "welcomePage", {120, 16, 361, 41},
     L"Добро пожаловать  в мастер подключения электронной записи к врачу", T, kNone, kNone, true, true},
    {"adminWarningFrame", "frame", "welcomePage", {192, 112, 273, 49}, L"", W, kNone, kNone, true, true},
    {"adminWarning", "label", "welcomePage", {198, 116, 259, kTextHeight},
     L"ВНИМАНИЕ! Убедитесь, что программа запущена с правами администратора. Иначе, перезапустите программу "
     L"указав необходимые права",
     W, kMaroon, kNone, true, true},
    {"copyrightLabel", "label", "welcomePage", {143, 287, 221, 11}, L"ООО «Велмед Софт», г. Тверь, 2026", S, kNone, kNone, true,
     true},
    {"startButton", "button", "welcomePage", {376, 280, 115, 25}, L"Начать установку", W, kNone, kNone, true, true},

    {"checkPicture", "picture", "checkPage", {0, 0, 500, 313}, L"", W, kNone, kNone, true, true},
    {"checkTitle", "label", "checkPage", {160, 16, 321, 41}, L"Проверка и подготовка системы к установке программы", T,
     kNone, kNone, true, true},
    {"oldServiceCaption", "label", "checkPage", {184, 72, 164, 13}, L"Поиск старой версии программы", W, kNone, kNone, true, true},
    {"currentServiceCaption", "label", "checkPage", {184, 120, 208, 13}, L"Поиск запущенной программы VelServer", W, kNone, kNone, true,
     true},
    {"oldServiceFoundLabel", "label", "checkPage", {288, 96, 120, 13}, L"Найдена старая версия", W, kYellow, kMaroon, false, true},
    {"currentServiceFoundLabel", "label", "checkPage", {240, 144, 164, 13}, L"Найдена установленная служба", W, kYellow, kMaroon, false,
     true},
    {"oldServiceNotFoundLabel", "label", "checkPage", {416, 72, 74, 13}, L"   Не найдено  ", W, kText, kLime, false, true},
    {"currentServiceNotFoundLabel", "label", "checkPage", {416, 120, 71, 13}, L"  Не найдено  ", W, kText, kLime, false, true},
    {"checkNextButton", "button", "checkPage", {424, 280, 67, 25}, L"Далее >", W, kNone, kNone, true, false},
    {"checkBackButton", "button", "checkPage", {352, 280, 67, 25}, L"< Назад", W, kNone, kNone, true, true},
    {"removeOldServiceButton", "button", "checkPage", {416, 91, 75, 22}, L"Удалить", W, kNone, kNone, false, true},
    {"removeCurrentServiceButton", "button", "checkPage", {416, 138, 75, 22}, L"Удалить", W, kNone, kNone, false, true},
    {"recheckButton", "button", "checkPage", {392, 200, 99, 25}, L"Перепроверить", W, kNone, kNone, true, true},

    {"connectionPicture", "picture", "connectionPage", {0, 0, 500, 313}, L"", W, kNone, kNone, true, true},
    {"connectionTitle", "label", "connectionPage", {184, 12, 297, 41}, L"Настройка и проверка подключения к сети интернет", T, kNone,
     kNone, true, true},
    {"accountFrame", "frame", "connectionPage", {184, 60, 113, 101}, L"", W, kNone, kNone, true, true},
    {"clientCodeCaption", "label", "connectionPage", {206, 71, 65, 13}, L"Код клиента", W, kNone, kNone, true, true},
    {"passwordCaption", "label", "connectionPage", {220, 117, 37, 13}, L"Пароль", W, kNone, kNone, true, true},
    {"proxyAddressCaption", "label", "connectionPage", {311, 67, 48, 13}, L"IP прокси", W, kNone, kNone, true, true},
    {"proxyLoginCaption", "label", "connectionPage", {327, 91, 30, 13}, L"Логин", W, kNone, kNone, true, true},
    {"proxyPasswordCaption", "label", "connectionPage", {321, 115, 37, 13}, L"Пароль", W, kNone, kNone, true, true},
    {"proxyPortCaption", "label", "connectionPage", {334, 139, 25, 13}, L"Порт", W, kNone, kNone, true, true},
    {"proxyFrame", "frame", "connectionPage", {304, 60, 177, 101}, L"", W, kNone, kNone, true, true},
    {"proxyHint", "label", "connectionPage", {176, 240, 305, 39},
     L"Если вы не знаете настройки Proxy - спросите вашего администратора или попробуйте оставить поля не "
     L"заполненными",
     W, kMaroon, kNone, true, true},
    {"supportHint", "label", "connectionPage", {176, 208, 305, 33}, nullptr, B, kNone, kNone, true, true},
    {"connectionBackButton", "button", "connectionPage", {352, 280, 67, 25}, L"< Назад", W, kNone, kNone, true, true},
    {"connectionNextButton", "button", "connectionPage", {424, 280, 67, 25}, L"Далее >", W, kNone, kNone, true, false},
    {"checkConnectionButton", "button", "connectionPage", {344, 176, 139, 25}, L"Проверить подключение", W, kNone, kNone, true, true},
    {"clientCodeEdit", "edit", "connectionPage", {196, 91, 87, 17}, nullptr, W, kNone, kNone, true, true},
    {"passwordEdit", "edit", "connectionPage", {196, 136, 87, 17}, nullptr, W, kNone, kNone, true, true},
    {"proxyAddressEdit", "edit", "connectionPage", {362, 64, 111, 19}, L"", W, kNone, kNone, true, true},
    {"proxyLoginEdit", "edit", "connectionPage", {362, 88, 111, 19}, L"", W, kNone, kNone, true, true},
    {"proxyPasswordEdit", "edit", "connectionPage", {362, 112, 111, 19}, L"", W, kNone, kNone, true, true},
    {"proxyPortEdit", "edit", "connectionPage", {362, 136, 51, 19}, L"", W, kNone, kNone, true, true},

    {"installPicture", "picture", "installPage", {0, 0, 500, 313}, L"", W, kNone, kNone, true, true},
    {"installTitle", "label", "installPage", {184, 16, 297, 41}, L"Загрузка и установка программ для электронной записи", T,
     kNone, kNone, true, true},
    {"chooseInstallFolderButton", "picture button", "installPage", {459, 76, 23, 20}, L"", W, kNone, kNone, true, true},
    {"installFolderCaption", "label", "installPage", {181, 60, 161, 13}, L"Путь для установки программы", W, kNone, kNone, true, true},
    {"chooseFrontDeskFolderButton", "picture button", "installPage", {459, 120, 23, 20}, L"", W, kNone, kNone, true, true},
    {"frontDeskFolderCaption", "label", "installPage", {181, 102, 227, 13}, L"Путь к каталогу с программой регистратура", W, kNone, kNone,
     true, true},
    {"driverCaption", "label", "installPage", {205, 149, 179, 13}, L"Установить FoxPRO ODBC драйвер", W, kNone, kNone, true, true},
    {"installBackButton", "button", "installPage", {336, 280, 67, 25}, L"< Назад", W, kNone, kNone, true, true},
    {"installButton", "button", "installPage", {408, 280, 83, 25}, L"Установить", B, kNone, kNone, true, true},
    {"installFolderEdit", "edit", "installPage", {181, 77, 273, 19}, L"", W, kNone, kNone, true, true},
    {"frontDeskFolderEdit", "edit", "installPage", {181, 119, 273, 19}, L"", W, kNone, kNone, true, true},
    {"progressPanel", "panel", "installPage", {184, 228, 305, 41}, L"", W, kNone, kMoneyGreen, false, true},
    {"driverCheckBox", "check box", "installPage", {183, 147, 18, 17}, L"Установить FoxPRO ODBC драйвер", W, kNone, kSilver, true,
     true},

    {"progressCaption", "label", "progressPanel", {3, 6, 75, 13}, L"Ход установки", W, kNone, kNone, true, true},
    {"progressStatusLabel", "label", "progressPanel", {82, 7, 215, 13}, L"-", W, kNone, kMoneyGreen, true, true},
    {"progressBar", "progress bar", "progressPanel", {1, 25, 303, 15}, L"", W, kNone, kNone, true, true},

    {"finishPicture", "picture", "finishPage", {0, 0, 500, 313}, L"", W, kNone, kNone, true, true},
    {"openControlPanelButton", "button", "finishPage", {328, 280, 161, 25}, L"Открыть панель управления", W, kNone, kNone, true, true},

    {"chooserTitle", "label", "folderChooser", {8, 5, 65, 13}, L"Выбор папки", W, kNone, kFace, true, true},
    {"chooserCloseButton", "button", "folderChooser", {330, 1, 22, 21}, L"X", B, kNone, kNone, true, true},
    {"folderList", "folder list", "folderChooser", {8, 24, 345, 201}, L"", W, kNone, kNone, true, true},
    {"driveList", "drive list", "folderChooser", {8, 232, 129, kSystemHeight}, nullptr, W, kNone, kNone, true, true},
    {"chooserSelectButton", "button", "folderChooser", {276, 231, 75, 21}, L"Выбрать", W, kNone, kNone, true, true},
};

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

// Where the control really is: a window's own rectangle in its parent's client area.
Box PlacedBox(const ui::Control& control) {
    if (!control.Handle()) return control.Bounds();
    RECT area;
    GetWindowRect(control.Handle(), &area);
    MapWindowPoints(nullptr, GetParent(control.Handle()), reinterpret_cast<POINT*>(&area), 2);
    return {area.left, area.top, area.right - area.left, area.bottom - area.top};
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

std::string Describe(const Box& box) {
    return std::to_string(box.left) + "," + std::to_string(box.top) + "," + std::to_string(box.width) + "," +
           std::to_string(box.height);
}

class LayoutTest : public test::WizardFixture {};

TEST_F(LayoutTest, EveryControlAsLaidOut) {
    WizardWindow& wizard = Start();
    std::vector<std::string> expectedNames{"wizard"};
    for (const Row& row : kExpected) {
        SCOPED_TRACE(row.name);
        expectedNames.push_back(row.name);
        ui::Control* control = wizard.Find<ui::Control>(row.name);
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(KindOf(*control), row.kind);
        ASSERT_NE(control->Parent(), nullptr);
        EXPECT_EQ(control->Parent()->Name(), row.parent);
        if (control->Handle()) {
            EXPECT_EQ(GetParent(control->Handle()), control->Parent()->Handle()) << "the window's parent";
        }
        if (control->Handle() && KindOf(*control) != "panel") {  // panels show no text
            HFONT font = reinterpret_cast<HFONT>(SendMessageW(control->Handle(), WM_GETFONT, 0, 0));
            EXPECT_EQ(font, ui::GetFont(row.font)) << "font of the window";
        }
        EXPECT_EQ(control->Appearance().font, row.font);

        Box expected = row.box == kFill ? wizard.ClientBox() : row.box;
        if (expected.height == kTextHeight) expected.height = TextHeight(*control, expected.width);
        if (expected.height == kSystemHeight) {
            expected.height = PlacedBox(*control).height;
            EXPECT_NEAR(expected.height, 19, 3) << "closed, not dropped down";
        }
        EXPECT_EQ(Describe(PlacedBox(*control)), Describe(expected));

        if (row.text) EXPECT_EQ(Narrow(control->Text()), Narrow(row.text));
        EXPECT_EQ(control->Appearance().textColor, row.ink);
        EXPECT_EQ(control->Appearance().background, row.background);
        EXPECT_EQ(control->Visible(), row.visible);
        EXPECT_EQ(control->Enabled(), row.enabled);
    }
    std::vector<std::string> made;
    for (const auto& [name, control] : wizard.Controls()) made.push_back(name);
    std::sort(expectedNames.begin(), expectedNames.end());
    EXPECT_EQ(made, expectedNames) << "no control more or less than the layout has";

    EXPECT_TRUE(wizard.driverCheckBox->Checked());
    EXPECT_EQ(wizard.progressBar->Max(), 100);
    EXPECT_EQ(wizard.progressBar->Position(), 0);
    EXPECT_TRUE(Control("progressPanel").Appearance().raised);
    EXPECT_TRUE(Control("folderChooser").Appearance().raised);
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
        {"connectionPage", false, {"connectionBackButton", "checkConnectionButton", "clientCodeEdit", "passwordEdit", "proxyAddressEdit", "proxyLoginEdit", "proxyPasswordEdit", "proxyPortEdit"}},
        {"installPage", false, {"installBackButton", "installButton", "installFolderEdit", "frontDeskFolderEdit", "driverCheckBox"}},
        {"installPage", false, {"installBackButton", "installButton", "installFolderEdit", "frontDeskFolderEdit", "driverCheckBox"}, true},
        {"installPage", true,
         {"installBackButton", "installButton", "installFolderEdit", "frontDeskFolderEdit", "driverCheckBox", "chooserCloseButton", "folderList", "driveList",
          "chooserSelectButton"}},
        {"finishPage", false, {"openControlPanelButton"}},
    };
    WizardWindow& wizard = Start();
    EXPECT_EQ(GetFocus(), Control("startButton").Handle()) << "the keyboard starts on the welcome page's button";
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.page) + (c.chooserOpen ? " with the chooser" : "") +
                     (c.progressShown ? " with the progress panel" : ""));
        for (const char* page : {"welcomePage", "checkPage", "connectionPage", "installPage", "finishPage"}) Control(page).Hide();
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
    Start();
    for (const char* name : {"clientCodeEdit", "passwordEdit", "installFolderEdit", "frontDeskFolderEdit", "proxyAddressEdit", "proxyLoginEdit", "proxyPasswordEdit", "proxyPortEdit"}) {
        SCOPED_TRACE(name);
        HWND edit = Control(name).Handle();
        const LONG style = GetWindowLongW(edit, GWL_STYLE);
        EXPECT_FALSE(GetWindowLongW(edit, GWL_EXSTYLE) & WS_EX_CLIENTEDGE) << "not sunken (RenderTest sees the thin line)";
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
    EXPECT_EQ(std::wstring(caption), L"Мастер подключения к медицинскому серверу ZEMTA ");
    EXPECT_EQ(wizard.Appearance().font, FontKind::Window);
    EXPECT_NE(SendMessageW(wizard.Handle(), WM_GETICON, ICON_SMALL, 0), 0);
    EXPECT_NE(SendMessageW(wizard.Handle(), WM_GETICON, ICON_BIG, 0), 0);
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
