// What a screen reader hears of each control that a user can reach, on every page, asked as
// a screen reader asks (Active Accessibility: AccessibleObjectFromWindow, accName, accRole):
// the folder buttons, which are pictures without a window of their own, by what they do and
// clickable through it; the fields by the captions beside them; buttons and the check box by
// their own text.

#include <windows.h>

#include <oleacc.h>

#include <string>

#include "main/Layout.h"
#include "support/Utf8.h"
#include "support/WizardFixture.h"
#include "texts/Texts.h"
#include "ui/Caption.h"
#include "ui/Panel.h"

namespace vel {
namespace {

struct Heard {
    const char* control;
    TextId name;
    long role;
};

constexpr long kButton = ROLE_SYSTEM_PUSHBUTTON;
constexpr long kField = ROLE_SYSTEM_TEXT;

// Every control of the layout that takes the keyboard or the mouse.
constexpr Heard kHeard[] = {
    {"startButton", TextId::StartButton, kButton},

    {"checkNextButton", TextId::NextButton, kButton},
    {"checkBackButton", TextId::BackButton, kButton},
    {"removeOldServiceButton", TextId::RemoveServiceButton, kButton},
    {"removeCurrentServiceButton", TextId::RemoveServiceButton, kButton},
    {"recheckButton", TextId::RecheckButton, kButton},

    {"connectionBackButton", TextId::BackButton, kButton},
    {"connectionNextButton", TextId::NextButton, kButton},
    {"checkConnectionButton", TextId::CheckConnectionButton, kButton},
    {"clientCodeEdit", TextId::ClientCodeLabel, kField},
    {"passwordEdit", TextId::PasswordLabel, kField},
    {"proxyAddressEdit", TextId::ProxyAddressLabel, kField},
    {"proxyLoginEdit", TextId::ProxyLoginLabel, kField},
    {"proxyPasswordEdit", TextId::ProxyPasswordLabel, kField},
    {"proxyPortEdit", TextId::ProxyPortLabel, kField},

    {"chooseInstallFolderButton", TextId::ChooseInstallFolderButtonName, kButton},
    {"chooseFrontDeskFolderButton", TextId::ChooseFrontDeskFolderButtonName, kButton},
    {"installBackButton", TextId::BackButton, kButton},
    {"installButton", TextId::InstallButton, kButton},
    {"installFolderEdit", TextId::InstallFolderLabel, kField},
    {"frontDeskFolderEdit", TextId::FrontDeskFolderLabel, kField},
    {"driverCheckBox", TextId::DriverLabel, ROLE_SYSTEM_CHECKBUTTON},
    {"progressBar", TextId::ProgressLabel, ROLE_SYSTEM_PROGRESSBAR},

    {"openControlPanelButton", TextId::OpenControlPanelButton, kButton},

    {"chooserCloseButton", TextId::ChooserCloseButtonName, kButton},
    {"folderList", TextId::ChooserTitle, ROLE_SYSTEM_LIST},
    {"driveList", TextId::DriveListName, ROLE_SYSTEM_COMBOBOX},
    {"chooserSelectButton", TextId::ChooserSelectButton, kButton},
};

// An interface pointer released when it goes.
template <typename T>
struct Held {
    T* object = nullptr;
    ~Held() {
        if (object) object->Release();
    }
    T* operator->() const { return object; }
};

VARIANT ChildId(long id) {
    VARIANT child;
    VariantInit(&child);
    child.vt = VT_I4;
    child.lVal = id;
    return child;
}

std::wstring NameOf(IAccessible* object, long id) {
    BSTR name = nullptr;
    if (FAILED(object->get_accName(ChildId(id), &name)) || !name) return L"(no name)";
    std::wstring text(name, SysStringLen(name));
    SysFreeString(name);
    return text;
}

long RoleOf(IAccessible* object, long id) {
    VARIANT role;
    VariantInit(&role);
    if (FAILED(object->get_accRole(ChildId(id), &role)) || role.vt != VT_I4) return -1;
    return role.lVal;
}

class AccessibleNamesTest : public test::WizardFixture {
protected:
    AccessibleNamesTest() { CoInitialize(nullptr); }
    ~AccessibleNamesTest() override { CoUninitialize(); }
};

TEST_F(AccessibleNamesTest, EveryControlAUserCanReachIsNamedForWhatItIs) {
    WizardWindow& wizard = Start();
    ShowEveryPageOnce();
    for (const Heard& heard : kHeard) {
        SCOPED_TRACE(heard.control);
        ui::Control& control = wizard.Get<ui::Control>(heard.control);
        HWND window = control.Handle() ? control.Handle() : control.Parent()->Handle();
        Held<IAccessible> object;
        ASSERT_EQ(AccessibleObjectFromWindow(window, OBJID_CLIENT, __uuidof(IAccessible),
                                             reinterpret_cast<void**>(&object.object)),
                  S_OK);
        long id = CHILDID_SELF;
        if (!control.Handle()) {
            // A picture button: a simple child of its page's object, found where it lies.
            RECT area = control.Bounds().Rect();
            MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&area), 2);
            VARIANT hit;
            VariantInit(&hit);
            ASSERT_EQ(object->accHitTest(area.left + 2, area.top + 2, &hit), S_OK);
            ASSERT_EQ(hit.vt, VT_I4);
            id = hit.lVal;
            ASSERT_NE(id, CHILDID_SELF);
            long count = 0;
            ASSERT_EQ(object->get_accChildCount(&count), S_OK);
            EXPECT_LE(id, count) << "counted among the page's children";
        }
        EXPECT_EQ(test::Utf8(NameOf(object.object, id)), std::string(Text(heard.name)));
        EXPECT_EQ(RoleOf(object.object, id), heard.role);
    }
}

TEST_F(AccessibleNamesTest, EveryReachableControlOfTheLayoutIsHeard) {
    for (const ui::ControlRow& row : WizardLayout()) {
        const bool reachable = row.kind == ui::Kind::Button || row.kind == ui::Kind::PictureButton ||
                               row.kind == ui::Kind::Edit || row.kind == ui::Kind::CheckBox ||
                               row.kind == ui::Kind::ProgressBar || row.kind == ui::Kind::DirectoryListBox ||
                               row.kind == ui::Kind::DriveComboBox;
        if (!reachable) continue;
        bool listed = false;
        for (const Heard& heard : kHeard) listed |= heard.control == std::string(row.name);
        EXPECT_TRUE(listed) << row.name << " has no line in the table of what a screen reader hears";
    }
}

TEST_F(AccessibleNamesTest, APictureButtonIsClickedThroughItsObject) {
    WizardWindow& wizard = Start();
    Click("startButton");
    Click("checkNextButton");
    wizard.connectionNextButton->SetEnabled(true);
    Click("connectionNextButton");
    ASSERT_EQ(CurrentPage(), "installPage");
    Held<IAccessible> page;
    ASSERT_EQ(AccessibleObjectFromWindow(wizard.installPage->Handle(), OBJID_CLIENT, __uuidof(IAccessible),
                                         reinterpret_cast<void**>(&page.object)),
              S_OK);
    long count = 0;
    ASSERT_EQ(page->get_accChildCount(&count), S_OK);
    long button = 0;
    for (long id = 1; id <= count; ++id) {
        if (NameOf(page.object, id) == ui::Caption(TextId::ChooseInstallFolderButtonName)) button = id;
    }
    ASSERT_NE(button, 0) << "the folder button is among the page's children";
    EXPECT_FALSE(wizard.folderChooser->Visible());
    EXPECT_EQ(page->accDoDefaultAction(ChildId(button)), S_OK);
    EXPECT_TRUE(wizard.folderChooser->Visible()) << "the chooser opened, as a click opens it";
}

}  // namespace
}  // namespace vel
