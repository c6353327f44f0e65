// Every scene of the wizard drawn on the screen: nothing goes to a box, the window has its
// size, and probes at chosen points show that each layer lies where it should (pictures
// under labels and frames, backgrounds and outlines, the chooser over the page).

#include <windows.h>

#include <string>

#include "main/Resources.h"
#include "support/WizardFixture.h"
#include "ui/Picture.h"
#include "ui/PageScenes.h"
#include "ui/WindowShot.h"

namespace vel {
namespace {

// Color: exactly that colour; Line: a grey or black line (the system picks its shade);
// StepPicture, FinishPicture: the page picture's own pixel at that place.
enum class Expect { Color, Line, StepPicture, FinishPicture };

struct Probe {
    const char* scene;
    const char* control;
    int x, y;  // inside the control's box
    Expect expect;
    COLORREF color = 0;
    const char* note = "";
};

COLORREF Sys(int index) { return GetSysColor(index); }

COLORREF PicturePixel(int resource, int x, int y) {
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, ui::JpegResource(resource));
    const COLORREF color = GetPixel(dc, x, y);
    SelectObject(dc, old);
    DeleteDC(dc);
    return color;
}

// One scene a case, each on a fresh registry sandbox.
class RenderTest : public test::WizardFixture, public testing::WithParamInterface<size_t> {
protected:
    // Where a point of a control's box lies in the shot of the window.
    POINT InShot(const std::string& name, int x, int y) {
        ui::Control& control = Control(name);
        POINT point;
        if (control.Handle()) {
            RECT outer;
            GetWindowRect(control.Handle(), &outer);
            point = {outer.left + x, outer.top + y};  // the window's own box, frame included
        } else {
            point = {control.Bounds().left + x, control.Bounds().top + y};
            ClientToScreen(control.Parent()->Handle(), &point);
        }
        RECT window;
        GetWindowRect(form->Handle(), &window);
        return {point.x - window.left, point.y - window.top};
    }
};

TEST_P(RenderTest, DrawsEachLayerInItsPlace) {
    const COLORREF maroon = RGB(128, 0, 0), lime = RGB(0, 255, 0), silver = RGB(192, 192, 192);
    const COLORREF moneyGreen = RGB(192, 220, 192);
    const Probe probes[] = {
        {"1-welcome", "welcomePicture", 2, 2, Expect::StepPicture},
        {"1-welcome", "adminWarningFrame", 0, 20, Expect::Color, Sys(COLOR_BTNSHADOW), "etched: shadow outside"},
        {"1-welcome", "adminWarningFrame", 1, 20, Expect::Color, Sys(COLOR_BTNHIGHLIGHT), "then light inside"},
        {"1-welcome", "adminWarningFrame", 5, 5, Expect::StepPicture, 0, "nothing inside the frame"},
        {"2-check-found", "oldServiceFoundLabel", 0, 0, Expect::Color, maroon},
        {"2-check-found", "currentServiceFoundLabel", 163, 12, Expect::Color, maroon},
        {"2-check-clear", "oldServiceNotFoundLabel", 1, 6, Expect::Color, lime, "leading spaces on lime"},
        {"2-check-clear", "currentServiceNotFoundLabel", 70, 6, Expect::Color, lime, "trailing spaces on lime"},
        {"3-connection", "clientCodeEdit", 0, 8, Expect::Line, 0, "thin single-line border"},
        {"3-connection", "clientCodeEdit", 1, 8, Expect::Color, Sys(COLOR_WINDOW), "and nothing sunken inside it"},
        {"3-connection", "accountFrame", 20, 0, Expect::Color, Sys(COLOR_BTNSHADOW)},
        {"4-install", "chooseInstallFolderButton", 0, 0, Expect::Color, Sys(COLOR_BTNHIGHLIGHT), "raised"},
        {"4-install", "chooseInstallFolderButton", 22, 19, Expect::Color, Sys(COLOR_BTNSHADOW)},
        {"4-install", "chooseInstallFolderButton", 2, 10, Expect::Color, Sys(COLOR_BTNFACE)},
        {"4-install", "installFolderEdit", 1, 9, Expect::Color, Sys(COLOR_WINDOW), "read-only but white"},
        {"4-install", "driverCheckBox", 17, 16, Expect::Color, silver},
        {"4-install-progress", "progressPanel", 0, 0, Expect::Color, Sys(COLOR_BTNHIGHLIGHT), "raised outline"},
        {"4-install-progress", "progressPanel", 304, 40, Expect::Color, Sys(COLOR_BTNSHADOW)},
        {"4-install-progress", "progressPanel", 301, 10, Expect::Color, moneyGreen},
        {"4-install-progress", "progressStatusLabel", 214, 1, Expect::Color, moneyGreen},
        {"4-install-chooser", "folderChooser", 0, 0, Expect::Color, Sys(COLOR_BTNHIGHLIGHT), "over the page"},
        {"4-install-chooser", "folderChooser", 200, 12, Expect::Color, Sys(COLOR_BTNFACE)},
        {"4-install-chooser", "folderChooser", 200, 250, Expect::Color, Sys(COLOR_BTNFACE)},
        {"4-install-chooser", "folderList", 0, 100, Expect::Line, 0, "flat border"},
        {"4-install-chooser", "folderList", 300, 190, Expect::Color, Sys(COLOR_WINDOW)},
        {"6-finish", "finishPicture", 2, 2, Expect::FinishPicture},
        {"6-finish", "finishPicture", 200, 200, Expect::FinishPicture},
    };
    const test::Scene& scene = test::Scenes()[GetParam()];
    form = std::make_unique<WizardWindow>();
    form->ShowForm();
    scene.prepare(*form, registry);
    const test::Shot shot = test::TakeShot(form->Handle());
    ASSERT_EQ(shot.width, 500);
    ASSERT_EQ(shot.height, 340);
    EXPECT_TRUE(boxes->shown.empty()) << "a box came up while the scene was made";
    for (const Probe& probe : probes) {
        if (std::string(probe.scene) != scene.name) continue;
        SCOPED_TRACE(std::string(probe.control) + " at " + std::to_string(probe.x) + "," + std::to_string(probe.y) +
                     " " + probe.note);
        const POINT at = InShot(probe.control, probe.x, probe.y);
        const COLORREF seen = shot.Pixel(at.x, at.y);
        switch (probe.expect) {
        case Expect::Color: EXPECT_EQ(seen, probe.color) << std::hex << seen << " " << probe.color; break;
        case Expect::Line:
            EXPECT_TRUE(GetRValue(seen) == GetGValue(seen) && GetGValue(seen) == GetBValue(seen) &&
                        GetRValue(seen) < 200)
                << std::hex << seen;
            break;
        case Expect::StepPicture:
        case Expect::FinishPicture: {
            const ui::Box box = Control(probe.control).Bounds();
            const int picture = probe.expect == Expect::StepPicture ? IDR_STEP_PICTURE : IDR_FINISH_PICTURE;
            EXPECT_EQ(seen, PicturePixel(picture, box.left + probe.x, box.top + probe.y));
            break;
        }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Scenes, RenderTest, testing::Range<size_t>(0, test::Scenes().size()),
                         [](const testing::TestParamInfo<size_t>& info) {
                             std::string name = test::Scenes()[info.param].name;
                             for (char& c : name) c = c == '-' ? '_' : c;
                             return "Scene" + name;
                         });

}  // namespace
}  // namespace vel
