#pragma once

#include <limits>

// Every probability is computed in the x87 80-bit extended format; a double loses
// digits that the 15-digit texts show. Refuse to build where long double is anything else.
static_assert(std::numeric_limits<long double>::digits == 64,
              "long double must be the x87 80-bit extended format (64-bit significand)");
static_assert(std::numeric_limits<long double>::round_style == std::round_to_nearest,
              "long double arithmetic must round to nearest");
