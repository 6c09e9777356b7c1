// Figures the benchmarks report: the median of the rounds' values, the
// ratios of alternated rounds against a named peer with their spread and
// the bench's goal, and the process's memory as the kernel counts it. Any
// thread.
#pragma once

#include <benchmark/benchmark.h>

#include <sched.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <mutex>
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

// Fewer rounds than this make no figure worth quoting: the line says so.
constexpr size_t kFigureRounds = 5;

// A spread whose largest round is more than this many times its smallest
// says the rounds measured the machine's load more than the work.
constexpr double kWideSpread = 3.0;

// What a ratio is: `program` ÷ `peer`, both named as a reader of the figure
// knows them ("kavio", "vips gamma"), measured on `what`. `goalAtMost` is
// the bench's own goal for the median (0: it has none).
struct Figure {
    std::string counter; // the counters' name: "x_vips" (with _min, _max, _goal, _met)
    std::string what;    // "gamma, filter alone, 6000 × 4000"
    std::string program; // the left side of the ratio
    std::string peer;    // the right side
    double goalAtMost = 0;
};

// The cores this process may run on ("6,7"), as taskset left them.
inline std::string AllowedCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) != 0) return "?";
    std::string cores;
    for (int i = 0; i < CPU_SETSIZE; ++i)
        if (CPU_ISSET(i, &set)) cores += (cores.empty() ? "" : ",") + std::to_string(i);
    return cores;
}

// The one-minute load average of the machine, as /proc/loadavg has it.
inline std::string LoadAverage() {
    std::ifstream in("/proc/loadavg");
    std::string one;
    in >> one;
    return one.empty() ? "?" : one;
}

// The figure's line: what, program ÷ peer, median, spread, rounds, goal.
inline std::string FigureLine(const Figure& f, const std::vector<double>& ratios) {
    char text[160];
    std::string line = f.what + ": " + f.program + " ÷ " + f.peer;
    if (ratios.empty()) return line + ": no rounds";
    const double median = Median(ratios);
    std::snprintf(text, sizeof text, " = %.2f× (median of %zu alternated rounds, spread %.2f-%.2f)", median,
                  ratios.size(), *std::min_element(ratios.begin(), ratios.end()),
                  *std::max_element(ratios.begin(), ratios.end()));
    line += text;
    if (f.goalAtMost > 0) {
        std::snprintf(text, sizeof text, "; goal ≤ %.2f: %s", f.goalAtMost,
                      median <= f.goalAtMost ? "goal met" : "goal MISSED");
        line += text;
    } else {
        line += "; no goal";
    }
    const double low = *std::min_element(ratios.begin(), ratios.end());
    if (low <= 0 || *std::max_element(ratios.begin(), ratios.end()) > kWideSpread * low)
        line += "; the spread is too wide for the median to hold";
    if (ratios.size() < kFigureRounds)
        line += "; only " + std::to_string(ratios.size()) + " rounds, fewer than " + std::to_string(kFigureRounds) +
                ": not a figure to quote";
    return line + "; cores " + AllowedCores() + ", load average " + LoadAverage();
}

// The lines of the figures reported so far, printed when the benchmarks end.
struct FigureLines {
    std::mutex mutex;
    std::vector<std::string> lines;
};
inline FigureLines& ReportedFigures() {
    static FigureLines lines;
    return lines;
}

// A ratio of alternated rounds of the program and its peer: the counters of
// ReportRatios under f.counter, its goal (f.counter + "_goal") and whether
// the median meets it (f.counter + "_met", 1 or 0), and a line naming both
// sides that PrintFigures shows after the benchmarks' table.
inline void ReportFigure(benchmark::State& state, const Figure& f, const std::vector<double>& ratios) {
    ReportRatios(state, f.counter, ratios);
    if (f.goalAtMost > 0 && !ratios.empty()) {
        state.counters[f.counter + "_goal"] = f.goalAtMost;
        state.counters[f.counter + "_met"] = Median(ratios) <= f.goalAtMost ? 1 : 0;
    }
    FigureLines& reported = ReportedFigures();
    std::lock_guard lock(reported.mutex);
    reported.lines.push_back(FigureLine(f, ratios));
}

// The figures' lines, on stderr (stdout may be the table in JSON or CSV).
inline void PrintFigures() {
    FigureLines& reported = ReportedFigures();
    std::lock_guard lock(reported.mutex);
    if (reported.lines.empty()) return;
    std::fprintf(stderr, "\nFigures (each ratio: the program's time ÷ its peer's, rounds alternating the two):\n");
    for (const std::string& line : reported.lines) std::fprintf(stderr, "  %s\n", line.c_str());
    std::fflush(stderr);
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
