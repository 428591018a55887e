// links: zd_graph Qt6::Widgets
// The trend graph on screen: a full redraw of four series of 16,361 points into a 1600 x 900
// picture (target under 16 ms), the same with every mark the graph holds shown (under 50 ms), and
// a cursor move over the kept picture (target under 2 ms).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QScrollBar>

#include <cmath>

#include "graph/uclVokGraph.h"
#include "platform/widgets/VbColor.h"

namespace {

void fill(graph::uclVokGraph& g) {
    const platform::OleDate start = platform::makeDate(2026, 12, 14, 0, 0, 0);
    g.Clear();
    const long colors[] = {platform::vbRgb(255, 0, 0), platform::vbRgb(0, 128, 0), platform::vbRgb(0, 0, 255),
                           platform::vbRgb(200, 0, 200)};
    for (int s = 0; s < 4; ++s)
        g.AddSample(QStringLiteral("Gas%1").arg(s), colors[s], QStringLiteral("#0.0"), s == 0 ? 25 : 100);
    g.setTitleTop(QStringLiteral("Data Browse (ST-01) - Interval Trend"));
    g.setTitleBottom(QStringLiteral("Sampling Date/Time"));
    const int n = g.MaxSamples() + 1;
    for (int i = 0; i < n; ++i) {
        g.setValueX(i, start + i * 10 / 86400.0);
        for (int s = 0; s < 4; ++s) g.setValueY(s, i, float(50 + 40 * std::sin(i / (50.0 + 30 * s))));
    }
    g.setSampleCount(n);
    g.setZoom(1);
}

struct Graph {
    Graph() {
        g.setTwipsPerPixel(15, 15);
        g.setFrameStyle(QFrame::NoFrame);
        g.resize(1600, 900);
        fill(g);
        g.Refresh();
    }
    graph::uclVokGraph g;
};

}  // namespace

static void BM_RefreshFourSeries(benchmark::State& state) {
    Graph graph;
    for (auto _ : state) {
        graph.g.Refresh();
        benchmark::DoNotOptimize(graph.g.Picture().constBits());
    }
}
BENCHMARK(BM_RefreshFourSeries)->Unit(benchmark::kMillisecond);

static void BM_RefreshWithEveryMark(benchmark::State& state) {
    // Four series with as many marks as the graph holds, all shown: the marks' texts are placed
    // where they cover no other (target under 50 ms with the series' lines).
    Graph graph;
    const platform::OleDate start = graph.g.valueX(0);
    const QString flags[] = {QStringLiteral("WARNING"), QStringLiteral("ALARM"), QStringLiteral("OVER")};
    const int marks = int(graph.g.MaxEvents());
    for (int s = 0; s < 4; ++s) {
        for (int m = 0; m < marks; ++m) {
            graph.g.setEventX(s, m, start + (m * 79 + s * 13) * 10 / 86400.0);
            graph.g.setEventFlag(s, m, flags[m % 3]);
        }
        graph.g.setEventCount(s, marks);
        graph.g.setEventVisible(s, true);
    }
    for (auto _ : state) {
        graph.g.Refresh();
        benchmark::DoNotOptimize(graph.g.Picture().constBits());
    }
}
BENCHMARK(BM_RefreshWithEveryMark)->Unit(benchmark::kMillisecond);

static void BM_CursorMove(benchmark::State& state) {
    Graph graph;
    graph.g.setCursorIndex(8000);
    QImage frame(graph.g.size(), QImage::Format_RGB32);
    int step = 1;
    for (auto _ : state) {
        // Right or left one point, and the widget painted as the screen would show it.
        graph.g.handleKey(step > 0 ? 39 : 37, 0);
        step = -step;
        graph.g.render(&frame);
        benchmark::DoNotOptimize(frame.constBits());
    }
}
BENCHMARK(BM_CursorMove)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // ZD_GRAPH_PNG=<folder> saves the benchmarked pictures to look at.
    if (qEnvironmentVariableIsSet("ZD_GRAPH_PNG")) {
        Graph graph;
        const QString folder = qEnvironmentVariable("ZD_GRAPH_PNG");
        graph.g.setCursorIndex(8000);
        graph.g.handleKey(39, 0);
        graph.g.grab().save(folder + QStringLiteral("/bench-full.png"));
        graph.g.setZoom(10);
        graph.g.Refresh();
        graph.g.scrollBar()->setValue(5000);
        graph.g.handleKey(39, 0);
        graph.g.grab().save(folder + QStringLiteral("/bench-zoom.png"));
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
