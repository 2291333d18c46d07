// The worst cases with the software extended type: this file and the copy of the recursion
// beside it are compiled with QZ_SOFT_EXTENDED, whatever the build chose.
#include "probability/exceedance.h"

#include <benchmark/benchmark.h>

#include <vector>

static_assert(QZ_EXTENDED_IS_SOFT, "compiled with the software extended type");

namespace {

constexpr qz::DicePool kNineOfEach{9, 9, 9, 9, 9, 9};

void BM_Exceed54At200Soft(benchmark::State& state) {
    const auto counts = qz::CumulativeFromPool(kNineOfEach);
    for (auto _ : state) {
        qz::PoolExceedance exceedance(counts);
        benchmark::DoNotOptimize(exceedance.ExceedProbability(1, 200));
    }
}

void BM_Distribution54To100Soft(benchmark::State& state) {
    const auto counts = qz::CumulativeFromPool(kNineOfEach);
    std::vector<double> table(101);
    for (auto _ : state) {
        qz::PoolExceedance exceedance(counts);
        exceedance.FillDistribution(table, 100);
        benchmark::DoNotOptimize(table.data());
        benchmark::ClobberMemory();
    }
}

BENCHMARK(BM_Exceed54At200Soft)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Distribution54To100Soft)->Unit(benchmark::kMillisecond);

} // namespace
