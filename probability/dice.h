#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace qz {

inline constexpr int kDieTypeCount = 6;

struct DieType {
    std::string_view label;
    std::int32_t sides;
};

// The one order of the die types: count controls, dice numbering, export columns.
inline constexpr std::array<DieType, kDieTypeCount> kDieTypes{{
    {"W4", 4},
    {"W6", 6},
    {"W8", 8},
    {"W10", 10},
    {"W12", 12},
    {"W20", 20},
}};

// Number of dice of each die type, in die-type order.
using DicePool = std::array<std::int32_t, kDieTypeCount>;

// Element i is the number of dice of die types 1 to i + 1; the last element is the pool size.
using CumulativeCounts = std::array<std::int32_t, kDieTypeCount>;

// The ranges of the window's controls, also those qzcalc accepts.
inline constexpr std::int32_t kMinStep = 3, kMaxStep = 50;
inline constexpr std::int32_t kMinCount = 0, kMaxCount = 9; // dice of one type
inline constexpr std::int32_t kMinThreshold = 0, kMaxThreshold = 200;
inline constexpr std::int32_t kMinMaximum = 1, kMaxMaximum = 100; // highest k of a distribution

// The pool of every step from kMinStep to kMaxStep, row 0 being step 3.
// clang-format off
inline constexpr std::array<DicePool, kMaxStep - kMinStep + 1> kStepTable{{
    //W4 W6 W8 W10 W12 W20
    {1, 0, 0, 0, 0, 0}, // 3
    {0, 1, 0, 0, 0, 0}, // 4
    {0, 0, 1, 0, 0, 0}, // 5
    {0, 0, 0, 1, 0, 0}, // 6
    {0, 0, 0, 0, 1, 0}, // 7
    {0, 2, 0, 0, 0, 0}, // 8
    {0, 1, 1, 0, 0, 0}, // 9
    {0, 1, 0, 1, 0, 0}, // 10
    {0, 0, 1, 1, 0, 0}, // 11
    {0, 0, 0, 2, 0, 0}, // 12
    {0, 0, 0, 1, 1, 0}, // 13
    {1, 0, 0, 0, 0, 1}, // 14
    {0, 1, 0, 0, 0, 1}, // 15
    {0, 0, 1, 0, 0, 1}, // 16
    {0, 0, 0, 1, 0, 1}, // 17
    {0, 0, 0, 0, 1, 1}, // 18
    {0, 2, 0, 0, 0, 1}, // 19
    {0, 1, 1, 0, 0, 1}, // 20
    {0, 1, 0, 1, 0, 1}, // 21
    {0, 0, 1, 1, 0, 1}, // 22
    {0, 0, 0, 2, 0, 1}, // 23
    {0, 0, 0, 1, 1, 1}, // 24
    {1, 0, 1, 1, 0, 1}, // 25
    {0, 1, 1, 1, 0, 1}, // 26
    {0, 0, 2, 1, 0, 1}, // 27
    {0, 0, 1, 2, 0, 1}, // 28
    {0, 0, 1, 1, 1, 1}, // 29
    {0, 2, 1, 1, 0, 1}, // 30
    {0, 1, 2, 1, 0, 1}, // 31
    {0, 1, 1, 2, 0, 1}, // 32
    {0, 0, 2, 2, 0, 1}, // 33
    {0, 0, 1, 3, 0, 1}, // 34
    {0, 0, 1, 2, 1, 1}, // 35
    {1, 0, 1, 1, 0, 2}, // 36
    {0, 1, 1, 1, 0, 2}, // 37
    {0, 0, 2, 1, 0, 2}, // 38
    {0, 0, 1, 2, 0, 2}, // 39
    {0, 0, 1, 1, 1, 2}, // 40
    {0, 2, 1, 1, 0, 2}, // 41
    {0, 1, 2, 1, 0, 2}, // 42
    {0, 1, 1, 2, 0, 2}, // 43
    {0, 0, 2, 2, 0, 2}, // 44
    {0, 0, 1, 3, 0, 2}, // 45
    {0, 0, 1, 2, 1, 2}, // 46
    {1, 0, 2, 2, 0, 2}, // 47
    {0, 1, 2, 2, 0, 2}, // 48
    {0, 0, 3, 2, 0, 2}, // 49
    {0, 0, 2, 3, 0, 2}, // 50
}};
// clang-format on

// The step table's row for steps 3 to 50; the empty pool for any other step.
DicePool PoolForStep(std::int32_t step);

// Running sums of a pool's counts (32-bit, as the pool is at most 6 × 9 dice).
CumulativeCounts CumulativeFromPool(const DicePool& pool);

} // namespace qz
