#pragma once
// ZD_BENCH_ITERATIONS=N runs every benchmark registered through these exactly N times, whatever its
// own time or count: two runs under callgrind with different N give the instructions of one run by
// their difference, without what a benchmark does once.

#include <benchmark/benchmark.h>

#include <QtGlobal>

namespace benchsupport {

inline int iterationsAsked() {
    return qEnvironmentVariableIntValue("ZD_BENCH_ITERATIONS");
}

// ->Apply(fixedIterations) after the benchmark's own Iterations.
inline void fixedIterations(benchmark::internal::Benchmark* b) {
    if (iterationsAsked() > 0) b->Iterations(iterationsAsked());
}

// In place of ->MinTime(seconds), which a fixed count may not join.
inline void forSecondsOrFixed(benchmark::internal::Benchmark* b, double seconds) {
    if (iterationsAsked() > 0)
        b->Iterations(iterationsAsked());
    else
        b->MinTime(seconds);
}

}  // namespace benchsupport
