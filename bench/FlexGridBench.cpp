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

// What a table of every row's own date and values needs of its columns, measured once after each
// fill (the layout asks at every resize and is answered from what was measured): a cost the fill
// adds, at two sizes.
static void BM_MeasureLargeGrid(benchmark::State& state) {
    const int rows = int(state.range(0));
    platform::FlexGrid grid;
    {
        platform::FlexGrid::Update batch(grid);
        grid.setRows(rows + 1);
        grid.setFormatString("No|Date|Gas1|Gas2|Gas3|Gas4|Gas5|Event");
        for (int r = 1; r <= rows; ++r) {
            grid.setTextMatrix(r, 0, QString::number(r));
            grid.setTextMatrix(r, 1,
                               QStringLiteral("2026/12/%1 %2:%3:%4")
                                   .arg(r / 8640 % 28 + 1, 2, 10, QLatin1Char('0'))
                                   .arg(r / 360 % 24)
                                   .arg(r / 6 % 60, 2, 10, QLatin1Char('0'))
                                   .arg(r % 6 * 10, 2, 10, QLatin1Char('0')));
            for (int c = 2; c < 7; ++c)
                grid.setTextMatrix(r, c, QString::number((r * c) % 1000 / 10.0, 'f', 1));
        }
    }
    for (auto _ : state) {
        grid.setTextMatrix(1, 7, QString::number(state.iterations()));  // a change: measured anew
        benchmark::DoNotOptimize(grid.textWidthsTwips(grid.rows()));
    }
    state.SetItemsProcessed(state.iterations() * rows);
}
BENCHMARK(BM_MeasureLargeGrid)->Arg(5400)->Arg(54000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    return benchsupport::runWidgetBenchmarks(argc, argv);
}
