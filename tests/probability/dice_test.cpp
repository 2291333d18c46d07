/*
 * Checks the dice tables: six die types in a fixed order with their sides, the pool of dice for
 * each step, and the running counts built from a pool. The step table is checked in two ways. A
 * few rows are given outright. The table is also checked against the rule it follows, where a band
 * of steps adds fixed dice to an earlier row. Steps outside the table, down to INT_MIN and up to
 * INT_MAX, give the empty pool.
 */
#include "probability/dice.h"

#include <gtest/gtest.h>

#include <climits>
#include <numeric>
#include <string>

namespace qz {
namespace {

// a is taken by value and returned, so the caller's pool stays unchanged.
constexpr DicePool Add(DicePool a, const DicePool& b) {
    for (std::size_t i = 0; i < kDieTypes.size(); ++i) {
        a[i] += b[i];
    }
    return a;
}

std::int32_t DiceIn(const DicePool& pool) {
    return std::accumulate(pool.begin(), pool.end(), 0);
}

TEST(DieTypes, LabelsAndSidesInFixedOrder) {
    const std::array<std::string_view, 6> labels{"W4", "W6", "W8", "W10", "W12", "W20"};
    const std::array<std::int32_t, 6> sides{4, 6, 8, 10, 12, 20};
    for (std::size_t i = 0; i < kDieTypes.size(); ++i) {
        EXPECT_EQ(kDieTypes[i].label, labels[i]);
        EXPECT_EQ(kDieTypes[i].sides, sides[i]);
    }
}

// The table is the definition; this regularity is its check. From step 14 on every row is a
// fixed set of dice on top of a lower row, and the dice counts come in bands.
TEST(StepTable, RowsFollowTheirRegularity) {
    // Each step in first..last must equal base plus the row offset steps lower; for example, step
    // 14 is one W20 plus step 3's single W4.
    struct Band {
        std::int32_t first, last, offset;
        DicePool base;
    };
    const Band bands[] = {
        {14, 24, 11, {0, 0, 0, 0, 0, 1}},
        {25, 35, 22, {0, 0, 1, 1, 0, 1}},
        {36, 46, 33, {0, 0, 1, 1, 0, 2}},
        {47, 50, 44, {0, 0, 2, 2, 0, 2}},
    };
    for (const Band& band : bands) {
        for (std::int32_t step = band.first; step <= band.last; ++step) {
            SCOPED_TRACE("step " + std::to_string(step));
            EXPECT_EQ(PoolForStep(step), Add(band.base, PoolForStep(step - band.offset)));
        }
    }
    const std::int32_t bandEnds[] = {7, 18, 24, 29, 40, 46, 50}; // last step with 1..7 dice
    // Upper bound per die type over all steps; for example, never more than three W10.
    const DicePool most{1, 2, 3, 3, 1, 2};
    // dice rises by one after each step listed in bandEnds, so steps 8 to 18 must hold two dice
    // each. The loop ends after step 50, before an eighth entry would be read.
    std::int32_t dice = 1;
    for (std::int32_t step = kMinStep; step <= kMaxStep; ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        const DicePool pool = PoolForStep(step);
        EXPECT_EQ(DiceIn(pool), dice);
        for (std::size_t i = 0; i < kDieTypes.size(); ++i) {
            EXPECT_LE(pool[i], most[i]) << kDieTypes[i].label;
        }
        if (step == bandEnds[dice - 1]) {
            ++dice;
        }
    }
}

struct StepCase {
    const char* name;
    std::int32_t step;
    DicePool pool;
};

class PoolForStepTest : public testing::TestWithParam<StepCase> {};

TEST_P(PoolForStepTest, GivesTheRowOrTheEmptyPool) {
    EXPECT_EQ(PoolForStep(GetParam().step), GetParam().pool);
}

INSTANTIATE_TEST_SUITE_P(Steps, PoolForStepTest,
                         testing::Values(StepCase{"Step3OneW4", 3, {1, 0, 0, 0, 0, 0}},
                                         StepCase{"Step7OneW12", 7, {0, 0, 0, 0, 1, 0}},
                                         StepCase{"Step8TwoW6", 8, {0, 2, 0, 0, 0, 0}},
                                         StepCase{"Step13W10W12", 13, {0, 0, 0, 1, 1, 0}},
                                         StepCase{"Step14W4W20", 14, {1, 0, 0, 0, 0, 1}},
                                         StepCase{"Step50", 50, {0, 0, 2, 3, 0, 2}},
                                         StepCase{"Step2", 2, {}}, StepCase{"Step51", 51, {}},
                                         StepCase{"Step0", 0, {}}, StepCase{"StepMinus1", -1, {}},
                                         StepCase{"StepIntMin", INT_MIN, {}},
                                         StepCase{"StepIntMax", INT_MAX, {}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CumulativeFromPool, RunningSumsInDieTypeOrder) {
    // Step 10 is one W6 and one W10, so the running sums are 0, 1, 1, 2, 2, 2.
    EXPECT_EQ(CumulativeFromPool(PoolForStep(10)), (CumulativeCounts{0, 1, 1, 2, 2, 2}));
    EXPECT_EQ(CumulativeFromPool({9, 9, 9, 9, 9, 9}), (CumulativeCounts{9, 18, 27, 36, 45, 54}));
    EXPECT_EQ(CumulativeFromPool({}), CumulativeCounts{});
}

} // namespace
} // namespace qz
