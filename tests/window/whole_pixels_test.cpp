// The retained images at fractional scales: every drawn line one width all along, the ground
// by nearest neighbour; and the marks' colour on the window's face.
#include "window/contrast.h"
#include "window/whole_pixels.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace qz {
namespace {

// One display scale and the screen width that every one-pixel design line must get at it. The
// scale pair's ratio is the percentage: 120/96 is 125 %.
struct ScaleCase {
    const char* name;
    PixelScale scale;
    std::int32_t width; // the drawn width of every one-pixel line
};

class WholePixelsTest : public testing::TestWithParam<ScaleCase> {};

// Design pictures are 12 x 12 pixels.
constexpr std::int32_t kSide = 12;

// The index of column x of row y in a picture of the given width.
std::size_t At(std::int32_t x, std::int32_t y, std::int32_t width) {
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
           static_cast<std::size_t>(x);
}

std::int32_t ScreenSide(PixelScale scale) {
    // The start of design column 12, one past the last, is the scaled picture's full side.
    return WholePixelStart(kSide, scale);
}

// A vertical line at design column x: the widths of its screen rows.
std::set<std::int32_t> VerticalLineWidths(std::int32_t x, PixelScale scale) {
    // Red column x on a white design. Each screen row's red count goes into a set, so a line of
    // one width all along yields a set with a single element.
    std::vector<Pixel> design(static_cast<std::size_t>(kSide) * kSide, kWhite);
    for (std::int32_t y = 0; y < kSide; ++y) {
        design[At(x, y, kSide)] = kRed;
    }
    const std::int32_t side = ScreenSide(scale);
    const std::vector<Pixel> screen = WholePixelScaled(design, kSide, kSide, side, side, scale);
    std::set<std::int32_t> widths;
    for (std::int32_t y = 0; y < side; ++y) {
        std::int32_t width = 0;
        for (std::int32_t sx = 0; sx < side; ++sx) {
            width += screen[At(sx, y, side)] == kRed ? 1 : 0;
        }
        widths.insert(width);
    }
    return widths;
}

TEST_P(WholePixelsTest, EveryColumnsLineHasOneWidth) {
    // Not the last column: its block reaches the edge.
    for (std::int32_t x = 0; x + 1 < kSide; ++x) {
        // A second width in the set means the line's thickness changes between screen rows.
        EXPECT_EQ(VerticalLineWidths(x, GetParam().scale), std::set<std::int32_t>{GetParam().width})
            << "column " << x;
    }
}

TEST_P(WholePixelsTest, ADiagonalIsUnbrokenAndOfOneThickness) {
    // A black diagonal on transparent ground. Every screen row before the last design row's start
    // must hold at least width black pixels, so the diagonal's steps meet with no gap and no
    // thinner stretch.
    std::vector<Pixel> design(static_cast<std::size_t>(kSide) * kSide, kTransparent);
    for (std::int32_t i = 0; i < kSide; ++i) {
        design[At(i, i, kSide)] = kBlack;
    }
    const PixelScale scale = GetParam().scale;
    const std::int32_t side = ScreenSide(scale);
    const std::vector<Pixel> screen = WholePixelScaled(design, kSide, kSide, side, side, scale);
    for (std::int32_t y = 0; y < WholePixelStart(kSide - 1, scale); ++y) {
        std::int32_t drawn = 0;
        for (std::int32_t sx = 0; sx < side; ++sx) {
            drawn += screen[At(sx, y, side)] == kBlack ? 1 : 0;
        }
        EXPECT_GE(drawn, GetParam().width) << "row " << y;
    }
}

// The widths show the rule for fractional scales. At 125 % the 12 design pixels span 15 screen
// pixels, so some would naturally get 1 screen pixel and others 2, yet every line is expected to
// be 2 wide; at 250 % every line is expected to be 3 wide.
INSTANTIATE_TEST_SUITE_P(
    Scales, WholePixelsTest,
    testing::Values(ScaleCase{"At100", {96, 96}, 1}, ScaleCase{"At125", {120, 96}, 2},
                    ScaleCase{"At150", {144, 96}, 2}, ScaleCase{"At175", {168, 96}, 2},
                    ScaleCase{"At200", {192, 96}, 2}, ScaleCase{"At250", {240, 96}, 3}),
    [](const testing::TestParamInfo<ScaleCase>& info) { return std::string(info.param.name); });

TEST(WholePixelsTest, AtWholeScalesThePlainEnlargement) {
    const std::vector<Pixel> design{kWhite, kRed, kTransparent, kBlue};
    // At 2/1, each design pixel becomes a 2 x 2 block, and transparent pixels are copied like any
    // other colour.
    const std::vector<Pixel> screen = WholePixelScaled(design, 2, 2, 4, 4, {2, 1});
    const std::vector<Pixel> expected{kWhite,       kWhite,       kRed,  kRed,  //
                                      kWhite,       kWhite,       kRed,  kRed,  //
                                      kTransparent, kTransparent, kBlue, kBlue, //
                                      kTransparent, kTransparent, kBlue, kBlue};
    EXPECT_EQ(screen, expected);
}

TEST(WholePixelsTest, TheLastColumnAndRowReachTheEdgeAndNothingPassesIt) {
    const std::vector<Pixel> design{kWhite, kWhite, kWhite, kRed};
    // 2 x 2 at 150 % into 3 x 3: the red corner pixel starts at 1 and fills to the edge.
    const std::vector<Pixel> screen = WholePixelScaled(design, 2, 2, 3, 3, {3, 2});
    // Design pixel 0 covers screen column and row 0 only, and pixel 1 covers 1..2. The output is
    // exactly 3 x 3, so the last block is cut at the edge rather than growing past it.
    const std::vector<Pixel> expected{kWhite, kWhite, kWhite, //
                                      kWhite, kRed,   kRed,   //
                                      kWhite, kRed,   kRed};
    EXPECT_EQ(screen, expected);
}

struct FaceCase {
    const char* name;
    Pixel face;
    Pixel mark;
};

class MarkColourTest : public testing::TestWithParam<FaceCase> {};

TEST_P(MarkColourTest, StandsOutOnTheFace) {
    // Only black or white is expected. The grey faces 120 and 116 sit on either side of the point
    // where the choice switches.
    EXPECT_EQ(MarkColourOn(GetParam().face), GetParam().mark);
}

INSTANTIATE_TEST_SUITE_P(Faces, MarkColourTest,
                         testing::Values(FaceCase{"ClassicGrey", Rgb(212, 208, 200), kBlack},
                                         FaceCase{"LightGrey", Rgb(240, 240, 240), kBlack},
                                         FaceCase{"HighContrastWhite", Rgb(255, 255, 255), kBlack},
                                         FaceCase{"HighContrastBlack", Rgb(0, 0, 0), kWhite},
                                         FaceCase{"DarkBlue", Rgb(0, 0, 128), kWhite},
                                         FaceCase{"MidGreyJustLight", Rgb(120, 120, 120), kBlack},
                                         FaceCase{"MidGreyJustDark", Rgb(116, 116, 116), kWhite}),
                         [](const testing::TestParamInfo<FaceCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
} // namespace qz
