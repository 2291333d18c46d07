#include "calculator/calculator.h"

#include "probability/number_text.h"

namespace qz {

namespace {

// Step 1 of both commands: both buttons greyed, "Verteilung" first.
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

void CaptureConfiguration(CalculatorState& state, const CalculatorWindow& window) {
    DicePool pool{};
    for (int i = 0; i < kDieTypeCount; ++i) {
        pool[i] = window.DiceCountPosition(i);
    }
    state.cumulativeCounts = CumulativeFromPool(pool);
    state.threshold = window.ThresholdPosition();
    state.exceedance.emplace(state.cumulativeCounts);
}

long double CalculateSingleValue(CalculatorState& state, CalculatorWindow& window) {
    DisableButtons(window);
    CaptureConfiguration(state, window);
    const long double p = state.exceedance->ExceedProbability(1, state.threshold);
    window.SetProbabilityText(ReadoutText(state.threshold, p));
    EnableButtons(window);
    return p;
}

void CalculateDistribution(CalculatorState& state, CalculatorWindow& window) {
    DisableButtons(window);
    CaptureConfiguration(state, window);
    const std::int32_t n = window.MaximumPosition();
    // Replaced whole: exactly n + 1 entries, whatever the previous length.
    state.distribution.assign(n >= 0 ? static_cast<std::size_t>(n) + 1 : 0, 0.0);
    state.exceedance->FillDistribution(state.distribution, n);
    window.RedrawChart(n);
    EnableButtons(window);
}

} // namespace qz
