/*
 * Times PoolExceedance from its construction onward. The cases are single exceedance probabilities
 * for nine of each die at thresholds 200 and 100, the pool of step 50 at 200, and a full table up
 * to 100, plus a plain multiply-add loop as an arithmetic lower bound. Each case turns its pool
 * into cumulative counts once, outside the timed loop, so only the recursion is measured. Every
 * result passes through DoNotOptimize so that the work cannot be dropped.
 */
#include "probability/exceedance.h"

#include <benchmark/benchmark.h>

#include <array>
#include <vector>

namespace {

using qz::CumulativeFromPool;
using qz::PoolExceedance;

constexpr qz::DicePool kNineOfEach{9, 9, 9, 9, 9, 9};

// Every iteration builds a fresh object, so nothing kept from the last one is reused.
void Exceed(benchmark::State& state, const qz::DicePool& pool, std::int32_t threshold) {
    const auto counts = CumulativeFromPool(pool);
    for (auto _ : state) {
        PoolExceedance exceedance(counts);
        benchmark::DoNotOptimize(exceedance.ExceedProbability(1, threshold));
    }
}

void BM_Exceed54At200(benchmark::State& state) {
    Exceed(state, kNineOfEach, 200);
}
void BM_Exceed54At100(benchmark::State& state) {
    Exceed(state, kNineOfEach, 100);
}
void BM_Step50At200(benchmark::State& state) {
    Exceed(state, qz::PoolForStep(50), 200);
}

void BM_Distribution54To100(benchmark::State& state) {
    const auto counts = CumulativeFromPool(kNineOfEach);
    std::vector<double> table(101);
    for (auto _ : state) {
        PoolExceedance exceedance(counts);
        exceedance.FillDistribution(table, 100);
        benchmark::DoNotOptimize(table.data());
        benchmark::ClobberMemory();
    }
}

// The same number of extended multiply-adds as BM_Exceed54At200 would need at most (the sum
// over the dice of c(c + 1) / 2 products), as one dependent chain: the arithmetic floor.
void BM_ArithmeticFloor54At200(benchmark::State& state) {
    constexpr int kDice = 54;
    constexpr std::size_t kThreshold = 200;
    // Both arrays are indexed 0 to the threshold, 201 entries each.
    std::array<long double, kThreshold + 1> factors{};
    std::array<long double, kThreshold + 1> values{};
    for (std::size_t i = 0; i <= kThreshold; ++i) {
        // Factors run 1/2, 1/3, ... and values run 2/3, 3/4, ..., so each product is below 1/2.
        // The sum of the 54 × 20100 = 1,085,400 products stays far from overflow.
        factors[i] = 1.0L / static_cast<long double>(i + 2);
        values[i] = 1.0L - 1.0L / static_cast<long double>(i + 3);
    }
    for (auto _ : state) {
        // Marks the factors as possibly changed in every iteration, so the products cannot be
        // computed once and reused.
        benchmark::DoNotOptimize(factors.data());
        long double sum = 0.0L;
        for (int d = 0; d < kDice; ++d) {
            for (std::size_t c = 1; c <= kThreshold; ++c) {
                for (std::size_t v = 1; v <= c; ++v) {
                    // Each step reads the sum the previous step wrote, so the multiply-adds run
                    // one after another and cannot overlap.
                    sum = factors[v] * values[c - v] + sum;
                }
            }
        }
        benchmark::DoNotOptimize(sum);
    }
}

BENCHMARK(BM_Exceed54At200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Distribution54To100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Exceed54At100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Step50At200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ArithmeticFloor54At200)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
