// The form's place on the area that spans all monitors, whatever the monitors' layout.

#include <gtest/gtest.h>

#include <string>

#include "ui/Form.h"

namespace vel::ui {
namespace {

struct Layout {
    const char* name;
    Box area;  // SM_XVIRTUALSCREEN, SM_YVIRTUALSCREEN, SM_CXVIRTUALSCREEN, SM_CYVIRTUALSCREEN
    int width;
    int height;
    int left;
    int top;
};

// The window is 500 x 400 unless a row says otherwise.
constexpr Layout kLayouts[] = {
    {"PrimaryOnly", {0, 0, 1920, 1080}, 500, 400, 710, 340},
    {"SecondLeftOfPrimary", {-1920, 0, 3840, 1080}, 500, 400, -250, 340},
    {"SecondAbovePrimary", {0, -1080, 1920, 2160}, 500, 400, 710, -200},
    {"SecondRightOfPrimary", {0, 0, 3840, 1080}, 500, 400, 1670, 340},
    // A 1280 x 1024 monitor left of a 1920 x 1080 primary, its top 200 pixels higher.
    {"MixedSizesLeftAndHigher", {-1280, -200, 3200, 1280}, 500, 400, 70, 240},
    {"OddRoomHalvedTowardZero", {-1, -1, 1025, 769}, 500, 400, 261, 183},
    {"WindowWiderThanTheArea", {-800, 0, 1600, 300}, 2000, 400, -800, 0},
};

class CentringTest : public testing::TestWithParam<Layout> {};

TEST_P(CentringTest, CentresOnTheAreaFromItsOwnOrigin) {
    const Layout& layout = GetParam();
    const Box at = CentredOn(layout.area, layout.width, layout.height);
    EXPECT_EQ(at.left, layout.left);
    EXPECT_EQ(at.top, layout.top);
    EXPECT_EQ(at.width, layout.width);
    EXPECT_EQ(at.height, layout.height);
    // Never left of or above the area, whatever its size.
    EXPECT_GE(at.left, layout.area.left);
    EXPECT_GE(at.top, layout.area.top);
}

INSTANTIATE_TEST_SUITE_P(Monitors, CentringTest, testing::ValuesIn(kLayouts),
                         [](const testing::TestParamInfo<Layout>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vel::ui
