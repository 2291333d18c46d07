#pragma once

#include "extended/extended.h"
#include "probability/dice.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace qz {
inline namespace QZ_EXTENDED_NAMESPACE {

// x to the power n: for n < 0 the reciprocal first, then repeated multiplication.
Extended IntPow(Extended x, std::int32_t n);

// Probability that one exploding die with a sides (a > 0) totals exactly v.
Extended DieExactProbability(std::int32_t a, std::int32_t v);

// Probability that one exploding die with a sides totals more than v.
Extended DieExceedProbability(std::int32_t a, std::int32_t v);

// The exceedance probabilities of one captured pool. Every value is the one the plain
// recursion over the dice gives, bit for bit; values once computed are kept and reused,
// so an object belongs to exactly one configuration and a new capture needs a new object.
class PoolExceedance {
public:
    explicit PoolExceedance(const CumulativeCounts& counts);

    // P(X_d + ... + X_N > c) for the dice from position d (1-based) on.
    Extended ExceedProbability(std::int32_t d, std::int32_t c);

    // Entries 0 to n of table (which holds at least n + 1) become P(X > k), narrowed
    // to double; nothing happens for n < 0.
    void FillDistribution(std::span<double> table, std::int32_t n);

    std::int32_t DiceCount() const { return counts_.back(); }

private:
    // One die type's probabilities, by total and by number of top faces rolled.
    struct DieTables {
        std::vector<Extended> exceed; // index v: P(total > v)
        std::vector<Extended> exact;  // index q: P(total = q·a + r), the same for r = 1..a-1
        std::vector<Extended> powers; // index i: a^(i + 1), as IntPow gives it
        std::vector<Extended> reciprocalPowers; // index i: (1/a)^(i + 1), as IntPow gives it
    };

    // Thresholds of one die computed side by side (see ExtendTo), written out as three sums.
    static constexpr std::size_t kLanes = 3;

    void ExtendTo(std::int32_t d, std::int32_t c);
    void Widen(std::int32_t stride);
    void ExtendDieTables(std::size_t type, std::int32_t c);

    CumulativeCounts counts_;
    std::vector<std::size_t> dieTypeOf_; // die type index of die d at d - 1
    std::array<DieTables, kDieTypeCount> dieTables_;
    // P(rest from d > c) at (d - 1) * stride_ + c, for c = 0..filled_[d - 1].
    std::vector<Extended> values_;
    std::int32_t stride_ = 0;
    std::vector<std::int32_t> filled_;
    std::vector<std::int32_t> tops_;           // ExtendTo's scratch: each die's new top
    std::vector<Extended> products_;           // ExtendTo's scratch where the products are kept
    std::vector<std::int32_t> productOffsets_; // and where their rows begin
};

} // namespace QZ_EXTENDED_NAMESPACE
} // namespace qz
