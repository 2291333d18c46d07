#pragma once

// The chart's expected numbers, worked out by hand once, for every test that checks the
// chart: its arithmetic, its pixels in the window room and on the screen of a front end.

#include "probability/dice.h"

#include <array>
#include <cstdint>
#include <utility>

namespace qz::testing_support {

inline constexpr std::int32_t kChartWidth = 306;
inline constexpr std::int32_t kChartHeight = 206;

// (206 * i) / 10 for i = 0 to 10; the last, 206, lies one row below the chart.
inline constexpr std::array<std::int32_t, 11> kVerticalTickRows{0,   21,  41,  62,  82, 103,
                                                                124, 144, 165, 185, 206};

// (306 * b) / 20 for b = 0 to 20; the last, 306, lies one column right of the chart.
inline constexpr std::array<std::int32_t, 21> kTickColumns20{0,   15,  31,  46,  61,  76,  92,
                                                             107, 122, 138, 153, 168, 184, 199,
                                                             214, 230, 245, 260, 275, 291, 306};
// (306 * b) / 12: 25.5, 76.5, 127.5, 178.5, 229.5 and 280.5 go to the even neighbour.
inline constexpr std::array<std::int32_t, 13> kTickColumns12{0,   26,  51,  76,  102, 128, 153,
                                                             178, 204, 230, 255, 280, 306};

// One W6 and one W10: the pool of step 10.
inline constexpr CumulativeCounts kStep10Counts{0, 1, 1, 2, 2, 2};

// The curve of step 10 up to 20 on the 306 x 206 chart. (92, 52): the stored entry 0.75
// gives 51.5, a tie to even; (153, 124): the double nearest 0.4 gives 123.6.
inline constexpr std::array<std::pair<std::int32_t, std::int32_t>, 21> kStep10CurveTo20{{
    {0, 0},     {15, 0},    {31, 3},    {46, 10},   {61, 21},   {76, 34},   {92, 52},
    {107, 69},  {122, 86},  {138, 105}, {153, 124}, {168, 140}, {184, 153}, {199, 164},
    {214, 171}, {230, 175}, {245, 180}, {260, 185}, {275, 189}, {291, 192}, {306, 195},
}};

} // namespace qz::testing_support
