// Figures the benchmarks report: the median of the rounds' values, the
// ratios of alternated rounds against a peer with their spread, and the
// process's memory as the kernel counts it. Any thread.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

namespace kavio::bench {

// The median of the values (the upper one of an even count); 0 for none.
inline double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The ratios of rounds that ran ours and the peer one after the other (so
// both met the same load of a shared machine) as counters: `name` is their
// median, `name`_min and `name`_max the spread, `rounds` how many there were.
inline void ReportRatios(benchmark::State& state, const std::string& name, const std::vector<double>& ratios) {
    if (ratios.empty()) return;
    state.counters[name] = Median(ratios);
    state.counters[name + "_min"] = *std::min_element(ratios.begin(), ratios.end());
    state.counters[name + "_max"] = *std::max_element(ratios.begin(), ratios.end());
    state.counters["rounds"] = double(ratios.size());
}

// A memory field of /proc/self/status ("VmRSS", "VmHWM", ...) in megabytes;
// 0 when it is missing.
inline double StatusMegabytes(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string key = std::string(field) + ":";
    while (std::getline(status, line))
        if (line.rfind(key, 0) == 0) return std::stod(line.substr(key.size())) / 1024.0; // kB
    return 0;
}

} // namespace kavio::bench
