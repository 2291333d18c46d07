#pragma once

#include "extended/extended.h"
#include "probability/dice.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qz {

// P(X > threshold) for the pool of the cumulative counts, in extended precision.
Extended SingleValue(const CumulativeCounts& counts, std::int32_t threshold);

// P(X > k) for k = 0 to maximum, each narrowed to double; empty for a maximum below 0.
std::vector<double> Distribution(const CumulativeCounts& counts, std::int32_t maximum);

// What the commands need of the main window; a test double records the calls.
class CalculatorWindow {
public:
    virtual ~CalculatorWindow() = default;

    // Up-down positions, 16-bit as the controls keep them.
    virtual std::int16_t DiceCountPosition(int dieType) const = 0; // dieType 0..5, W4..W20
    virtual std::int16_t ThresholdPosition() const = 0;
    virtual std::int16_t MaximumPosition() const = 0;

    virtual void SetProbabilityText(const std::string& text) = 0;
    virtual void SetDistributionButtonEnabled(bool enabled) = 0;
    virtual void SetSingleValueButtonEnabled(bool enabled) = 0;

    // Show the distribution table as it now stands, for maximum n.
    virtual void RedrawChart(std::int32_t n) = 0;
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

// Copies the six counts (as cumulative counts) and the threshold from the window.
void CaptureConfiguration(CalculatorState& state, const CalculatorWindow& window);

// "Einzelwert": P(X > threshold) into the probability label; also returns the extended value.
Extended CalculateSingleValue(CalculatorState& state, CalculatorWindow& window,
                              char decimalSeparator);

// "Verteilung": the table P(X > k), k = 0..maximum, replaced whole, then the chart redrawn.
void CalculateDistribution(CalculatorState& state, CalculatorWindow& window);

// The pool an export writes beside the table: the one the table was computed from, or the
// latest capture while there is no table yet.
const CumulativeCounts& ExportCounts(const CalculatorState& state);

} // namespace qz
