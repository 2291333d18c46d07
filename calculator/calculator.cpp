/*
 * Wraps PoolExceedance for the window's two commands: a single exceedance probability and a table
 * of P(X > k). Each Calculate function first copies the configuration into the state's cumulative
 * counts and threshold, then computes from the state. The distribution command also records the
 * counts its table came from, which ExportCounts hands back.
 */
#include "calculator/calculator.h"

#include "probability/exceedance.h"

namespace qz {

Extended SingleValue(const CumulativeCounts& counts, std::int32_t threshold) {
    return PoolExceedance(counts).ExceedProbability(1, threshold);
}

std::vector<double> Distribution(const CumulativeCounts& counts, std::int32_t maximum) {
    // A negative maximum gives an empty table; a maximum of 100 gives 101 entries, for k = 0..100.
    std::vector<double> table(maximum >= 0 ? static_cast<std::size_t>(maximum) + 1 : 0, 0.0);
    PoolExceedance(counts).FillDistribution(table, maximum);
    return table;
}

void CaptureConfiguration(CalculatorState& state, const Configuration& configuration) {
    DicePool pool{};
    for (std::size_t i = 0; i < pool.size(); ++i) {
        pool[i] = configuration.diceCounts[i];
    }
    state.cumulativeCounts = CumulativeFromPool(pool);
    state.threshold = configuration.threshold;
}

Extended CalculateSingleValue(CalculatorState& state, const Configuration& configuration) {
    CaptureConfiguration(state, configuration);
    return SingleValue(state.cumulativeCounts, state.threshold);
}

std::int32_t CalculateDistribution(CalculatorState& state, const Configuration& configuration) {
    CaptureConfiguration(state, configuration);
    const std::int32_t n = configuration.maximum;
    // Replaced whole: exactly n + 1 entries, whatever the previous length.
    state.distribution = Distribution(state.cumulativeCounts, n);
    // Kept apart from cumulativeCounts, which a later single-value command overwrites, so an
    // export still names the pool its table was computed from.
    state.distributionCounts = state.cumulativeCounts;
    return n;
}

const CumulativeCounts& ExportCounts(const CalculatorState& state) {
    // An empty table means no distribution command has produced entries, so the latest capture is
    // written instead.
    return state.distribution.empty() ? state.cumulativeCounts : state.distributionCounts;
}

} // namespace qz
