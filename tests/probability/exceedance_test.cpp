/*
 * Tests the probabilities that a pool of dice totals above a threshold, computed in the extended
 * floating type. The single-die values show that a die's top value is rolled again and added: one
 * W6 never totals exactly 6, and totals 7 with probability 1/36. PoolExceedance is checked against
 * exact fractions to within a few units in the last place. It is also checked bit for bit against
 * a recursion written here, in several orders of asking, so that its kept and reused values never
 * depend on which were asked first. FillDistribution is checked as those values narrowed to
 * double.
 */
#include "probability/exceedance.h"

#include "tests/support/extended_values.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <tuple>
#include <vector>

namespace qz {
namespace {

using testing_support::Hex;
using testing_support::Magnitude;
using testing_support::UnitInLastPlace;

// PoolExceedance takes running counts, so the pool is converted first.
PoolExceedance ForPool(const DicePool& pool) {
    return PoolExceedance(CumulativeFromPool(pool));
}

// Distance in units of the last place of the extended format.
Extended UlpsBetween(const Extended& value, const Extended& exact) {
    // The error is measured in units of the exact value's last place, so the tolerance scales with
    // its size.
    return Magnitude(value - exact) / UnitInLastPlace(exact);
}

TEST(IntPow, ZeroOneAndNegativePowers) {
    for (const Extended& x : {Extended(0), Extended(1), Extended(6), Extended(1) / Extended(10)}) {
        EXPECT_EQ(IntPow(x, 0), Extended(1));
        EXPECT_EQ(IntPow(x, 1), x);
    }
    EXPECT_EQ(IntPow(Extended(4), -2), Extended(1) / Extended(16));
    EXPECT_EQ(IntPow(Extended(2), 10), Extended(1024));
    // The rounded reciprocal raised by repeated multiplication, not 1 divided by 6^3.
    const Extended sixth = Extended(1) / Extended(6);
    // The expected value squares the reciprocal first and then multiplies once more; another
    // grouping may round differently.
    EXPECT_EQ(IntPow(Extended(6), -3), sixth * (sixth * sixth));
}

TEST(SingleDie, ExactAndExceedingTotals) {
    const Extended sixth = Extended(1) / Extended(6);
    EXPECT_EQ(DieExactProbability(6, 6), Extended(0));
    EXPECT_EQ(DieExactProbability(6, 12), Extended(0));
    EXPECT_EQ(DieExactProbability(6, 0), Extended(0));
    EXPECT_EQ(DieExactProbability(6, -3), Extended(0));
    EXPECT_EQ(DieExactProbability(6, 5), sixth);
    EXPECT_EQ(DieExactProbability(6, 7), sixth * sixth);
    EXPECT_EQ(DieExactProbability(4, 9), Extended(1) / Extended(64));

    EXPECT_EQ(DieExceedProbability(6, 6), Extended(6) / Extended(36));
    // Totals above 21 on a W20 are 22 to 39 after one top roll, which is 18/400, plus 1/400 for a
    // second top roll: 19/400 in all.
    EXPECT_EQ(DieExceedProbability(20, 21), Extended(19) / Extended(400));
    EXPECT_EQ(DieExceedProbability(6, 0), Extended(1));
    EXPECT_EQ(DieExceedProbability(6, -1), Extended(1));
    // A die with no sides never exceeds anything.
    EXPECT_EQ(DieExceedProbability(0, 5), Extended(0));
    // One rounded division: (a - r) times the rounded reciprocal power rounds twice.
    EXPECT_EQ(DieExceedProbability(6, 13), Extended(5) / Extended(216));
}

struct FractionCase {
    const char* name;
    DicePool pool;
    std::int32_t threshold;
    std::int64_t numerator;
    std::int64_t denominator;
};

class ExceedFractionTest : public testing::TestWithParam<FractionCase> {};

TEST_P(ExceedFractionTest, NearlyTheExactFraction) {
    const FractionCase& row = GetParam();
    auto pool = ForPool(row.pool);
    const Extended exact = Extended(row.numerator) / Extended(row.denominator);
    const Extended p = pool.ExceedProbability(1, row.threshold);
    // Zero has no usable unit in the last place, so an impossible total must come out as an exact
    // 0.
    if (exact == Extended(0)) {
        EXPECT_EQ(p, Extended(0));
        return;
    }
    EXPECT_LE(UlpsBetween(p, exact), Extended(4)) << HexLiteral(p) << " vs " << HexLiteral(exact);
}

constexpr DicePool kW4{1, 0, 0, 0, 0, 0};
constexpr DicePool kW6{0, 1, 0, 0, 0, 0};
constexpr DicePool kW20{0, 0, 0, 0, 0, 1};
constexpr DicePool kTwoW6{0, 2, 0, 0, 0, 0};
constexpr DicePool kW4W20{1, 0, 0, 0, 0, 1};
constexpr DicePool kW6W10{0, 1, 0, 1, 0, 0};
constexpr DicePool kStep50{0, 0, 2, 3, 0, 2};
// These are the outcomes without any reroll, for two W8, three W10 and two W20. Only all ones
// fails to exceed 7. Only all ones, or one of the seven dice showing 2, fail to exceed 8: 1 and 8
// outcomes.
constexpr std::int64_t kStep50Outcomes = std::int64_t{8} * 8 * 10 * 10 * 10 * 20 * 20;

// W4At40 needs ten top rolls in a row, 4^-10 = 1/1048576; W4At5 needs a 4 and then more than 1,
// 1/4 · 3/4 = 3/16.
INSTANTIATE_TEST_SUITE_P(
    Pools, ExceedFractionTest,
    testing::Values(
        FractionCase{"EmptyPoolAt0", {}, 0, 0, 1}, FractionCase{"EmptyPoolAt10", {}, 10, 0, 1},
        FractionCase{"W4At0", kW4, 0, 1, 1}, FractionCase{"W4At1", kW4, 1, 3, 4},
        FractionCase{"W4At2", kW4, 2, 1, 2}, FractionCase{"W4At3", kW4, 3, 1, 4},
        FractionCase{"W4At4", kW4, 4, 1, 4}, FractionCase{"W4At5", kW4, 5, 3, 16},
        FractionCase{"W4At6", kW4, 6, 1, 8}, FractionCase{"W4At7", kW4, 7, 1, 16},
        FractionCase{"W4At8", kW4, 8, 1, 16}, FractionCase{"W4At9", kW4, 9, 3, 64},
        FractionCase{"W4At40", kW4, 40, 1, 1048576}, FractionCase{"W6At5", kW6, 5, 1, 6},
        FractionCase{"W6At6", kW6, 6, 1, 6}, FractionCase{"W6At7", kW6, 7, 5, 36},
        FractionCase{"W6At11", kW6, 11, 1, 36}, FractionCase{"W6At12", kW6, 12, 1, 36},
        FractionCase{"W6At13", kW6, 13, 5, 216}, FractionCase{"W20At19", kW20, 19, 1, 20},
        FractionCase{"W20At20", kW20, 20, 1, 20}, FractionCase{"W20At21", kW20, 21, 19, 400},
        FractionCase{"TwoW6At1", kTwoW6, 1, 1, 1}, FractionCase{"TwoW6At2", kTwoW6, 2, 35, 36},
        FractionCase{"TwoW6At3", kTwoW6, 3, 11, 12}, FractionCase{"TwoW6At10", kTwoW6, 10, 1, 4},
        FractionCase{"W4W20At10", kW4W20, 10, 847, 1280},
        FractionCase{"W6W10At10", kW6W10, 10, 2, 5}, FractionCase{"Step50At0", kStep50, 0, 1, 1},
        FractionCase{"Step50At6", kStep50, 6, 1, 1},
        FractionCase{"Step50At7", kStep50, 7, kStep50Outcomes - 1, kStep50Outcomes},
        FractionCase{"Step50At8", kStep50, 8, kStep50Outcomes - 8, kStep50Outcomes}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ExceedProbability, StepTenAtTenIsTwoUlpsAboveTwoFifths) {
    // Two units in the last place above the extended value nearest to 2/5.
    const Extended expected = Hex(0xCCCCCCCCCCCCCCCF, -5);
    // Pinned to one exact bit pattern, so any change in the order of the sums shows up here.
    EXPECT_EQ(ForPool(kW6W10).ExceedProbability(1, 10), expected);
    // The same value built a second way: the significand of the value nearest 2/5, raised by two
    // units.
    ExtendedBits nearest = BitsOf(Extended(2) / Extended(5));
    nearest.significand += 2;
    EXPECT_EQ(ExtendedFromBits(nearest), expected);
}

TEST(ExceedProbability, ThresholdsBelowTheDiceCountAreCertain) {
    auto pool = ForPool(kStep50);
    // Seven dice each show at least 1, so any threshold up to 6 is exceeded for certain.
    for (std::int32_t c = -3; c <= 6; ++c) {
        EXPECT_EQ(pool.ExceedProbability(1, c), Extended(1)) << c;
    }
    EXPECT_EQ(pool.ExceedProbability(8, 0), Extended(0)); // no eighth die
    // Die 7 alone shows at least 1, which is above 0.
    EXPECT_EQ(pool.ExceedProbability(7, 0), Extended(1));
    // Dice are counted from 1, so d = 0 is rejected.
    EXPECT_THROW(pool.ExceedProbability(0, 5), std::out_of_range);
}

// The die type of die d of the pool (1-based); kDieTypes.size() when there is no die d.
std::size_t DieTypeOf(const CumulativeCounts& counts, std::int32_t d) {
    // Die d is of the first type whose running count reaches d; counts 0, 1, 1, 2, 2, 2 put die 1
    // on W6 and die 2 on W10.
    std::size_t type = 0;
    while (type < kDieTypes.size() && d > counts[type]) {
        ++type;
    }
    return type;
}

// The recursion evaluated afresh at every call: the reference for the values kept and reused.
Extended PlainExceed(const CumulativeCounts& counts, std::int32_t d, std::int32_t c) {
    const std::size_t type = DieTypeOf(counts, d);
    const std::int32_t n = counts.back();
    if (type == kDieTypes.size()) {
        return Extended(0);
    }
    // The n - d dice after d and die d itself each show at least 1, so their total of at least n -
    // d + 1 is above c.
    if (n - d >= c) {
        return Extended(1);
    }
    const std::int32_t a = kDieTypes[type].sides;
    Extended sum(0);
    // The last die has no dice after it, so only its own chance to exceed c remains.
    if (d < n && c > 0) {
        for (std::int32_t v = 1; v <= c; ++v) {
            // Each total v of die d leaves c - v for the dice after it; the products are added in
            // rising v, the order the bit comparisons rely on.
            sum = DieExactProbability(a, v) * PlainExceed(counts, d + 1, c - v) + sum;
        }
    }
    // Die d exceeding c on its own is added last, to the whole sum.
    return DieExceedProbability(a, c) + sum;
}

struct ReuseCase {
    const char* name;
    DicePool pool;
    std::int32_t maxThreshold;
};

class ReuseTest : public testing::TestWithParam<ReuseCase> {};

TEST_P(ReuseTest, KeptValuesAreBitIdenticalToThePlainRecursion) {
    const CumulativeCounts counts = CumulativeFromPool(GetParam().pool);
    const std::int32_t top = GetParam().maxThreshold;
    // Largest threshold first, then every smaller one from the kept values, and back up.
    PoolExceedance downwards(counts);
    PoolExceedance upwards(counts);
    for (std::int32_t c = top; c >= 0; --c) {
        for (std::int32_t d = 1; d <= counts.back() + 1; ++d) {
            const Extended plain = PlainExceed(counts, d, c);
            ASSERT_EQ(downwards.ExceedProbability(d, c), plain) << "d=" << d << " c=" << c;
            ASSERT_EQ(upwards.ExceedProbability(d, top - c), PlainExceed(counts, d, top - c))
                << "d=" << d << " c=" << top - c;
        }
    }
}

// Thresholds stay small because PlainExceed repeats its work at every call and slows quickly as c
// grows.
INSTANTIATE_TEST_SUITE_P(Pools, ReuseTest,
                         testing::Values(ReuseCase{"Step10", {0, 1, 0, 1, 0, 0}, 40},
                                         ReuseCase{"Step30", {0, 2, 1, 1, 0, 1}, 24},
                                         ReuseCase{"Step47", {1, 0, 2, 2, 0, 2}, 14},
                                         ReuseCase{"AllTypes", {1, 1, 1, 1, 1, 1}, 14},
                                         ReuseCase{"ThreeW4", {3, 0, 0, 0, 0, 0}, 30}),
                         [](const auto& info) { return std::string(info.param.name); });

// The recursion in its literal operation sequence, every total v = 1..c taken (an impossible
// total multiplies by an exact 0 and adds +0, which leaves the sum as it is), each (d, c)
// evaluated once and remembered, so large pools and thresholds up to 200 stay quick. The
// plain recursion above checks the same sequence where it finishes.
class ReferenceRecursion {
public:
    ReferenceRecursion(const CumulativeCounts& counts, std::int32_t top)
        : counts_(counts), memo_(static_cast<std::size_t>(counts.back() * (top + 1))), top_(top) {}

    Extended Exceed(std::int32_t d, std::int32_t c) {
        const std::size_t type = DieTypeOf(counts_, d);
        const std::int32_t n = counts_.back();
        if (type == kDieTypes.size()) {
            return Extended(0);
        }
        if (n - d >= c) {
            return Extended(1);
        }
        // Slots run row by die and column by threshold: with top 200, die 2 at threshold 5 is slot
        // 1 · 201 + 5 = 206. c - v never drops below 0, so every index lies inside.
        const std::int32_t slot = (d - 1) * (top_ + 1) + c;
        std::optional<Extended>& kept = memo_.at(static_cast<std::size_t>(slot));
        if (!kept) {
            const std::int32_t a = kDieTypes[type].sides;
            Extended sum(0);
            if (d < n) {
                for (std::int32_t v = 1; v <= c; ++v) {
                    // The factors are in the opposite order from PlainExceed, and multiplying two
                    // values gives the same bits either way.
                    sum = Exceed(d + 1, c - v) * DieExactProbability(a, v) + sum;
                }
            }
            kept = DieExceedProbability(a, c) + sum;
        }
        return *kept;
    }

private:
    CumulativeCounts counts_;
    std::vector<std::optional<Extended>> memo_; // (d - 1, c) row by row
    std::int32_t top_;
};

constexpr std::int32_t kTopThreshold = 200;

// The orders in which a fresh object is asked, so that its values are filled in different
// runs: one threshold after another, everything at once, in wide jumps up and down, or a
// distribution first and single values after.
enum class FillOrder { Ascending, Descending, Jumping, DistributionFirst };

std::vector<std::int32_t> ThresholdsInOrder(FillOrder order) {
    std::vector<std::int32_t> thresholds;
    for (std::int32_t k = 0; k <= kTopThreshold; ++k) {
        switch (order) {
        case FillOrder::Descending:
            thresholds.push_back(kTopThreshold - k);
            break;
        case FillOrder::Jumping: // 37 and 201 are coprime: every threshold once
            // For example, k = 0, 1 and 6 give 5, 42 and 26 (227 - 201).
            thresholds.push_back((5 + 37 * k) % (kTopThreshold + 1));
            break;
        // Ascending and DistributionFirst both ask in rising order.
        default:
            thresholds.push_back(k);
        }
    }
    return thresholds;
}

struct PoolCase {
    std::string name;
    DicePool pool;
};

std::vector<PoolCase> PoolsToCompare() {
    std::vector<PoolCase> pools;
    for (std::int32_t step = kMinStep; step <= kMaxStep; ++step) {
        pools.push_back({"Step" + std::to_string(step), PoolForStep(step)});
    }
    pools.push_back({"NineOfEach", {9, 9, 9, 9, 9, 9}});
    pools.push_back({"NineW4", {9, 0, 0, 0, 0, 0}});
    pools.push_back({"NineW20AndOneW4", {1, 0, 0, 0, 0, 9}});
    // A fixed seed, so the six random pools, each with 0 to 9 dice of every type, are the same in
    // every run and keep their test names.
    std::mt19937 random(12);
    for (int i = 1; i <= 6; ++i) {
        DicePool pool{};
        for (std::int32_t& count : pool) {
            count = static_cast<std::int32_t>(random() % 10);
        }
        pools.push_back({"Random" + std::to_string(i), pool});
    }
    return pools;
}

class BitIdentityTest : public testing::TestWithParam<std::tuple<PoolCase, FillOrder>> {};

TEST_P(BitIdentityTest, EveryDieAndThresholdAsTheRecursionGivesIt) {
    const auto& [pool, order] = GetParam();
    const CumulativeCounts counts = CumulativeFromPool(pool.pool);
    const std::int32_t n = counts.back();
    ReferenceRecursion reference(counts, kTopThreshold);
    PoolExceedance exceedance(counts);

    // The distribution goes only up to half the top threshold, so the single values asked
    // afterwards meet both kept thresholds and new ones.
    if (order == FillOrder::DistributionFirst) {
        std::vector<double> table(kTopThreshold / 2 + 1);
        exceedance.FillDistribution(table, kTopThreshold / 2);
        for (std::int32_t k = 0; k <= kTopThreshold / 2; ++k) {
            ASSERT_EQ(table[static_cast<std::size_t>(k)], NarrowToDouble(reference.Exceed(1, k)))
                << "k=" << k;
        }
    }
    int compared = 0;
    for (std::int32_t c : ThresholdsInOrder(order)) {
        for (std::int32_t d = 1; d <= n + 1; ++d) {
            const Extended expected = reference.Exceed(d, c);
            const Extended actual = exceedance.ExceedProbability(d, c);
            ASSERT_EQ(actual, expected) << "d=" << d << " c=" << c << ": " << HexLiteral(actual)
                                        << " instead of " << HexLiteral(expected);
            ++compared;
        }
    }
    // Confirms that every threshold 0..200 was asked for every die, including n + 1.
    EXPECT_EQ(compared, (n + 1) * (kTopThreshold + 1));
}

std::string PoolAndOrderName(const testing::TestParamInfo<BitIdentityTest::ParamType>& info) {
    static constexpr std::array<const char*, 4> kOrderNames{"Ascending", "Descending", "Jumping",
                                                            "DistributionFirst"};
    // The enum's position indexes kOrderNames, so the two must list the orders alike.
    return std::get<0>(info.param).name + "_" +
           kOrderNames[static_cast<std::size_t>(std::get<1>(info.param))];
}

INSTANTIATE_TEST_SUITE_P(PoolsAndOrders, BitIdentityTest,
                         testing::Combine(testing::ValuesIn(PoolsToCompare()),
                                          testing::Values(FillOrder::Ascending,
                                                          FillOrder::Descending, FillOrder::Jumping,
                                                          FillOrder::DistributionFirst)),
                         PoolAndOrderName);

TEST(ExceedProbability, LargestPoolStaysAProbabilityAndFalls) {
    // Near 1 the rounding of the ordered sums can land a few units above 1; the
    // values still fall with the threshold to within those units.
    const Extended kSlack = Extended(16) * std::numeric_limits<Extended>::epsilon();
    auto pool = ForPool({9, 9, 9, 9, 9, 9});
    Extended previous(1);
    for (std::int32_t c = 0; c <= 200; ++c) {
        const Extended p = pool.ExceedProbability(1, c);
        ASSERT_LE(p, previous + kSlack) << c;
        ASSERT_LE(p, Extended(1) + kSlack) << c;
        ASSERT_GT(p, Extended(0)) << c;
        previous = p;
    }
    // 54 dice each show at least 1, so at 53 the early certain case applies and the value is
    // exactly 1.
    EXPECT_EQ(pool.ExceedProbability(1, 53), Extended(1));
    EXPECT_LT(pool.ExceedProbability(1, 200), Extended(1));
}

TEST(ExceedProbability, ObjectsOfAnotherPoolDoNotShareValues) {
    auto first = ForPool(kW4);
    ASSERT_EQ(first.ExceedProbability(1, 9), Extended(3) / Extended(64));
    auto second = ForPool(kW6W10);
    EXPECT_EQ(second.ExceedProbability(1, 10), PlainExceed(CumulativeFromPool(kW6W10), 1, 10));
    // Asked again after a second object was used, the first still gives 3/16 at 5, so its kept
    // values are its own.
    EXPECT_EQ(first.ExceedProbability(1, 5), Extended(3) / Extended(16));
}

TEST(FillDistribution, OneW4ToFive) {
    std::vector<double> table(6, -1.0);
    ForPool(kW4).FillDistribution(table, 5);
    // For one W4, above 4 is 1/4 since a total of 4 is impossible, and above 5 means a 4 then more
    // than 1, 3/16.
    EXPECT_EQ(table, (std::vector<double>{1, 0.75, 0.5, 0.25, 0.25, 0.1875}));
}

TEST(FillDistribution, EntriesAreTheExtendedValuesNarrowed) {
    auto pool = ForPool(kW6W10);
    std::vector<double> table(21);
    pool.FillDistribution(table, 20);
    for (std::int32_t k = 0; k <= 20; ++k) {
        EXPECT_EQ(table[static_cast<std::size_t>(k)], NarrowToDouble(pool.ExceedProbability(1, k)))
            << k;
    }
    // k = 6 lies one unit above 0.75 in the extended format and narrows to 0.75.
    EXPECT_EQ(pool.ExceedProbability(1, 6), Extended(0.75) + UnitInLastPlace(Extended(0.75)));
    // The extended value is one unit above 0.75, and narrowing rounds it back to 0.75; the value
    // two units above 2/5 likewise becomes 0.4.
    EXPECT_EQ(table[6], 0.75);
    EXPECT_EQ(table[10], 0.4);
}

TEST(FillDistribution, EmptyPoolNegativeMaximumAndShortTable) {
    std::vector<double> table(4, -1.0);
    ForPool({}).FillDistribution(table, 3);
    // An empty pool can exceed nothing, so every entry is 0, even at threshold 0.
    EXPECT_EQ(table, (std::vector<double>{0, 0, 0, 0}));

    std::vector<double> untouched(2, -1.0);
    // A maximum below 0 writes no entry.
    ForPool(kW4).FillDistribution(untouched, -1);
    EXPECT_EQ(untouched, (std::vector<double>{-1, -1}));

    // Two entries cannot hold thresholds 0 to 2.
    EXPECT_THROW(ForPool(kW4).FillDistribution(untouched, 2), std::length_error);
}

} // namespace
} // namespace qz
