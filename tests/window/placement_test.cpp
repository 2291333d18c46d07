// Where a window goes on a screen: kept at its designed place where it fits, moved just
// enough where it does not, its top-left corner in view where it cannot fit at all.
#include "window/placement.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace qz {
// Lets gtest print a ScreenPoint as (x, y) in failure messages; it sits in namespace qz so that
// argument-dependent lookup finds it for EXPECT_EQ.
std::ostream& operator<<(std::ostream& out, const ScreenPoint& point) {
    return out << "(" << point.x << ", " << point.y << ")";
}
} // namespace qz

namespace {

using qz::PlaceWindow;
using qz::ScreenPoint;
using qz::ScreenRect;

// One screen: the window's designed top-left corner, its frame size, the available area as x, y,
// width and height, and the top-left corner PlaceWindow must return for them.
struct PlacementCase {
    std::string name;
    ScreenPoint designed;
    int frameWidth;
    int frameHeight;
    ScreenRect available;
    ScreenPoint expected;
};

// The main window's frame: the 331 x 376 client, the menu bar, a title bar and borders.
constexpr ScreenPoint kMain{601, 149};
// With kMain these put the frame's far edges at x 938 and y 579, so an area of 938 x 579 from the
// origin is the exact fit.
constexpr int kMainWidth = 337;
constexpr int kMainHeight = 430;

class PlacementTest : public testing::TestWithParam<PlacementCase> {};

// The designed place, frame size and area go in as the case gives them; only the returned corner
// is compared.
TEST_P(PlacementTest, Place) {
    const PlacementCase& c = GetParam();
    EXPECT_EQ(PlaceWindow(c.designed, c.frameWidth, c.frameHeight, c.available), c.expected);
}

// Worked cases: on 800 x 600 the frame moves left to 800 - 337 = 463, while 149 + 430 = 579 still
// fits; on 910 x 490 it goes to 910 - 337 = 573 and 490 - 430 = 60. A frame larger than the area
// sits at the area's own top-left corner. An area wholly right of or left of the designed place
// pulls the window just inside its near edge, as 1280 or 0 - 337 = -337.
INSTANTIATE_TEST_SUITE_P(
    Screens, PlacementTest,
    testing::Values(
        PlacementCase{"RoomyScreenKeepsTheDesignedPlace",
                      kMain,
                      kMainWidth,
                      kMainHeight,
                      {0, 0, 1280, 1024},
                      kMain},
        PlacementCase{"ExactFitAtRightAndBottomEdgesStays",
                      kMain,
                      kMainWidth,
                      kMainHeight,
                      {0, 0, 938, 579},
                      kMain},
        PlacementCase{"OnePixelTooNarrowMovesOnePixel",
                      kMain,
                      kMainWidth,
                      kMainHeight,
                      {0, 0, 937, 579},
                      {600, 149}},
        PlacementCase{"Screen800x600MovesLeftOnly",
                      kMain,
                      kMainWidth,
                      kMainHeight,
                      {0, 0, 800, 600},
                      {463, 149}},
        // 1366 x 768 at scale 1.5 is 910 x 512; a 22-pixel panel at the bottom.
        PlacementCase{"Scale150On1366x768WithPanelMovesLeftAndUp",
                      kMain,
                      kMainWidth,
                      kMainHeight,
                      {0, 0, 910, 490},
                      {573, 60}},
        PlacementCase{"PanelOnTheLeftIsNotCovered",
                      {10, 149},
                      kMainWidth,
                      kMainHeight,
                      {48, 0, 1232, 1024},
                      {48, 149}},
        PlacementCase{"TooLargeKeepsTopLeftInView", kMain, 1000, 700, {0, 0, 800, 600}, {0, 0}},
        PlacementCase{"TooLargeBelowATopPanel", kMain, 1000, 700, {0, 24, 800, 576}, {0, 24}},
        PlacementCase{"TooHighOnlyKeepsItsColumnWhereItFits",
                      kMain,
                      kMainWidth,
                      700,
                      {0, 0, 1280, 600},
                      {601, 0}},
        PlacementCase{"ScreenRightOfTheDesignedPlace",
                      kMain,
                      kMainWidth,
                      kMainHeight,
                      {1280, 0, 1024, 768},
                      {1280, 149}},
        PlacementCase{"ScreenLeftOfTheOrigin",
                      kMain,
                      kMainWidth,
                      kMainHeight,
                      {-1024, 0, 1024, 768},
                      {-337, 149}},
        PlacementCase{"InfoWindowOn800x600", {548, 265}, 263, 107, {0, 0, 800, 600}, {537, 265}}),
    [](const testing::TestParamInfo<PlacementCase>& info) { return info.param.name; });

} // namespace
