// The layout of the wizard window: every control with its kind, parent, box (pixels at
// 96 dpi, from the top-left of the parent's client area), caption's text id, look, first state
// and keyboard order. Graphic rows are painted in the order given, lowest first. Then the
// binding table, and the checks that it and the layout agree, made when this file compiles.

#include "main/Layout.h"

#include <cstddef>
#include <optional>
#include <string_view>

#include "main/Resources.h"
#include "main/WizardWindow.h"
#include "texts/Texts.h"

namespace vel {
namespace {

using ui::Align;
using ui::FontKind;
using ui::Kind;
using ui::Look;
using ui::Rgb;

// Colours given by their red, green and blue components, from 0 to 255. They are used only by the
// looks and rows in this file: maroon for the warnings and the "found" labels, yellow for the
// "found" text, and lime for the "not found" labels.
constexpr ui::Color kMaroon = Rgb(128, 0, 0);
constexpr ui::Color kYellow = Rgb(255, 255, 0);
constexpr ui::Color kLime = Rgb(0, 255, 0);
// The progress panel and its status label share this background, so the label's box blends into
// the panel around it. Silver sits behind the driver check box only.
constexpr ui::Color kMoneyGreen = Rgb(192, 220, 192);
constexpr ui::Color kSilver = Rgb(192, 192, 192);

// Shared by the five page panels, which all stack at the same box, so any page shown covers the
// others fully.
constexpr Look kPage{.background = ui::kWindowColor};
// Used by the four page titles: the welcome, check, connection and install pages. The finish page
// has no title row, since its message is part of its picture.
constexpr Look kTitle{.font = FontKind::Title, .align = Align::Right, .wrap = true};
// The proxy hint's look keeps its box's height as laid out.
constexpr Look kWarning{.textColor = kMaroon, .wrap = true};
// This is kWarning with autoHeight set. Only the welcome page's administrator warning uses it: the
// 39-pixel label sits 4 pixels inside its 49-pixel bevel.
constexpr Look kWarningGrowing{.textColor = kMaroon, .wrap = true, .autoHeight = true};
// Looks of the system check's result labels: yellow on maroon for a service found, window text on
// lime for one not found. All four of these labels start hidden, so the check itself decides which
// of them shows.
constexpr Look kFound{.textColor = kYellow, .background = kMaroon};
constexpr Look kNotFound{.textColor = ui::kWindowTextColor, .background = kLime};
// A picture look names a resource id. The step picture fills the first four pages at 500 by 313.
// The finish picture fills the finish page, and the folder bitmap faces the two folder buttons.
constexpr Look kStepPicture{.picture = IDR_STEP_PICTURE};
constexpr Look kFinishPicture{.picture = IDR_FINISH_PICTURE};
constexpr Look kFolderPicture{.picture = IDB_FOLDER};
// Flat edges for the connection fields and the folder list.
constexpr Look kFlat{.flat = true};
// Used for the two folder fields on the install page: they can't be typed into, so their text
// changes only through the code, on entering the page or from the folder chooser.
constexpr Look kFlatReadOnly{.flat = true, .readOnly = true};
// Bold face for the "Установить" button and the chooser's close button.
constexpr Look kBold{.font = FontKind::Bold};

// The two tables are read row by row: kept as written, one control or binding to a row.
// clang-format off
constexpr ui::ControlRow kRows[] = {
    // Pages fill the client area (set at creation); the chooser keeps its place.
    {.kind = Kind::Panel, .name = "welcomePage", .parent = "wizard", .box = {0, 0, 500, 313},
     .look = kPage, .tabOrder = 0},
    {.kind = Kind::Panel, .name = "checkPage", .parent = "wizard", .box = {0, 0, 500, 313},
     .look = kPage, .visible = false, .tabOrder = 1},
    {.kind = Kind::Panel, .name = "connectionPage", .parent = "wizard", .box = {0, 0, 500, 313},
     .look = kPage, .visible = false, .tabOrder = 2},
    {.kind = Kind::Panel, .name = "installPage", .parent = "wizard", .box = {0, 0, 500, 313},
     .look = kPage, .visible = false, .tabOrder = 3},
    {.kind = Kind::Panel, .name = "finishPage", .parent = "wizard", .box = {0, 0, 500, 313},
     .look = kPage, .visible = false, .tabOrder = 4},
    {.kind = Kind::Panel, .name = "folderChooser", .parent = "wizard", .box = {72, 48, 361, 257},
     .look = {.background = ui::kFaceColor, .raised = true, .floating = true}, .visible = false, .tabOrder = 5},

    // Welcome page.
    {.kind = Kind::Image, .name = "welcomePicture", .parent = "welcomePage", .box = {0, 0, 500, 313},
     .look = kStepPicture},
    {.kind = Kind::Label, .name = "welcomeTitle", .parent = "welcomePage", .box = {120, 16, 361, 41},
     .caption = TextId::WelcomeTitle, .look = kTitle},
    {.kind = Kind::Bevel, .name = "adminWarningFrame", .parent = "welcomePage", .box = {192, 112, 273, 49}},
    {.kind = Kind::Label, .name = "adminWarning", .parent = "welcomePage", .box = {198, 116, 259, 39},
     .caption = TextId::AdminWarning, .look = kWarningGrowing},
    {.kind = Kind::Label, .name = "copyrightLabel", .parent = "welcomePage", .box = {143, 287, 221, 11},
     .caption = TextId::Copyright, .look = {.font = FontKind::Small}},
    {.kind = Kind::Button, .name = "startButton", .parent = "welcomePage", .box = {376, 280, 115, 25},
     .caption = TextId::StartButton, .tabOrder = 0},

    // System check page.
    {.kind = Kind::Image, .name = "checkPicture", .parent = "checkPage", .box = {0, 0, 500, 313},
     .look = kStepPicture},
    {.kind = Kind::Label, .name = "checkTitle", .parent = "checkPage", .box = {160, 16, 321, 41},
     .caption = TextId::CheckTitle, .look = kTitle},
    {.kind = Kind::Label, .name = "oldServiceCaption", .parent = "checkPage", .box = {184, 72, 164, 13},
     .caption = TextId::OldServiceSearchLabel},
    {.kind = Kind::Label, .name = "currentServiceCaption", .parent = "checkPage", .box = {184, 120, 208, 13},
     .caption = TextId::CurrentServiceSearchLabel},
    {.kind = Kind::Label, .name = "oldServiceFoundLabel", .parent = "checkPage", .box = {288, 96, 120, 13},
     .caption = TextId::OldServiceFoundLabel, .look = kFound, .visible = false},
    {.kind = Kind::Label, .name = "currentServiceFoundLabel", .parent = "checkPage", .box = {240, 144, 164, 13},
     .caption = TextId::CurrentServiceFoundLabel, .look = kFound, .visible = false},
    {.kind = Kind::Label, .name = "oldServiceNotFoundLabel", .parent = "checkPage", .box = {416, 72, 74, 13},
     .caption = TextId::OldServiceNotFoundLabel, .look = kNotFound, .visible = false},
    {.kind = Kind::Label, .name = "currentServiceNotFoundLabel", .parent = "checkPage", .box = {416, 120, 71, 13},
     .caption = TextId::CurrentServiceNotFoundLabel, .look = kNotFound, .visible = false},
    {.kind = Kind::Button, .name = "checkNextButton", .parent = "checkPage", .box = {424, 280, 67, 25},
     .caption = TextId::NextButton, .enabled = false, .tabOrder = 0},
    {.kind = Kind::Button, .name = "checkBackButton", .parent = "checkPage", .box = {352, 280, 67, 25},
     .caption = TextId::BackButton, .tabOrder = 1},
    {.kind = Kind::Button, .name = "removeOldServiceButton", .parent = "checkPage", .box = {416, 91, 75, 22},
     .caption = TextId::RemoveServiceButton, .visible = false, .tabOrder = 2},
    {.kind = Kind::Button, .name = "removeCurrentServiceButton", .parent = "checkPage", .box = {416, 138, 75, 22},
     .caption = TextId::RemoveServiceButton, .visible = false, .tabOrder = 3},
    {.kind = Kind::Button, .name = "recheckButton", .parent = "checkPage", .box = {392, 200, 99, 25},
     .caption = TextId::RecheckButton, .tabOrder = 4},

    // Connection page.
    {.kind = Kind::Image, .name = "connectionPicture", .parent = "connectionPage", .box = {0, 0, 500, 313},
     .look = kStepPicture},
    {.kind = Kind::Label, .name = "connectionTitle", .parent = "connectionPage", .box = {184, 12, 297, 41},
     .caption = TextId::ConnectionTitle, .look = kTitle},
    {.kind = Kind::Bevel, .name = "accountFrame", .parent = "connectionPage", .box = {184, 60, 113, 101}},
    {.kind = Kind::Label, .name = "clientCodeCaption", .parent = "connectionPage", .box = {206, 71, 65, 13},
     .caption = TextId::ClientCodeLabel},
    {.kind = Kind::Label, .name = "passwordCaption", .parent = "connectionPage", .box = {220, 117, 37, 13},
     .caption = TextId::PasswordLabel},
    {.kind = Kind::Label, .name = "proxyAddressCaption", .parent = "connectionPage", .box = {311, 67, 48, 13},
     .caption = TextId::ProxyAddressLabel},
    {.kind = Kind::Label, .name = "proxyLoginCaption", .parent = "connectionPage", .box = {327, 91, 30, 13},
     .caption = TextId::ProxyLoginLabel},
    {.kind = Kind::Label, .name = "proxyPasswordCaption", .parent = "connectionPage", .box = {321, 115, 37, 13},
     .caption = TextId::ProxyPasswordLabel},
    {.kind = Kind::Label, .name = "proxyPortCaption", .parent = "connectionPage", .box = {334, 139, 25, 13},
     .caption = TextId::ProxyPortLabel},
    {.kind = Kind::Bevel, .name = "proxyFrame", .parent = "connectionPage", .box = {304, 60, 177, 101}},
    {.kind = Kind::Label, .name = "proxyHint", .parent = "connectionPage", .box = {176, 240, 305, 39},
     .caption = TextId::ProxyHint, .look = kWarning},
    {.kind = Kind::Label, .name = "supportHint", .parent = "connectionPage", .box = {176, 208, 305, 33},
     .caption = TextId::SupportHint,
     .look = {.font = FontKind::Bold, .wrap = true}},
    {.kind = Kind::Button, .name = "connectionBackButton", .parent = "connectionPage", .box = {352, 280, 67, 25},
     .caption = TextId::BackButton, .tabOrder = 0},
    {.kind = Kind::Button, .name = "connectionNextButton", .parent = "connectionPage", .box = {424, 280, 67, 25},
     .caption = TextId::NextButton, .enabled = false, .tabOrder = 1},
    {.kind = Kind::Button, .name = "checkConnectionButton", .parent = "connectionPage", .box = {344, 176, 139, 25},
     .caption = TextId::CheckConnectionButton, .tabOrder = 2},
    {.kind = Kind::Edit, .name = "clientCodeEdit", .parent = "connectionPage", .box = {196, 91, 87, 17},
     .look = kFlat, .tabOrder = 3,
     .accessibleName = TextId::ClientCodeLabel},
    {.kind = Kind::Edit, .name = "passwordEdit", .parent = "connectionPage", .box = {196, 136, 87, 17},
     .look = kFlat, .tabOrder = 4,
     .accessibleName = TextId::PasswordLabel},
    {.kind = Kind::Edit, .name = "proxyAddressEdit", .parent = "connectionPage", .box = {362, 64, 111, 19},
     .look = kFlat, .tabOrder = 5,
     .accessibleName = TextId::ProxyAddressLabel},
    {.kind = Kind::Edit, .name = "proxyLoginEdit", .parent = "connectionPage", .box = {362, 88, 111, 19},
     .look = kFlat, .tabOrder = 6,
     .accessibleName = TextId::ProxyLoginLabel},
    {.kind = Kind::Edit, .name = "proxyPasswordEdit", .parent = "connectionPage", .box = {362, 112, 111, 19},
     .look = kFlat, .tabOrder = 7,
     .accessibleName = TextId::ProxyPasswordLabel},
    {.kind = Kind::Edit, .name = "proxyPortEdit", .parent = "connectionPage", .box = {362, 136, 51, 19},
     .look = kFlat, .tabOrder = 8,
     .accessibleName = TextId::ProxyPortLabel},

    // Install page.
    {.kind = Kind::Image, .name = "installPicture", .parent = "installPage", .box = {0, 0, 500, 313},
     .look = kStepPicture},
    {.kind = Kind::Label, .name = "installTitle", .parent = "installPage", .box = {184, 16, 297, 41},
     .caption = TextId::InstallTitle, .look = kTitle},
    {.kind = Kind::PictureButton, .name = "chooseInstallFolderButton", .parent = "installPage", .box = {459, 76, 23, 20},
     .look = kFolderPicture,
     .accessibleName = TextId::ChooseInstallFolderButtonName},
    {.kind = Kind::Label, .name = "installFolderCaption", .parent = "installPage", .box = {181, 60, 161, 13},
     .caption = TextId::InstallFolderLabel},
    {.kind = Kind::PictureButton, .name = "chooseFrontDeskFolderButton", .parent = "installPage", .box = {459, 120, 23, 20},
     .look = kFolderPicture,
     .accessibleName = TextId::ChooseFrontDeskFolderButtonName},
    {.kind = Kind::Label, .name = "frontDeskFolderCaption", .parent = "installPage", .box = {181, 102, 227, 13},
     .caption = TextId::FrontDeskFolderLabel},
    {.kind = Kind::Label, .name = "driverCaption", .parent = "installPage", .box = {205, 149, 179, 13},
     .caption = TextId::DriverLabel},
    {.kind = Kind::Button, .name = "installBackButton", .parent = "installPage", .box = {336, 280, 67, 25},
     .caption = TextId::BackButton, .tabOrder = 0},
    {.kind = Kind::Button, .name = "installButton", .parent = "installPage", .box = {408, 280, 83, 25},
     .caption = TextId::InstallButton, .look = kBold, .tabOrder = 1},
    {.kind = Kind::Edit, .name = "installFolderEdit", .parent = "installPage", .box = {181, 77, 273, 19},
     .look = kFlatReadOnly, .tabOrder = 2,
     .accessibleName = TextId::InstallFolderLabel},
    {.kind = Kind::Edit, .name = "frontDeskFolderEdit", .parent = "installPage", .box = {181, 119, 273, 19},
     .look = kFlatReadOnly, .tabOrder = 3,
     .accessibleName = TextId::FrontDeskFolderLabel},
    {.kind = Kind::Panel, .name = "progressPanel", .parent = "installPage", .box = {184, 228, 305, 41},
     .look = {.background = kMoneyGreen, .raised = true}, .visible = false, .tabOrder = 4},
    {.kind = Kind::CheckBox, .name = "driverCheckBox", .parent = "installPage", .box = {183, 147, 18, 17},
     .caption = TextId::DriverLabel, .look = {.background = kSilver}, .checked = true, .tabOrder = 5},

    // Progress panel.
    {.kind = Kind::Label, .name = "progressCaption", .parent = "progressPanel", .box = {3, 6, 75, 13},
     .caption = TextId::ProgressLabel},
    {.kind = Kind::Label, .name = "progressStatusLabel", .parent = "progressPanel", .box = {82, 7, 215, 13},
     .caption = TextId::ProgressStatusBlank, .look = {.background = kMoneyGreen}},
    {.kind = Kind::ProgressBar, .name = "progressBar", .parent = "progressPanel", .box = {1, 25, 303, 15},
     .tabOrder = 0,
     .accessibleName = TextId::ProgressLabel},

    // Finish page: its message is part of its picture.
    {.kind = Kind::Image, .name = "finishPicture", .parent = "finishPage", .box = {0, 0, 500, 313},
     .look = kFinishPicture},
    {.kind = Kind::Button, .name = "openControlPanelButton", .parent = "finishPage", .box = {328, 280, 161, 25},
     .caption = TextId::OpenControlPanelButton, .tabOrder = 0},

    // Folder chooser.
    {.kind = Kind::Label, .name = "chooserTitle", .parent = "folderChooser", .box = {8, 5, 65, 13},
     .caption = TextId::ChooserTitle, .look = {.background = ui::kFaceColor}},
    {.kind = Kind::Button, .name = "chooserCloseButton", .parent = "folderChooser", .box = {330, 1, 22, 21},
     .caption = TextId::ChooserCloseButton, .look = kBold, .tabOrder = 0,
     .accessibleName = TextId::ChooserCloseButtonName},
    {.kind = Kind::DirectoryListBox, .name = "folderList", .parent = "folderChooser", .box = {8, 24, 345, 201},
     .look = kFlat, .tabOrder = 1,
     .accessibleName = TextId::ChooserTitle},
    {.kind = Kind::DriveComboBox, .name = "driveList", .parent = "folderChooser", .box = {8, 232, 129, 19},
     .tabOrder = 2,
     .accessibleName = TextId::DriveListName},
    {.kind = Kind::Button, .name = "chooserSelectButton", .parent = "folderChooser", .box = {276, 231, 75, 21},
     .caption = TextId::ChooserSelectButton, .tabOrder = 3},
};

// The controls that the window's code reaches: its member, its click handler, or both. Every
// clickable control of the layout has its handler here.
constexpr ControlBinding kBindings[] = {
    // Pages, and the panels laid over them.
    {.name = "welcomePage", .member = &WizardControls::welcomePage},
    {.name = "checkPage", .member = &WizardControls::checkPage},
    {.name = "connectionPage", .member = &WizardControls::connectionPage},
    {.name = "installPage", .member = &WizardControls::installPage},
    {.name = "finishPage", .member = &WizardControls::finishPage},
    {.name = "progressPanel", .member = &WizardControls::progressPanel},
    {.name = "folderChooser", .member = &WizardControls::folderChooser},

    // Welcome page.
    {.name = "startButton", .onClick = &WizardWindow::OnStartClick},

    // System check page.
    {.name = "oldServiceFoundLabel", .member = &WizardControls::oldServiceFoundLabel},
    {.name = "oldServiceNotFoundLabel", .member = &WizardControls::oldServiceNotFoundLabel},
    {.name = "currentServiceFoundLabel", .member = &WizardControls::currentServiceFoundLabel},
    {.name = "currentServiceNotFoundLabel", .member = &WizardControls::currentServiceNotFoundLabel},
    {.name = "checkNextButton", .member = &WizardControls::checkNextButton, .onClick = &WizardWindow::OnCheckNextClick},
    {.name = "checkBackButton", .onClick = &WizardWindow::OnCheckBackClick},
    {.name = "removeOldServiceButton", .member = &WizardControls::removeOldServiceButton,
     .onClick = &WizardWindow::OnRemoveOldServiceClick},
    {.name = "removeCurrentServiceButton", .member = &WizardControls::removeCurrentServiceButton,
     .onClick = &WizardWindow::OnRemoveCurrentServiceClick},
    {.name = "recheckButton", .onClick = &WizardWindow::OnRecheckClick},

    // Connection page.
    {.name = "connectionBackButton", .onClick = &WizardWindow::OnConnectionBackClick},
    {.name = "connectionNextButton", .member = &WizardControls::connectionNextButton,
     .onClick = &WizardWindow::OnConnectionNextClick},
    {.name = "checkConnectionButton", .onClick = &WizardWindow::OnCheckConnectionClick},
    {.name = "clientCodeEdit", .member = &WizardControls::clientCodeEdit},
    {.name = "passwordEdit", .member = &WizardControls::passwordEdit},
    {.name = "proxyAddressEdit", .member = &WizardControls::proxyAddressEdit},
    {.name = "proxyLoginEdit", .member = &WizardControls::proxyLoginEdit},
    {.name = "proxyPasswordEdit", .member = &WizardControls::proxyPasswordEdit},
    {.name = "proxyPortEdit", .member = &WizardControls::proxyPortEdit},

    // Install page and its progress panel.
    {.name = "chooseInstallFolderButton", .onClick = &WizardWindow::OnChooseInstallFolderClick},
    {.name = "chooseFrontDeskFolderButton", .onClick = &WizardWindow::OnChooseFrontDeskFolderClick},
    {.name = "installBackButton", .onClick = &WizardWindow::OnInstallBackClick},
    {.name = "installButton", .onClick = &WizardWindow::OnInstallClick},
    {.name = "installFolderEdit", .member = &WizardControls::installFolderEdit},
    {.name = "frontDeskFolderEdit", .member = &WizardControls::frontDeskFolderEdit},
    {.name = "driverCheckBox", .member = &WizardControls::driverCheckBox},
    {.name = "progressStatusLabel", .member = &WizardControls::progressStatusLabel},
    {.name = "progressBar", .member = &WizardControls::progressBar},

    // Finish page.
    {.name = "openControlPanelButton", .onClick = &WizardWindow::OnOpenControlPanelClick},

    // Folder chooser.
    {.name = "chooserCloseButton", .onClick = &WizardWindow::OnChooserCloseClick},
    {.name = "folderList", .member = &WizardControls::folderList},
    {.name = "driveList", .member = &WizardControls::driveList},
    {.name = "chooserSelectButton", .onClick = &WizardWindow::OnChooserSelectClick},
};
// clang-format on

// The checks, made by the compiler over the two tables.

constexpr const ui::ControlRow* FindRow(std::string_view name) {
    // A linear search that returns the address of the first row with this name. Because the match
    // is the first one, a later row that repeats a name finds the earlier row, which is what
    // RowNamesAreUnique relies on. It runs at compile time inside the static_asserts below.
    for (const ui::ControlRow& row : kRows) {
        if (row.name == name) return &row;
    }
    // There is no such row. This is always the result for the form's own name, because the form is
    // not a row of the table.
    return nullptr;
}

// The kind of control that a member's type stands for; none for no member.
constexpr std::optional<Kind> KindOf(std::monostate) { return std::nullopt; }
// There is one overload for each pointer-to-member type that a binding can hold, and overload
// resolution picks the Kind from the member's declared type. Each alternative of the binding's
// member variant needs an overload here, or MemberKind does not compile. Image, Bevel and
// PictureButton have none, so no member can be bound to those kinds.
constexpr std::optional<Kind> KindOf(ui::Panel* WizardControls::*) { return Kind::Panel; }
constexpr std::optional<Kind> KindOf(ui::Label* WizardControls::*) { return Kind::Label; }
constexpr std::optional<Kind> KindOf(ui::Button* WizardControls::*) { return Kind::Button; }
constexpr std::optional<Kind> KindOf(ui::Edit* WizardControls::*) { return Kind::Edit; }
constexpr std::optional<Kind> KindOf(ui::CheckBox* WizardControls::*) { return Kind::CheckBox; }
constexpr std::optional<Kind> KindOf(ui::ProgressBar* WizardControls::*) { return Kind::ProgressBar; }
constexpr std::optional<Kind> KindOf(ui::DirectoryListBox* WizardControls::*) { return Kind::DirectoryListBox; }
constexpr std::optional<Kind> KindOf(ui::DriveComboBox* WizardControls::*) { return Kind::DriveComboBox; }

// Visits whichever alternative the binding holds. For example, checkNextButton's binding holds a
// ui::Button* member pointer and yields Kind::Button, while a binding holding std::monostate
// yields an empty result.
constexpr std::optional<Kind> MemberKind(const ControlBinding& binding) {
    return std::visit([](auto member) { return KindOf(member); }, binding.member);
}

// Only buttons and picture buttons count as taking clicks. The driver check box is a CheckBox, so
// it needs no handler, and binding a handler to it would fail EveryBindingNamesARowOfItsKind.
constexpr bool Clickable(Kind kind) { return kind == Kind::Button || kind == Kind::PictureButton; }

// Each row must be the row that FindRow returns for its own name. A duplicate finds the earlier
// row, so the two addresses differ. A row may not take the form's name either, because a parent of
// that name means the form itself.
constexpr bool RowNamesAreUnique() {
    for (const ui::ControlRow& row : kRows) {
        if (FindRow(row.name) != &row || row.name == std::string_view(kWizardFormName)) return false;
    }
    return true;
}

// A row's parent must be the form or a Panel row. FindRow returns null for the form's name, so the
// form's name is tested first. For example, adminWarning names welcomePage as its parent, not the
// bevel it sits in, because a Bevel parent would fail this check.
constexpr bool EveryParentIsTheFormOrAPanel() {
    for (const ui::ControlRow& row : kRows) {
        const ui::ControlRow* parent = FindRow(row.parent);
        if (row.parent != std::string_view(kWizardFormName) && (!parent || parent->kind != Kind::Panel)) return false;
    }
    return true;
}

// Each binding must name an existing row. If the binding has a member, the member's type must
// match the row's kind, as with progressBar's ui::ProgressBar* member on a ProgressBar row. A
// handler may sit only on a Button or PictureButton row.
constexpr bool EveryBindingNamesARowOfItsKind() {
    for (const ControlBinding& binding : kBindings) {
        const ui::ControlRow* row = FindRow(binding.name);
        if (!row) return false;
        if (MemberKind(binding) && *MemberKind(binding) != row->kind) return false;
        if (binding.onClick && !Clickable(row->kind)) return false;
    }
    return true;
}

// Counts the bindings whose name equals this one's, itself included, so each bound name must
// appear exactly once. Each comparison adds 1 when true and 0 when false. Rows with no binding at
// all, such as the titles, are never visited and pass.
constexpr bool EveryRowIsBoundAtMostOnce() {
    for (const ControlBinding& binding : kBindings) {
        int times = 0;
        for (const ControlBinding& other : kBindings) times += binding.name == std::string_view(other.name);
        if (times != 1) return false;
    }
    return true;
}

// Every Button or PictureButton row needs a binding of the same name with a handler. For example,
// the PictureButton chooseInstallFolderButton passes through OnChooseInstallFolderClick, and a new
// button row added without a binding stops the build.
constexpr bool EveryClickableRowHasAHandler() {
    for (const ui::ControlRow& row : kRows) {
        if (!Clickable(row.kind)) continue;
        bool handled = false;
        for (const ControlBinding& binding : kBindings)
            handled |= binding.onClick && binding.name == std::string_view(row.name);
        if (!handled) return false;
    }
    return true;
}

// A field (an edit box, the progress bar) is read out by the text of a label on its own panel.
constexpr bool EveryFieldIsNamedByALabel() {
    // Only edit boxes and the progress bar count as fields. Check boxes, lists and buttons are not
    // checked.
    for (const ui::ControlRow& field : kRows) {
        if (field.kind != Kind::Edit && field.kind != Kind::ProgressBar) continue;
        bool named = false;
        for (const ui::ControlRow& label : kRows) {
            // The label must share the field's parent, and its caption must equal the field's
            // accessibleName. The caption is tested first, so an uncaptioned label never matches
            // an unnamed field. For example, proxyPortEdit names ProxyPortLabel, which
            // proxyPortCaption carries on the connection page, and progressBar's ProgressLabel
            // matches progressCaption on the progress panel.
            named |= label.kind == Kind::Label && label.parent == std::string_view(field.parent) && label.caption &&
                     label.caption == field.accessibleName;
        }
        if (!named) return false;
    }
    return true;
}

// Stands for one field of an aggregate of pointers, whatever the pointer's type.
struct AnyPointer {
    // Converts to a null pointer of any pointer type, so it can initialise any pointer field. It
    // converts to no other type, so it can't fill a field that is not a pointer, and the count
    // below holds only for aggregates of pointers.
    template <typename T>
    constexpr operator T*() const {
        return nullptr;
    }
};

// How many fields an aggregate of pointers has: the most initialisers it accepts.
template <typename Aggregate, typename... Fields>
constexpr std::size_t FieldCount() {
    // Tries to brace-initialise the aggregate with one more AnyPointer than it has accepted so
    // far, and recurses while that compiles. For example, an aggregate of three pointers accepts
    // three initialisers but not four. The test is a requires-expression, so nothing is built at
    // run time.
    if constexpr (requires { Aggregate{Fields{}..., AnyPointer{}}; }) {
        return FieldCount<Aggregate, Fields..., AnyPointer>();
    } else {
        // The last number of initialisers that compiled, which is the number of fields.
        return sizeof...(Fields);
    }
}

// Each member of WizardControls is bound exactly once: the bound members are all different,
// and there are as many of them as WizardControls has fields.
constexpr bool EveryMemberIsBoundOnce() {
    // Counts the bindings that hold a member and rejects any two that hold the same one. With
    // every bound member distinct, the count equals the number of fields only when each field is
    // bound. A field added to WizardControls without a binding therefore makes FieldCount one
    // higher than the count, and the assert below fires.
    std::size_t members = 0;
    for (const ControlBinding& binding : kBindings) {
        if (!MemberKind(binding)) continue;
        ++members;
        for (const ControlBinding& other : kBindings) {
            // A binding skips comparing with itself. Variant equality compares the held
            // alternative first, so a monostate binding never equals a member binding.
            if (&other != &binding && other.member == binding.member) return false;
        }
    }
    return members == FieldCount<WizardControls>();
}

// Each check is a constant expression. A false result stops compilation with its message, so a
// layout and bindings that disagree can't reach run time.
static_assert(RowNamesAreUnique(), "two rows of the layout share a name, or one takes the form's");
static_assert(EveryParentIsTheFormOrAPanel(), "a row's parent is neither the form nor a panel of the layout");
static_assert(EveryBindingNamesARowOfItsKind(),
              "a binding names no row of the layout, its member's type is not the row's kind, or its handler is "
              "on a control that takes no clicks");
static_assert(EveryRowIsBoundAtMostOnce(), "a control has two bindings");
static_assert(EveryClickableRowHasAHandler(), "a button of the layout has no click handler");
static_assert(EveryFieldIsNamedByALabel(), "a field's screen-reader name is not the text of a label beside it");
// Rests on FieldCount, so it holds only while every field of WizardControls is a pointer.
static_assert(EveryMemberIsBoundOnce(), "a member of WizardControls is bound twice, or not at all");

}  // namespace

// Hands out views over tables in static storage, so the spans stay valid for the whole run. Rows
// come in the order written, which is the order that graphic rows are painted, lowest first.
std::span<const ui::ControlRow> WizardLayout() { return kRows; }
// The binding table, in the same order as written above.
std::span<const ControlBinding> WizardBindings() { return kBindings; }

}  // namespace vel
