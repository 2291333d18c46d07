// The drawing surface on a plain pixel buffer, and the chart's pixels drawn with it.
#include "window/raster.h"

#include "calculator/calculator.h"
#include "probability/number_text.h"
#include "tests/support/chart_cases.h"
#include "window/chart.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace support = qz::testing_support;
using qz::Pixel;
using qz::Raster;
using Points = std::set<std::pair<int, int>>;

// The picture as rows of characters, one per pixel: P pen (blue), B brush (red), . black.
std::vector<std::string> Picture(const Raster& raster) {
    // Any colour other than the three, white included, shows as '?', so a picture drawn on a black
    // image fails loudly if something paints white.
    std::vector<std::string> rows;
    for (std::int32_t y = 0; y < raster.Height(); ++y) {
        std::string row;
        for (std::int32_t x = 0; x < raster.Width(); ++x) {
            const Pixel p = raster.At(x, y);
            row += p == qz::kBlue ? 'P' : p == qz::kRed ? 'B' : p == qz::kBlack ? '.' : '?';
        }
        rows.push_back(row);
    }
    return rows;
}

// A set of coordinates makes the comparison independent of the order in which pixels were painted.
Points PixelsOf(const Raster& raster, Pixel color) {
    Points points;
    for (std::int32_t y = 0; y < raster.Height(); ++y) {
        for (std::int32_t x = 0; x < raster.Width(); ++x) {
            if (raster.At(x, y) == color) {
                points.insert({x, y});
            }
        }
    }
    return points;
}

// The pixels expected in red after a MoveTo to from and one LineTo to to, on a white 6 x 6 image.
struct LineCase {
    const char* name;
    std::pair<int, int> from;
    std::pair<int, int> to;
    Points painted;
};

void PrintTo(const LineCase& c, std::ostream* out) {
    *out << c.name;
}

class SurfaceLine : public testing::TestWithParam<LineCase> {};

// One pixel per step of the longer axis, from the start up to but not including the end,
// nothing outside the image; the end becomes the current point.
TEST_P(SurfaceLine, PaintsFromStartUpToEnd) {
    const LineCase& c = GetParam();
    Raster raster(6, 6, qz::kWhite);
    qz::DrawingSurface surface(raster);
    surface.SetPenColor(qz::kRed);
    surface.MoveTo(c.from.first, c.from.second);
    surface.LineTo(c.to.first, c.to.second);
    EXPECT_EQ(PixelsOf(raster, qz::kRed), c.painted);

    // A second line, one pixel long, starts from the current point, so its only blue pixel can be
    // the first line's end. This proves LineTo left that end as the current point. An end outside
    // the image paints nothing blue.
    surface.SetPenColor(qz::kBlue);
    surface.LineTo(c.to.first, c.to.second + 1);
    const Points continued = PixelsOf(raster, qz::kBlue);
    const bool inside = c.to.first >= 0 && c.to.first < 6 && c.to.second >= 0 && c.to.second < 6;
    EXPECT_EQ(continued, inside ? Points{c.to} : Points{});
}

// Shallow runs four steps along x while y climbs 2, so it paints four pixels, and the end (4, 2)
// is left out. ClippedAtBothEnds crosses the image's diagonal from beyond both corners and paints
// only (0, 0) to (5, 5). ZeroLength paints nothing at all.
INSTANTIATE_TEST_SUITE_P(
    Lines, SurfaceLine,
    testing::Values(LineCase{"Horizontal", {1, 2}, {4, 2}, {{1, 2}, {2, 2}, {3, 2}}},
                    LineCase{"Leftwards", {4, 2}, {1, 2}, {{4, 2}, {3, 2}, {2, 2}}},
                    LineCase{"Upwards", {3, 5}, {3, 1}, {{3, 5}, {3, 4}, {3, 3}, {3, 2}}},
                    LineCase{"Diagonal", {0, 0}, {3, 3}, {{0, 0}, {1, 1}, {2, 2}}},
                    LineCase{"Shallow", {0, 0}, {4, 2}, {{0, 0}, {1, 0}, {2, 1}, {3, 1}}},
                    LineCase{"ZeroLength", {2, 2}, {2, 2}, {}},
                    LineCase{"ClippedAtBothEnds",
                             {-2, -2},
                             {9, 9},
                             {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}}},
                    LineCase{"WhollyOutside", {-5, 1}, {-1, 1}, {}},
                    LineCase{"OutsideOnBothSides",
                             {-20, 3},
                             {30, 3},
                             {{0, 3}, {1, 3}, {2, 3}, {3, 3}, {4, 3}, {5, 3}}}),
    [](const auto& info) { return std::string(info.param.name); });

// The corners are as Rectangle takes them; picture is every row of the 6 x 5 image afterwards.
// oneColour sets the brush to the pen's blue.
struct RectangleCase {
    const char* name;
    int x1, y1, x2, y2;
    bool oneColour;
    std::vector<std::string> picture;
};

void PrintTo(const RectangleCase& c, std::ostream* out) {
    *out << c.name;
}

class SurfaceRectangle : public testing::TestWithParam<RectangleCase> {};

// Every pixel of a small image after one rectangle: the ring in the pen's colour, the inside
// in the brush's, nothing outside the rectangle or the image.
TEST_P(SurfaceRectangle, RingInPenInsideInBrush) {
    // The image starts black, not white, so untouched pixels show as '.' and can be told from the
    // ring and the inside.
    const RectangleCase& c = GetParam();
    Raster raster(6, 5, qz::kBlack);
    qz::DrawingSurface surface(raster);
    surface.SetPenColor(qz::kBlue);
    surface.SetBrushColor(c.oneColour ? qz::kBlue : qz::kRed);
    surface.Rectangle(c.x1, c.y1, c.x2, c.y2);
    EXPECT_EQ(Picture(raster), c.picture);
}

// Inside, with corners (1, 1) and (5, 4), covers columns 1 to 4 and rows 1 to 3, so the second
// corner is exclusive. When clipped, only the sides that fall on the image are in the pen's
// colour; BeyondEveryEdge leaves no side on it, so every pixel is brush. A rectangle one or two
// pixels high or wide is all ring, and one of no width draws nothing.
INSTANTIATE_TEST_SUITE_P(
    Rectangles, SurfaceRectangle,
    testing::Values(
        RectangleCase{
            "Inside", 1, 1, 5, 4, false, {"......", ".PPPP.", ".PBBP.", ".PPPP.", "......"}},
        RectangleCase{"CornersReversed",
                      5,
                      4,
                      1,
                      1,
                      false,
                      {"......", ".PPPP.", ".PBBP.", ".PPPP.", "......"}},
        RectangleCase{"ExactlyTheImage",
                      0,
                      0,
                      6,
                      5,
                      false,
                      {"PPPPPP", "PBBBBP", "PBBBBP", "PBBBBP", "PPPPPP"}},
        RectangleCase{"ClippedLeftAndTop",
                      -2,
                      -2,
                      3,
                      3,
                      false,
                      {"BBP...", "BBP...", "PPP...", "......", "......"}},
        RectangleCase{"ClippedRightAndBottom",
                      3,
                      2,
                      9,
                      9,
                      false,
                      {"......", "......", "...PPP", "...PBB", "...PBB"}},
        RectangleCase{"BeyondEveryEdge",
                      -1,
                      -1,
                      7,
                      6,
                      false,
                      {"BBBBBB", "BBBBBB", "BBBBBB", "BBBBBB", "BBBBBB"}},
        RectangleCase{"WholeImageInOneColour",
                      0,
                      0,
                      6,
                      5,
                      true,
                      {"PPPPPP", "PPPPPP", "PPPPPP", "PPPPPP", "PPPPPP"}},
        RectangleCase{
            "OneRow", 1, 2, 5, 3, false, {"......", "......", ".PPPP.", "......", "......"}},
        RectangleCase{
            "OneColumn", 2, 0, 3, 5, false, {"..P...", "..P...", "..P...", "..P...", "..P..."}},
        RectangleCase{
            "TwoColumns", 2, 1, 4, 4, false, {"......", "..PP..", "..PP..", "..PP..", "......"}},
        RectangleCase{
            "NoWidth", 2, 1, 2, 4, false, {"......", "......", "......", "......", "......"}},
        RectangleCase{"WhollyRightOfTheImage",
                      7,
                      0,
                      9,
                      3,
                      false,
                      {"......", "......", "......", "......", "......"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The bitmap is made by the first Canvas call, and is white. Its width of 4 has a stride of 16,
// while the check reads width times height, 12 pixels, straight from Data().
TEST(RetainedImage, NoBitmapUntilFirstDrawnThenWhite) {
    qz::RetainedImage image(4, 3, false);
    EXPECT_EQ(image.Picture(), nullptr);
    image.Canvas();
    ASSERT_NE(image.Picture(), nullptr);
    EXPECT_EQ(image.Picture()->Width(), 4);
    EXPECT_EQ(image.Picture()->Height(), 3);
    EXPECT_EQ(image.Picture()->Stride(), 16);
    EXPECT_TRUE(std::all_of(image.Picture()->Data(), image.Picture()->Data() + 12,
                            [](Pixel p) { return p == qz::kWhite; }));
}

// White is the one transparent colour: black, red and blue stay, opaque.
TEST(RetainedImage, WhiteTransparentKeepsEveryOtherColour) {
    // Only exact white becomes transparent: Rgb(254, 255, 255), one short of white, keeps its
    // value.
    Raster raster(4, 1, qz::kWhite);
    raster.Row(0)[1] = qz::kBlack;
    raster.Row(0)[2] = qz::kRed;
    raster.Row(0)[3] = qz::Rgb(254, 255, 255);
    EXPECT_EQ(raster.WhiteTransparent(),
              (std::vector<Pixel>{qz::kTransparent, qz::kBlack, qz::kRed, qz::Rgb(254, 255, 255)}));
}

// --- The chart on its images -------------------------------------------------------------

// The readout's label as the window shows it after a pointer move: the entry under the
// pointer's column, or the label as it was without a table.
class LabelWindow {
public:
    // The label changes only when ChartPointerMoved returns an entry. That entry indexes
    // state.distribution, and its value is widened before ReadoutText formats it with ',' as the
    // separator.
    void Moved(qz::CalculatorState& state, qz::ChartImages& images, std::int32_t x,
               std::int32_t y) {
        if (const auto entry = qz::ChartPointerMoved(state, images, x, y)) {
            label = qz::ReadoutText(
                *entry, qz::WidenToExtended(state.distribution[static_cast<std::size_t>(*entry)]),
                ',');
        }
    }

    // A starting text that no readout produces, so a test can see that the label was left as it
    // was.
    std::string label = "P(X>10)=";
};

bool IsTick(std::int32_t value, const auto& ticks) {
    return std::find(ticks.begin(), ticks.end(), value) != ticks.end();
}

TEST(ChartPixels, CurveOfStep10) {
    qz::ChartImages images;
    // The pool from the step-10 counts is drawn with maximum 20, the same maximum the distribution
    // was computed for.
    qz::DrawDistribution(images.imgP, qz::Distribution(support::kStep10Counts, 20), 20);
    const Raster& chart = *images.imgP.Picture();
    ASSERT_EQ(chart.Width(), support::kChartWidth);
    ASSERT_EQ(chart.Height(), support::kChartHeight);

    // Curve points that fall outside the chart are skipped rather than failed.
    for (const auto& [x, y] : support::kStep10CurveTo20) {
        if (x < chart.Width() && y < chart.Height()) {
            EXPECT_EQ(chart.At(x, y), qz::kRed) << "point " << x << "," << y;
        }
    }
    // Off-by-one rows at the rounded points would paint these instead.
    EXPECT_EQ(chart.At(92, 51), qz::kWhite);
    EXPECT_EQ(chart.At(153, 125), qz::kWhite);
    // The polyline is connected: every column has a red pixel.
    for (std::int32_t x = 0; x < chart.Width(); ++x) {
        bool red = false;
        for (std::int32_t y = 0; y < chart.Height() && !red; ++y) {
            red = chart.At(x, y) == qz::kRed;
        }
        EXPECT_TRUE(red) << "column " << x;
    }
}

struct TicksCase {
    const char* name;
    std::int32_t n;
    std::vector<std::int32_t> columns;
};

void PrintTo(const TicksCase& c, std::ostream* out) {
    *out << c.name;
}

class ChartTicks : public testing::TestWithParam<TicksCase> {};

// Two pixels per tick: columns 0 and 1 of a row tick, the two bottom rows of a column tick.
TEST_P(ChartTicks, BluePixelsOfTheTicks) {
    // Cleared, then given only the ticks, so every pixel must be either a blue tick pixel or
    // white.
    qz::RetainedImage chart(support::kChartWidth, support::kChartHeight, false);
    qz::ClearChart(chart);
    qz::DrawAxisTicks(chart, GetParam().n);
    const Raster& r = *chart.Picture();
    const auto& columns = GetParam().columns;
    for (std::int32_t y = 0; y < r.Height(); ++y) {
        for (std::int32_t x = 0; x < r.Width(); ++x) {
            // A row tick is the first two columns on a listed row; a column tick is the two bottom
            // rows at a listed column.
            const bool tick = (x < 2 && IsTick(y, support::kVerticalTickRows)) ||
                              (y >= r.Height() - 2 && IsTick(x, columns));
            ASSERT_EQ(r.At(x, y), tick ? qz::kBlue : qz::kWhite) << "pixel " << x << "," << y;
        }
    }
}

// With maximum 1 the only column tick is at column 0.
INSTANTIATE_TEST_SUITE_P(
    Maxima, ChartTicks,
    testing::Values(TicksCase{"Maximum20",
                              20,
                              {support::kTickColumns20.begin(), support::kTickColumns20.end()}},
                    TicksCase{"Maximum12TiesToEven",
                              12,
                              {support::kTickColumns12.begin(), support::kTickColumns12.end()}},
                    TicksCase{"Maximum1", 1, {0}}),
    [](const auto& info) { return std::string(info.param.name); });

// First a pool of six entries all 1.0 with maximum 5, so row 0 is red at column 100. Then an
// all-zero pool is drawn over it. No red may remain, and there are exactly 60 blue pixels: ten row
// ticks and twenty column ticks of two pixels each. Every other pixel is white, so nothing of the
// earlier picture is left.
TEST(ChartPixels, EmptyPoolShowsOnlyWhiteAndBlueOverAnyEarlierPicture) {
    qz::ChartImages images;
    qz::DrawDistribution(images.imgP, std::vector<double>(6, 1.0), 5);
    ASSERT_EQ(images.imgP.Picture()->At(100, 0), qz::kRed);

    qz::DrawDistribution(images.imgP, qz::Distribution({0, 0, 0, 0, 0, 0}, 20), 20);
    const Raster& chart = *images.imgP.Picture();
    EXPECT_TRUE(PixelsOf(chart, qz::kRed).empty());
    EXPECT_EQ(PixelsOf(chart, qz::kBlue).size(), std::size_t{10 * 2 + 20 * 2});
    EXPECT_EQ(PixelsOf(chart, qz::kWhite).size() + 60,
              std::size_t{support::kChartWidth} * support::kChartHeight);
}

// Everything but the marks at the given rows (imgcy) and columns (imgcx) is white.
void ExpectMarks(const qz::ChartImages& images, const std::set<int>& rows,
                 const std::set<int>& columns) {
    // The strips' sizes: imgcy is 6 x 206 and imgcx is 306 x 6.
    const Raster& cy = *images.imgcy.Picture();
    const Raster& cx = *images.imgcx.Picture();
    ASSERT_EQ(cy.Width(), 6);
    ASSERT_EQ(cy.Height(), 206);
    ASSERT_EQ(cx.Width(), 306);
    ASSERT_EQ(cx.Height(), 6);
    // A row mark on imgcy is columns 0 to 3 of its row; a column mark on imgcx is rows 2 to 5 of
    // its column.
    Points want;
    for (const int y : rows) {
        for (int x = 0; x <= 3; ++x) {
            want.insert({x, y});
        }
    }
    EXPECT_EQ(PixelsOf(cy, qz::kBlack), want);
    want.clear();
    for (const int x : columns) {
        for (int y = 2; y <= 5; ++y) {
            want.insert({x, y});
        }
    }
    EXPECT_EQ(PixelsOf(cx, qz::kBlack), want);
    // Four black pixels per mark and all the rest white, so an old mark left behind or a stray
    // pixel fails the count.
    EXPECT_EQ(PixelsOf(cy, qz::kWhite).size() + rows.size() * 4, std::size_t{6} * 206);
    EXPECT_EQ(PixelsOf(cx, qz::kWhite).size() + columns.size() * 4, std::size_t{306} * 6);
}

// Each move erases the old marks and draws the new ones. A repeat at the same place neither erases
// them nor doubles them. A point off both strips leaves none, and (305, 205), the last row and
// column of the strips, is still drawn. The last mark is kept in state.
TEST(ChartMarks, DrawnErasedAndKeptOnTheSamePlace) {
    qz::ChartImages images;
    qz::CalculatorState state;
    LabelWindow window;
    EXPECT_EQ(images.imgcy.Picture(), nullptr);
    EXPECT_EQ(images.imgcx.Picture(), nullptr);

    window.Moved(state, images, 100, 50);
    ExpectMarks(images, {50}, {100});
    window.Moved(state, images, 120, 60);
    ExpectMarks(images, {60}, {120});
    window.Moved(state, images, 120, 60);
    ExpectMarks(images, {60}, {120});
    // Dragged outside: the marks are off the strips, the old ones gone.
    window.Moved(state, images, -20, 400);
    ExpectMarks(images, {}, {});
    window.Moved(state, images, 305, 205);
    ExpectMarks(images, {205}, {305});
    EXPECT_EQ(state.lastMarkX, 305);
    EXPECT_EQ(state.lastMarkY, 205);
}

// With no distribution the label keeps its text and the chart is never made, yet the marks are
// still drawn.
TEST(ChartMarks, BeforeFirstDistributionLabelAndChartStayAsTheyAre) {
    qz::ChartImages images;
    qz::CalculatorState state;
    LabelWindow window;
    window.Moved(state, images, 100, 50);
    EXPECT_EQ(window.label, "P(X>10)=");
    EXPECT_EQ(images.imgP.Picture(), nullptr);
    ExpectMarks(images, {50}, {100});
}

struct ReadoutCase {
    const char* name;
    std::int32_t x;
    std::string text;
};

void PrintTo(const ReadoutCase& c, std::ostream* out) {
    *out << c.name;
}

class ChartReadout : public testing::TestWithParam<ReadoutCase> {};

// Only the column picks the entry; the row is held at 40.
TEST_P(ChartReadout, EntryUnderThePointerIntoTheLabel) {
    qz::ChartImages images;
    qz::CalculatorState state;
    LabelWindow window;
    state.distribution = qz::Distribution(support::kStep10Counts, 20);
    window.Moved(state, images, GetParam().x, 40);
    EXPECT_EQ(window.label, GetParam().text);
}

// The column maps to the entry under it and is clamped to the table: 152 gives entry 10, columns
// 1, -1 and -500 give entry 0, and 2000 gives the last entry, 20. The last entry's text is built
// the way the label builds it.
INSTANTIATE_TEST_SUITE_P(
    Step10To20, ChartReadout,
    testing::Values(ReadoutCase{"Column152Entry10", 152, "P(X>10)=0,4"},
                    ReadoutCase{"Column1Entry0", 1, "P(X>0)=1"},
                    ReadoutCase{"LeftOfTheChart", -1, "P(X>0)=1"},
                    ReadoutCase{"FarLeftOfTheChart", -500, "P(X>0)=1"},
                    ReadoutCase{"RightOfTheChartLastEntry", 2000,
                                "P(X>20)=" +
                                    qz::ProbabilityText(qz::WidenToExtended(qz::Distribution(
                                                            support::kStep10Counts, 20)[20]),
                                                        ',')}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
