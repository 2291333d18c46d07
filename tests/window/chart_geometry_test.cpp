// The chart's arithmetic on its own: no widget, no application object.
#include "window/chart_geometry.h"

#include "calculator/calculator.h"
#include "tests/support/chart_cases.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace {

using qz::ChartPoint;
namespace support = qz::testing_support;

// Shared support values, so every front end's tests check the same 306 by 206 chart.
constexpr std::int32_t kWidth = support::kChartWidth;
constexpr std::int32_t kHeight = support::kChartHeight;

// The support tables are arrays, while the chart functions return vectors; this copies them so
// EXPECT_EQ compares like with like.
template <std::size_t N> std::vector<std::int32_t> Vector(const std::array<std::int32_t, N>& a) {
    return {a.begin(), a.end()};
}

// Entries up to lastIndex, a pointer column x and the entry k expected under it.
struct ReadoutCase {
    const char* name;
    std::int32_t lastIndex;
    std::int32_t x;
    std::int32_t k;
};

// Lets gtest print a failing case by its name rather than as raw bytes.
void PrintTo(const ReadoutCase& c, std::ostream* out) {
    *out << c.name;
}

// The divisor is (306 - 1) / n rounded to even: 152.5 gives 152, 30.5 gives 30.
constexpr ReadoutCase kReadoutCases[] = {
    {"OneEntryUpTo304ShowsFirst", 1, 304, 0},
    {"OneEntryAt305ShowsLast", 1, 305, 1},
    {"TwoEntriesTieBelow152", 2, 151, 0},
    {"TwoEntriesTieFrom152", 2, 152, 1},
    {"TwoEntriesAt303", 2, 303, 1},
    {"TwoEntriesFrom304", 2, 304, 2},
    {"ThreeEntriesBelow102", 3, 101, 0},
    {"ThreeEntriesFrom102", 3, 102, 1},
    {"ThreeEntriesLastOutOfReach", 3, 305, 2},
    {"TenEntriesTieBelow30", 10, 29, 0},
    {"TenEntriesTieFrom30", 10, 30, 1},
    {"TenEntriesAt299", 10, 299, 9},
    {"TenEntriesFrom300", 10, 300, 10},
    {"TwentyEntriesBelow15", 20, 14, 0},
    {"TwentyEntriesFrom15", 20, 15, 1},
    {"TwentyEntriesFrom300", 20, 300, 20},
    {"SeventyAt279", 70, 279, 69},
    {"SeventyFrom280", 70, 280, 70},
    {"SeventyLimitedAt305", 70, 305, 70},
    {"HundredAt299", 100, 299, 99},
    {"HundredFrom300", 100, 300, 100},
    {"HundredLimitedAt305", 100, 305, 100},
    {"DraggedRightShowsLast", 3, 1000, 3},
    {"LeftByLessThanStepTruncatesToFirst", 10, -29, 0},
    {"LeftByOneStepStaysAtFirst", 10, -30, 0},
    {"FarLeftStaysAtFirst", 10, -100000, 0},
};

class ReadoutIndex : public testing::TestWithParam<ReadoutCase> {};

// The cases follow x divided by the divisor, truncated, then held within 0..lastIndex: with 70
// entries 305 / 70 rounds to 4, so 279 gives 69 and 280 gives 70; with 3 entries the divisor is
// 102 and 305 gives only 2.
TEST_P(ReadoutIndex, EntryUnderPointerColumn) {
    const ReadoutCase& c = GetParam();
    // A negative x truncates toward zero and is then held at 0: -29 / 30 gives 0, and -30 / 30
    // gives -1, which becomes 0.
    EXPECT_EQ(qz::ReadoutIndex(kWidth, c.lastIndex, c.x), c.k);
}

INSTANTIATE_TEST_SUITE_P(Chart306Wide, ReadoutIndex, testing::ValuesIn(kReadoutCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ReadoutIndexNarrowChart, OneColumnPerEntryWhenTheStepWouldBeZero) {
    // At width 10, 9 / 100 rounds to 0; the result then follows the column itself, 7 gives 7, and
    // 500 is held at the last entry, 100.
    EXPECT_EQ(qz::ReadoutIndex(10, 100, 7), 7);
    EXPECT_EQ(qz::ReadoutIndex(10, 100, 500), 100);
}

TEST(ReadoutIndexSingleEntry, AlwaysTheFirst) {
    // With lastIndex 0 any column gives entry 0.
    EXPECT_EQ(qz::ReadoutIndex(kWidth, 0, 200), 0);
}

struct RowsCase {
    const char* name;
    std::int32_t height;
    std::vector<std::int32_t> rows;
};

void PrintTo(const RowsCase& c, std::ostream* out) {
    *out << c.name;
}

class VerticalTicks : public testing::TestWithParam<RowsCase> {};

// The height-5 case matches row = height * i / 10 for i from 0 to 10, rounded half to even.
TEST_P(VerticalTicks, RowsOfTheElevenTicks) {
    EXPECT_EQ(qz::VerticalTickRows(GetParam().height), GetParam().rows);
}

INSTANTIATE_TEST_SUITE_P(
    Heights, VerticalTicks,
    testing::Values(RowsCase{"Chart206High", kHeight, Vector(support::kVerticalTickRows)},
                    // 0.5, 1.5, 2.5, 3.5 and 4.5 go to the even neighbour.
                    RowsCase{"Height5TiesToEven", 5, {0, 0, 1, 2, 2, 2, 3, 4, 4, 4, 5}}),
    [](const auto& info) { return std::string(info.param.name); });

struct ColumnsCase {
    const char* name;
    std::int32_t n;
    std::vector<std::int32_t> columns;
};

void PrintTo(const ColumnsCase& c, std::ostream* out) {
    *out << c.name;
}

class HorizontalTicks : public testing::TestWithParam<ColumnsCase> {};

// One tick per step from 0 to n, both ends included: a maximum of 1 gives columns 0 and 306, and a
// maximum of 0 gives no ticks at all.
TEST_P(HorizontalTicks, ColumnsOfTheTicks) {
    EXPECT_EQ(qz::HorizontalTickColumns(kWidth, GetParam().n), GetParam().columns);
}

INSTANTIATE_TEST_SUITE_P(
    Chart306Wide, HorizontalTicks,
    testing::Values(ColumnsCase{"Maximum20", 20, Vector(support::kTickColumns20)},
                    ColumnsCase{"Maximum12TiesToEven", 12, Vector(support::kTickColumns12)},
                    ColumnsCase{"Maximum1", 1, {0, 306}}, ColumnsCase{"MaximumZero", 0, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// A probability table, the maximum n and the points the curve must have.
struct CurveCase {
    const char* name;
    std::vector<double> distribution;
    std::int32_t n;
    std::vector<ChartPoint> points;
};

void PrintTo(const CurveCase& c, std::ostream* out) {
    *out << c.name;
}

class Curve : public testing::TestWithParam<CurveCase> {};

TEST_P(Curve, PointsOfTheTable) {
    const CurveCase& c = GetParam();
    // The columns follow 306 * i / n, with ties to even: 76.5 gives 76, 229.5 gives 230, and 153
    // is exact.
    EXPECT_EQ(qz::CurvePoints(kWidth, kHeight, c.distribution, c.n), c.points);
}

// 206 * (1 - p): 0.75 gives 51.5 and row 52 (tie to even), 1/412 gives 205.5 and row 206, the
// double nearest 0.4 gives 123.6 and row 124.
INSTANTIATE_TEST_SUITE_P(
    Tables, Curve,
    testing::Values(CurveCase{"RowsFromProbabilities",
                              {1.0, 0.75, 0.4, 1.0 / 412, 0.0},
                              4,
                              {{0, 0}, {76, 52}, {153, 124}, {230, 206}, {306, 206}}},
                    CurveCase{
                        "MaximumBeyondTheTableStopsAtItsEnd", {1.0, 0.5}, 4, {{0, 0}, {76, 103}}},
                    CurveCase{"EmptyTable", {}, 5, {}}, CurveCase{"MaximumZero", {1.0}, 0, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// One W6 and one W10 (step 10) up to 20, from the calculator's own table.
TEST(CurveOfStep10, PointsUpToTwenty) {
    // The table comes from Distribution itself, so the curve is checked against the calculator's
    // own numbers, not hand-made probabilities.
    const std::vector<double> table = qz::Distribution(support::kStep10Counts, 20);
    std::vector<ChartPoint> expected;
    expected.reserve(support::kStep10CurveTo20.size());
    // Each support entry is unpacked into its x and y and rebuilt as a ChartPoint, so the
    // comparison uses ChartPoint's own equality.
    for (const auto& [x, y] : support::kStep10CurveTo20) {
        expected.push_back({x, y});
    }
    EXPECT_EQ(qz::CurvePoints(kWidth, kHeight, table, 20), expected);
}

} // namespace
