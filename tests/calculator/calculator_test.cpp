// The calculator state and its two commands, on the positions the window keeps.
#include "calculator/calculator.h"

#include "probability/number_text.h"

#include "tests/support/extended_values.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qz {
namespace {

// The positions a command reads, and the readout the window would show of its result.
struct Inputs : Configuration {
    // Starts maximum at 1, so a window that never sets it asks for a two-entry table, entries k =
    // 0 and 1. Tests that need another size set maximum themselves before calling
    // CalculateDistribution.
    Inputs() { maximum = 1; }

    // Copies the pool's count for each die type into the matching diceCounts slot, in kDieTypes
    // order, narrowing each count to int16.
    void SetPool(const DicePool& pool) {
        for (std::size_t i = 0; i < kDieTypes.size(); ++i) {
            diceCounts[i] = static_cast<std::int16_t>(pool[i]);
        }
    }

    // Starts as a marker text that no command produces, so a readout that was never written cannot
    // match an expected result.
    std::string probabilityText = "(unchanged)";
};

// Each test gets a fresh state and window. Several tests call the commands on the same state one
// after another, to see what one command leaves behind for the next.
class CalculatorTest : public ::testing::Test {
protected:
    // "Einzelwert" as the window runs it: the command, then its readout with a comma.
    Extended SingleValueShown(Inputs& in) {
        // The command captures the window's positions into state before it computes. That is why
        // state.threshold, read on the next line, is the threshold just used and not an older one.
        const Extended p = CalculateSingleValue(state, in);
        in.probabilityText = ReadoutText(state.threshold, p, ',');
        return p;
    }

    CalculatorState state;
    Inputs window;
};

// A fresh state has all-zero cumulative counts, threshold 0, zero mark coordinates and no table,
// so ExportCounts and the readout start from nothing.
TEST_F(CalculatorTest, StateStartsZeroWithEmptyTable) {
    const CalculatorState fresh;
    EXPECT_EQ(fresh.cumulativeCounts, (CumulativeCounts{0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(fresh.threshold, 0);
    EXPECT_TRUE(fresh.distribution.empty());
    EXPECT_EQ(fresh.lastMarkX, 0);
    EXPECT_EQ(fresh.lastMarkY, 0);
}

// The window holds counts per die type, and the state keeps their running sums. Step 10's pool
// {0,1,0,1,0,0} sums to {0,1,1,2,2,2}.
TEST_F(CalculatorTest, CaptureCopiesCountsAsCumulativeAndTheThreshold) {
    window.SetPool(PoolForStep(10));
    window.threshold = 10;
    CaptureConfiguration(state, window);
    EXPECT_EQ(state.cumulativeCounts, (CumulativeCounts{0, 1, 1, 2, 2, 2}));
    EXPECT_EQ(state.threshold, 10);
}

// Capture copies hand-set counts as they are: nine of each type sums to 9, 18, 27, 36, 45, 54.
TEST_F(CalculatorTest, CaptureTakesHandSetCountsUnchecked) {
    window.diceCounts = {9, 9, 9, 9, 9, 9};
    window.threshold = -1; // nothing is validated or clamped; the sign is kept
    CaptureConfiguration(state, window);
    EXPECT_EQ(state.cumulativeCounts, (CumulativeCounts{9, 18, 27, 36, 45, 54}));
    EXPECT_EQ(state.threshold, -1);
}

// The decimal readout and the exact extended value are both pinned. A change in how the
// calculation is ordered could keep "0,4" but would alter the significand checked below.
TEST_F(CalculatorTest, StepTenThresholdTenGivesTwoFifths) {
    window.SetPool(PoolForStep(10));
    window.threshold = 10;
    const Extended p = SingleValueShown(window);
    EXPECT_EQ(window.probabilityText, "P(X>10)=0,4");
    EXPECT_EQ(state.cumulativeCounts, (CumulativeCounts{0, 1, 1, 2, 2, 2}));
    // The operation sequence gives significand CCCCCCCCCCCCCCCF times 2^-65, the extended value
    // itself.
    EXPECT_EQ(p, testing_support::Hex(0xCCCCCCCCCCCCCCCF, -5));
}

TEST_F(CalculatorTest, SingleValueIsFormattedFromTheExtendedResult) {
    // One W6 above 29: 1/6^5 = 0.00012860082304526748..., whose extended value keeps the
    // 15th digit while the rounded double shows it one higher.
    window.SetPool(PoolForStep(4));
    window.threshold = 29;
    const Extended p = SingleValueShown(window);
    EXPECT_EQ(window.probabilityText, "P(X>29)=0,000128600823045267");
    EXPECT_EQ(window.probabilityText, ReadoutText(29, p, ','));
    // The distribution stores the double, whose text ends in 8.
    window.maximum = 29;
    // The table stores each entry as a double, so entry 29 is the extended result rounded.
    // Widening it back cannot restore the dropped bits, and its 15-digit text shows the rounded-up
    // last digit.
    CalculateDistribution(state, window);
    EXPECT_EQ(ProbabilityText(WidenToExtended(state.distribution[29]), ','),
              "0,000128600823045268");
    // Computing the table leaves the readout as the single-value command wrote it.
    EXPECT_EQ(window.probabilityText, "P(X>29)=0,000128600823045267");
}

// With no dice, every probability is 0, table entry 0 included. A pool with dice has 1 at k = 0.
TEST_F(CalculatorTest, EmptyPoolGivesZero) {
    window.threshold = 10;
    SingleValueShown(window);
    EXPECT_EQ(state.cumulativeCounts, (CumulativeCounts{0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(window.probabilityText, "P(X>10)=0");

    window.maximum = 20;
    CalculateDistribution(state, window);
    ASSERT_EQ(state.distribution.size(), 21u);
    for (const double entry : state.distribution) {
        EXPECT_EQ(entry, 0.0);
    }
}

// The empty pool gives 0 even at threshold 0, where any step's pool gives 1 (next test).
TEST_F(CalculatorTest, EmptyPoolThresholdZeroGivesZero) {
    window.threshold = 0;
    SingleValueShown(window);
    EXPECT_EQ(window.probabilityText, "P(X>0)=0");
}

// Covers every step from kMinStep to kMaxStep, so no step's pool can fall below certainty at
// threshold 0.
TEST_F(CalculatorTest, ThresholdZeroGivesOne) {
    for (std::int32_t step = kMinStep; step <= kMaxStep; ++step) {
        window.SetPool(PoolForStep(step));
        window.threshold = 0;
        SingleValueShown(window);
        EXPECT_EQ(window.probabilityText, "P(X>0)=1") << "step " << step;
    }
}

// Step 3 is one W4, whose cumulative counts are all 1. At threshold 40 the value is small enough
// that the readout switches to scientific form with "E-7". At 4 it stays a plain decimal.
TEST_F(CalculatorTest, OneW4Readouts) {
    window.SetPool(PoolForStep(3));
    window.threshold = 40;
    SingleValueShown(window);
    EXPECT_EQ(window.probabilityText, "P(X>40)=9,5367431640625E-7");
    window.threshold = 4;
    SingleValueShown(window);
    EXPECT_EQ(window.probabilityText, "P(X>4)=0,25");
}

// The return value is the maximum the chart is drawn for, and the table holds maximum + 1 entries,
// k = 0 to 5.
TEST_F(CalculatorTest, DistributionOfOneW4) {
    window.SetPool(PoolForStep(3));
    window.maximum = 5;
    EXPECT_EQ(CalculateDistribution(state, window), 5); // the maximum the chart is drawn for
    EXPECT_EQ(state.distribution, (std::vector<double>{1, 0.75, 0.5, 0.25, 0.25, 0.1875}));
    EXPECT_EQ(state.cumulativeCounts, (CumulativeCounts{1, 1, 1, 1, 1, 1}));
}

// Each table entry must equal the single-value command's extended result for the same k, computed
// on a separate fresh state and narrowed to double. The two commands thus share one calculation
// and differ only in rounding.
TEST_F(CalculatorTest, DistributionEntriesAreTheSingleValuesRoundedToDouble) {
    window.SetPool(PoolForStep(50));
    window.maximum = 60;
    CalculateDistribution(state, window);
    const std::vector<double> table = state.distribution;
    for (std::int16_t k = 0; k <= 60; k = static_cast<std::int16_t>(k + 1)) {
        CalculatorState other;
        Inputs single;
        single.SetPool(PoolForStep(50));
        single.threshold = k;
        const Extended p = CalculateSingleValue(other, single);
        EXPECT_EQ(table[static_cast<std::size_t>(k)], NarrowToDouble(p)) << "k = " << k;
    }
}

// The maxima go down, up and repeat, so the table must be resized to n + 1 every time, not only
// grown. Entry 0 stays 1 because the pool is not empty.
TEST_F(CalculatorTest, DistributionAlwaysHasMaximumPlusOneEntries) {
    window.SetPool(PoolForStep(20));
    for (const std::int16_t n : std::initializer_list<std::int16_t>{20, 5, 100, 1, 1, 37}) {
        window.maximum = n;
        CalculateDistribution(state, window);
        EXPECT_EQ(state.distribution.size(), static_cast<std::size_t>(n) + 1) << "n = " << n;
        EXPECT_EQ(state.distribution.front(), 1.0);
    }
}

// The whole vector is compared, so any entry left over from the 101-entry table beyond index 10
// would fail the test.
TEST_F(CalculatorTest, ShorterTableLeavesNoOldEntries) {
    window.SetPool(PoolForStep(3));
    window.maximum = 100;
    CalculateDistribution(state, window);
    window.SetPool({}); // empty pool: every entry 0
    window.maximum = 10;
    CalculateDistribution(state, window);
    EXPECT_EQ(state.distribution, std::vector<double>(11, 0.0));
}

// A single value recaptures the counts and the threshold but leaves the earlier table as it was.
TEST_F(CalculatorTest, SingleValueAfterDistributionLeavesTheTable) {
    window.SetPool(PoolForStep(3));
    window.threshold = 2;
    window.maximum = 20;
    CalculateDistribution(state, window);
    const std::vector<double> table = state.distribution;

    window.SetPool(PoolForStep(10));
    window.threshold = 10;
    SingleValueShown(window);
    EXPECT_EQ(state.distribution, table);
    EXPECT_EQ(state.cumulativeCounts, (CumulativeCounts{0, 1, 1, 2, 2, 2}));
    EXPECT_EQ(state.threshold, 10);
    EXPECT_EQ(window.probabilityText, "P(X>10)=0,4");
}

// The distribution command captures the threshold as well, even though the table does not depend
// on it.
TEST_F(CalculatorTest, DistributionCapturesTheThresholdToo) {
    window.SetPool(PoolForStep(5));
    window.threshold = 123;
    window.maximum = 3;
    CalculateDistribution(state, window);
    EXPECT_EQ(state.threshold, 123);
}

TEST_F(CalculatorTest, SubResultsBelongToOneCapture) {
    // One W4 computed far ahead, then one W6: its values must not come from the W4's.
    window.SetPool(PoolForStep(3));
    window.maximum = 100;
    CalculateDistribution(state, window);
    // A new pool must start from its own capture. If values computed for the W4 table up to k =
    // 100 were reused here, the W6 readout would differ.
    window.SetPool(PoolForStep(4));
    window.threshold = 5;
    SingleValueShown(window);
    EXPECT_EQ(window.probabilityText, "P(X>5)=0,166666666666667");

    // And back: the W4's distribution again, from a fresh capture.
    window.SetPool(PoolForStep(3));
    window.maximum = 5;
    CalculateDistribution(state, window);
    EXPECT_EQ(state.distribution, (std::vector<double>{1, 0.75, 0.5, 0.25, 0.25, 0.1875}));
}

// The same calculations as free functions on cumulative counts, without a state. A maximum of -1
// gives an empty table rather than a single entry.
TEST(PureCalculations, SingleValueAndDistributionOfAPool) {
    // W4 and W20 at threshold 10: 847/1280.
    EXPECT_NEAR(static_cast<double>(SingleValue(CumulativeFromPool(PoolForStep(14)), 10)),
                847.0 / 1280.0, 1e-15);
    EXPECT_EQ(Distribution(CumulativeFromPool(PoolForStep(3)), 5),
              (std::vector<double>{1, 0.75, 0.5, 0.25, 0.25, 0.1875}));
    EXPECT_TRUE(Distribution(CumulativeFromPool(PoolForStep(3)), -1).empty());
}

// ExportCounts gives the counts the current table was computed from. With no table yet, it gives
// the latest capture.
TEST_F(CalculatorTest, ExportPairsTheTableWithThePoolItWasComputedFrom) {
    // No table yet: the latest capture.
    window.SetPool(PoolForStep(10));
    SingleValueShown(window);
    EXPECT_EQ(ExportCounts(state), (CumulativeCounts{0, 1, 1, 2, 2, 2}));

    // Step 3's table, then step 50's single value: the table still belongs to one W4.
    window.SetPool(PoolForStep(3));
    CalculateDistribution(state, window);
    window.SetPool(PoolForStep(50));
    SingleValueShown(window);
    EXPECT_EQ(state.cumulativeCounts, CumulativeFromPool(PoolForStep(50)));
    // The state now holds step 50's counts, but the exported counts stay the W4's, because the
    // table still belongs to it.
    EXPECT_EQ(ExportCounts(state), (CumulativeCounts{1, 1, 1, 1, 1, 1}));
}

// Nine of every die type with the largest threshold must finish and give a readout below 1. The
// table at maximum 100 still has 101 entries.
TEST_F(CalculatorTest, LargestPoolAndThresholdFinish) {
    window.diceCounts = {9, 9, 9, 9, 9, 9};
    window.threshold = 200;
    SingleValueShown(window);
    EXPECT_EQ(window.probabilityText.rfind("P(X>200)=0,", 0), 0u) << window.probabilityText;
    window.maximum = 100;
    CalculateDistribution(state, window);
    EXPECT_EQ(state.distribution.size(), 101u);
    EXPECT_EQ(state.distribution[53], 1.0); // 54 dice total at least 54
}

} // namespace
} // namespace qz
