// links: zd_platform_widgets Qt6::Widgets
// Filling a grid page of 54,000 rows: the target is well under a second.
#include <benchmark/benchmark.h>

#include "bench/BenchSupport.h"
#include "platform/widgets/FlexGrid.h"

static void BM_FillLargeGrid(benchmark::State& state) {
    const int rows = int(state.range(0));
    platform::FlexGrid grid;
    for (auto _ : state) {
        platform::FlexGrid::Update batch(grid);
        grid.setRows(rows + 1);
        grid.setCols(8);
        grid.setFormatString("No|Date|Gas1|Gas2|Gas3|Gas4|Gas5|Event");
        for (int r = 1; r <= rows; ++r) {
            grid.setTextMatrix(r, 0, QString::number(r));
            grid.setTextMatrix(r, 1, QStringLiteral("2026/12/14 08:45:00"));
            for (int c = 2; c < 7; ++c) grid.setTextMatrix(r, c, QStringLiteral("12.5"));
        }
    }
    state.SetItemsProcessed(state.iterations() * rows);
}
BENCHMARK(BM_FillLargeGrid)->Arg(54000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    return benchsupport::runWidgetBenchmarks(argc, argv);
}
