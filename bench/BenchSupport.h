#pragma once
// The main() of every benchmark of windows and widgets: they run on the offscreen platform, inside a
// QApplication, so that they need no display and measure no drawing on a screen.

#include <benchmark/benchmark.h>

#include <QApplication>

#include <functional>

namespace benchsupport {

// Runs the benchmarks the command line names. atEnd runs while the application still exists, for
// the widgets a benchmark keeps between runs (they must go before it).
inline int runWidgetBenchmarks(int argc, char** argv, const std::function<void()>& atEnd = {}) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (atEnd) atEnd();
    return 0;
}

}  // namespace benchsupport
