// The chart's redraw in the real main window, offscreen: what a "Verteilung" click costs
// beyond the computation.
#include "ui/qt/application.h"
#include "ui/qt/uQZ.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

// Step 50 up to 100: the widest table, the curve over every column.
void BM_DrawDistribution50To100(benchmark::State& state) {
    qz::TfrmQZ window(qz::kFirstColumn);
    window.udTS->SetPosition(50);
    window.ApplyStep(50);
    window.udmax->SetPosition(100);
    window.btndrawClick();
    for (auto _ : state) {
        window.RedrawChart(100);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_DrawDistribution50To100);

} // namespace

int main(int argc, char** argv) {
    // The redraw paints into retained images; no display is needed.
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    qz::Application application(argc, argv, qz::kFirstColumn);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
