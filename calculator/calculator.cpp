#include "calculator/calculator.h"

#include "probability/exceedance.h"
#include "probability/number_text.h"

namespace qz {

namespace {

// Both buttons greyed while a command runs, "Verteilung" first.
void DisableButtons(CalculatorWindow& window) {
    window.SetDistributionButtonEnabled(false);
    window.SetSingleValueButtonEnabled(false);
}

// The last step of both commands, in the same order. It is a plain last step, not a
// guard: an exception that leaves a command leaves the buttons greyed, as nothing is
// rolled back after a failure.
void EnableButtons(CalculatorWindow& window) {
    window.SetDistributionButtonEnabled(true);
    window.SetSingleValueButtonEnabled(true);
}

} // namespace

long double SingleValue(const CumulativeCounts& counts, std::int32_t threshold) {
    return PoolExceedance(counts).ExceedProbability(1, threshold);
}

std::vector<double> Distribution(const CumulativeCounts& counts, std::int32_t maximum) {
    std::vector<double> table(maximum >= 0 ? static_cast<std::size_t>(maximum) + 1 : 0, 0.0);
    PoolExceedance(counts).FillDistribution(table, maximum);
    return table;
}

void CaptureConfiguration(CalculatorState& state, const CalculatorWindow& window) {
    DicePool pool{};
    for (int i = 0; i < kDieTypeCount; ++i) {
        pool[static_cast<std::size_t>(i)] = window.DiceCountPosition(i);
    }
    state.cumulativeCounts = CumulativeFromPool(pool);
    state.threshold = window.ThresholdPosition();
}

long double CalculateSingleValue(CalculatorState& state, CalculatorWindow& window,
                                 char decimalSeparator) {
    DisableButtons(window);
    CaptureConfiguration(state, window);
    const long double p = SingleValue(state.cumulativeCounts, state.threshold);
    window.SetProbabilityText(ReadoutText(state.threshold, p, decimalSeparator));
    EnableButtons(window);
    return p;
}

void CalculateDistribution(CalculatorState& state, CalculatorWindow& window) {
    DisableButtons(window);
    CaptureConfiguration(state, window);
    const std::int32_t n = window.MaximumPosition();
    // Replaced whole: exactly n + 1 entries, whatever the previous length.
    state.distribution = Distribution(state.cumulativeCounts, n);
    state.distributionCounts = state.cumulativeCounts;
    window.RedrawChart(n);
    EnableButtons(window);
}

const CumulativeCounts& ExportCounts(const CalculatorState& state) {
    return state.distribution.empty() ? state.cumulativeCounts : state.distributionCounts;
}

} // namespace qz
