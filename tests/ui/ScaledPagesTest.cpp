// The wizard at the display scale of the process (the prefix's, set by scripts/wine-scale;
// VEL_EXPECTED_DPI names it, 96 when unset), scene by scene: the window's outer size, every
// control's box against the scaling rule, every label's text inside its box with the font in
// use, and the page picture drawn for the scale and shown pixel for pixel, not stretched.
// Also the move to a monitor of another scale (WM_DPICHANGED, sent: Wine has one scale for
// the whole desktop).

#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "main/Layout.h"
#include "main/Resources.h"
#include "support/PlacedBox.h"
#include "support/WizardFixture.h"
#include "ui/Dpi.h"
#include "ui/Form.h"
#include "ui/Label.h"
#include "ui/PageScenes.h"
#include "ui/Picture.h"
#include "ui/WindowShot.h"

namespace vel {
namespace {

using test::Describe;
using test::PlacedBox;

using ui::Box;
using ui::Kind;

int ExpectedDpi() {
    const char* value = std::getenv("VEL_EXPECTED_DPI");
    return value && *value ? std::atoi(value) : ui::kDesignDpi;
}

// Each edge within a pixel of the rule's.
bool Near(const Box& seen, const Box& rule, bool checkHeight = true) {
    auto within = [](int a, int b) { return std::abs(a - b) <= 1; };
    return within(seen.left, rule.left) && within(seen.top, rule.top) &&
           within(seen.left + seen.width, rule.left + rule.width) &&
           (!checkHeight || within(seen.top + seen.height, rule.top + rule.height));
}

// The room the label's text takes with the font of the label's kind at dpi, in a box of that
// width: its wrapped lines, or its one line.
SIZE TextExtent(const ui::Control& label, int width, int dpi) {
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, ui::GetFont(label.Appearance().font, dpi));
    const std::wstring text = label.Text();
    RECT area{0, 0, width, 0};
    const UINT format = label.Appearance().wrap ? DT_WORDBREAK : DT_SINGLELINE;
    DrawTextW(dc, text.c_str(), int(text.size()), &area, DT_CALCRECT | DT_NOPREFIX | format);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return {area.right, area.bottom};
}

// The label's text fits its box at dpi as well as at 96 dpi: inside it where it is inside at
// 96 dpi, and where it reaches out at 96 dpi (Wine's Tahoma is wider than the one the layout
// was made with: one-line labels without a background are drawn whole, past their box) by
// no more than that reach scaled, give or take a pixel of rounding.
void ExpectTextFits(const ui::Control& label, const ui::ControlRow& row, int dpi) {
    const bool wrap = row.look.wrap;
    const Box design = ui::UnscaleBox(label.Bounds(), dpi);
    const SIZE atDesign = TextExtent(label, design.width, ui::kDesignDpi);
    const SIZE atScale = TextExtent(label, label.Bounds().width, dpi);
    const int reach = std::max(0, wrap ? int(atDesign.cy) - design.height : int(atDesign.cx) - design.width);
    const int room = wrap ? label.Bounds().height : label.Bounds().width;
    EXPECT_LE(wrap ? atScale.cy : atScale.cx, room + ui::ScaleEdge(reach, dpi) + 1)
        << (wrap ? "wrapped text higher" : "text wider") << " than its box, " << reach << " px beyond it at 96 dpi";
}

// Boxes that the program sets itself rather than the rule: pages fill the client area, the
// drive list's closed height is the system's, wrapped labels that grow take their text's.
bool HeightFollowsRule(const ui::ControlRow& row) { return row.kind != Kind::DriveComboBox && !row.look.autoHeight; }

void ExpectLaidOutFor(WizardWindow& form, int dpi) {
    SCOPED_TRACE("at " + std::to_string(dpi) + " dpi");
    EXPECT_EQ(form.Dpi(), dpi);
    RECT outer;
    GetWindowRect(form.Handle(), &outer);
    const Box rule = ui::Form::OuterBoxAt(kWindowWidth, kWindowHeight, dpi);
    EXPECT_EQ(outer.right - outer.left, rule.width) << "outer width";
    EXPECT_EQ(outer.bottom - outer.top, rule.height) << "outer height";
    const Box client = form.ClientBox();
    for (const ui::ControlRow& row : WizardLayout()) {
        SCOPED_TRACE(row.name);
        const ui::Control& control = form.Get<ui::Control>(row.name);
        const bool page = row.parent == std::string(kWizardFormName) && row.box.left == 0 && row.box.top == 0;
        const Box expected = page ? client : ui::ScaleBox(row.box, dpi);
        EXPECT_TRUE(Near(PlacedBox(control), expected, HeightFollowsRule(row)))
            << "placed " << Describe(PlacedBox(control)) << ", the rule gives " << Describe(expected);
        if (row.kind == Kind::Label && row.caption) {
            ExpectTextFits(control, row, dpi);
            EXPECT_EQ(control.Font(), ui::GetFont(row.look.font, dpi)) << "the font made for the scale";
        }
        if (row.kind == Kind::Image) {
            BITMAP picture{};
            GetObjectW(ui::JpegResource(row.look.picture, dpi), sizeof(picture), &picture);
            EXPECT_EQ(picture.bmWidth, control.Bounds().width) << "page picture drawn for the scale";
            EXPECT_EQ(picture.bmHeight, control.Bounds().height);
        }
        if (row.kind == Kind::PictureButton) {
            BITMAP picture{};
            GetObjectW(ui::BitmapResource(row.look.picture, dpi), sizeof(picture), &picture);
            EXPECT_EQ(picture.bmWidth, ui::ScaleEdge(16, dpi)) << "folder picture drawn for the scale";
        }
    }
}

class ScaledPagesTest : public test::WizardFixture, public testing::WithParamInterface<size_t> {};

TEST_P(ScaledPagesTest, EachSceneLaidOutAndDrawnForTheScale) {
    const int dpi = ExpectedDpi();
    const test::Scene& scene = test::Scenes()[GetParam()];
    form = std::make_unique<WizardWindow>();
    form->ShowForm();
    scene.prepare(*form, registry);
    EXPECT_TRUE(boxes->shown.empty()) << "a box came up while the scene was made";
    ExpectLaidOutFor(*form, dpi);

    // The screen shows the picture's own pixels where nothing lies over it: drawn for the
    // scale, never stretched by the system.
    const test::Shot shot = test::TakeShot(form->Handle());
    RECT outer;
    GetWindowRect(form->Handle(), &outer);
    ASSERT_EQ(shot.width, outer.right - outer.left);
    for (const char* name : {"welcomePicture", "finishPicture"}) {
        const ui::Control& picture = form->Get<ui::Control>(name);
        if (!picture.Showing()) continue;
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, ui::JpegResource(picture.Appearance().picture, dpi));
        int differing = 0;
        // The figure's area at the left, which no control covers.
        for (int y = ui::ScaleEdge(150, dpi); y < ui::ScaleEdge(250, dpi); y += 3) {
            for (int x = ui::ScaleEdge(20, dpi); x < ui::ScaleEdge(100, dpi); x += 3) {
                POINT at{x, y};
                ClientToScreen(picture.Parent()->Handle(), &at);
                differing += shot.Pixel(at.x - outer.left, at.y - outer.top) != GetPixel(dc, x, y);
            }
        }
        SelectObject(dc, old);
        DeleteDC(dc);
        EXPECT_EQ(differing, 0) << name << ": pixels of the screen unlike the picture's";
    }
}

INSTANTIATE_TEST_SUITE_P(Scenes, ScaledPagesTest, testing::Range<size_t>(0, test::Scenes().size()),
                         [](const testing::TestParamInfo<size_t>& info) {
                             std::string name = test::Scenes()[info.param].name;
                             for (char& c : name) c = c == '-' ? '_' : c;
                             return "Scene" + name;
                         });

class MonitorScaleTest : public test::WizardFixture {};

// A move to a monitor of another scale, and back: laid out again at each, at the place the
// system suggests, and at the start's scale every box exactly as it was.
TEST_F(MonitorScaleTest, LaysTheWindowOutAgainAtTheSuggestedPlace) {
    WizardWindow& wizard = Start();
    const int start = wizard.Dpi();
    std::vector<Box> before;
    for (const ui::ControlRow& row : WizardLayout()) before.push_back(PlacedBox(wizard.Get<ui::Control>(row.name)));
    Click("startButton");
    Click("checkNextButton");  // a page made visible after the start moves along too
    for (int dpi : {144, 120, 192, start}) {
        const Box outer = ui::Form::OuterBoxAt(kWindowWidth, kWindowHeight, dpi);
        RECT suggested{40 + dpi / 8, 30, 40 + dpi / 8 + outer.width, 30 + outer.height};
        SendMessageW(wizard.Handle(), ui::kDpiChangedMessage, MAKEWPARAM(dpi, dpi),
                     reinterpret_cast<LPARAM>(&suggested));
        RECT placed;
        GetWindowRect(wizard.Handle(), &placed);
        EXPECT_EQ(placed.left, suggested.left);
        EXPECT_EQ(placed.top, suggested.top);
        ExpectLaidOutFor(wizard, dpi);
    }
    size_t index = 0;
    for (const ui::ControlRow& row : WizardLayout()) {
        EXPECT_EQ(PlacedBox(wizard.Get<ui::Control>(row.name)), before[index++])
            << row.name << " back at the start's scale";
    }
}

}  // namespace
}  // namespace vel
