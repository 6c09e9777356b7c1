// The end of a benchmark program's main once its application object (and
// whatever else must come first) exists: the benchmark library reads its
// arguments, refuses unknown ones, runs the chosen benchmarks and shuts down.
#pragma once

#include <benchmark/benchmark.h>

namespace kavio::bench {

inline int RunBenchmarks(int& argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace kavio::bench
