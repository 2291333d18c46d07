#pragma once

#include "extended/extended.h"
#include "probability/dice.h"

#include <array>
#include <cstdint>
#include <vector>

namespace qz {

// P(X > threshold) for the pool of the cumulative counts, in extended precision.
Extended SingleValue(const CumulativeCounts& counts, std::int32_t threshold);

// P(X > k) for k = 0 to maximum, each narrowed to double; empty for a maximum below 0.
std::vector<double> Distribution(const CumulativeCounts& counts, std::int32_t maximum);

// The positions the commands read, 16-bit as the window's up-downs keep them; the window's
// logic keeps them, so a command asks nothing of a view.
struct Configuration {
    std::array<std::int16_t, kDieTypeCount> diceCounts{}; // W4..W20
    std::int16_t threshold = 0;
    std::int16_t maximum = 0;
};

// The one record the window computes on. Zero at start, the table empty.
struct CalculatorState {
    CumulativeCounts cumulativeCounts{}; // the latest capture, by either command
    std::int32_t threshold = 0;
    std::vector<double> distribution;      // entry k = P(X > k) of the last distribution command
    CumulativeCounts distributionCounts{}; // the pool that table was computed from
    std::int32_t lastMarkX = 0;
    std::int32_t lastMarkY = 0;
};

// Copies the six counts (as cumulative counts) and the threshold.
void CaptureConfiguration(CalculatorState& state, const Configuration& configuration);

// "Einzelwert": a capture, then P(X > threshold) in extended precision. The window shows it
// as ReadoutText(state.threshold, p, separator).
Extended CalculateSingleValue(CalculatorState& state, const Configuration& configuration);

// "Verteilung": a capture, then the table P(X > k), k = 0..maximum, replaced whole. Returns the
// maximum n, for the chart the window draws from the table.
std::int32_t CalculateDistribution(CalculatorState& state, const Configuration& configuration);

// The pool an export writes beside the table: the one the table was computed from, or the
// latest capture while there is no table yet.
const CumulativeCounts& ExportCounts(const CalculatorState& state);

} // namespace qz
