// The end of a benchmark program's main once its application object (and
// whatever else must come first) exists: the benchmark library reads its
// arguments, refuses unknown ones, runs the chosen benchmarks, prints the
// figures they reported against their peers, and shuts down.
#pragma once

#include "BenchFigures.h"

#include <benchmark/benchmark.h>

namespace kavio::bench {

inline int RunBenchmarks(int& argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    PrintFigures();
    benchmark::Shutdown();
    return 0;
}

} // namespace kavio::bench
