#include "calculator/calculator.h"

#include "probability/number_text.h"

namespace qz {

namespace {

// Both buttons are greyed for the whole command, "Verteilung" first.
class ButtonsDisabled {
public:
    explicit ButtonsDisabled(CalculatorWindow& window) : window_(window) {
        window_.SetDistributionButtonEnabled(false);
        window_.SetSingleValueButtonEnabled(false);
    }
    ~ButtonsDisabled() {
        window_.SetDistributionButtonEnabled(true);
        window_.SetSingleValueButtonEnabled(true);
    }
    ButtonsDisabled(const ButtonsDisabled&) = delete;
    ButtonsDisabled& operator=(const ButtonsDisabled&) = delete;

private:
    CalculatorWindow& window_;
};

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
    ButtonsDisabled busy(window);
    CaptureConfiguration(state, window);
    const long double p = state.exceedance->ExceedProbability(1, state.threshold);
    window.SetProbabilityText(ReadoutText(state.threshold, p));
    return p;
}

void CalculateDistribution(CalculatorState& state, CalculatorWindow& window) {
    ButtonsDisabled busy(window);
    CaptureConfiguration(state, window);
    const std::int32_t n = window.MaximumPosition();
    std::vector<double> table(n >= 0 ? static_cast<std::size_t>(n) + 1 : 0);
    state.exceedance->FillDistribution(table, n);
    state.distribution = std::move(table);
    window.RedrawChart(n);
}

} // namespace qz
