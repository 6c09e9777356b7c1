// deps: kavio_model
// A folder window opening a big folder: the folder lists its 100,000 files
// as KavioFile objects and sorts them by name, by date and by size. Reported
// next to the least any program must do for the same facts, a bare
// readdir + statx loop over the same folder, timed in every round just
// before the folder's own load (so both meet the same load of a shared
// machine): x_bare is the median of the rounds' ratios of wall time
// (x_bare_load of the listing alone, before the sort), x_bare_cpu of
// processor time, each with its spread (_min, _max) over at least seven
// rounds, x_bare_goal and x_bare_met (1 when the median meets the goal), and
// a line for each after the table. Also the processor time, the resident
// memory after loading (VmRSS) and its peak (VmHWM). Goal: x_bare within
// 1.3 on two cores (taskset -c 0,1), at 100,000 files and at 1,000,000.
// Every key sorts by what the listing read (one statx per item per load,
// as the bare loop does): a sort by date or size asks nothing more per item.
// With KAVIO_BENCH_MILLION=1 the same runs on 1,000,000 files as well (the
// folder takes a while to make: a million empty files). With
// KAVIO_BENCH_FOLDERS=<folder> the folders are made there once and kept for
// later runs (and for profiling the load alone).
#include "BenchFigures.h"
#include "BenchMain.h"
#include "model/KavioFolder.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kFiles = 100000;
constexpr int kMillion = 1000000;

// A folder of `files` files, made once: names in scrambled creation order,
// lengths and modification times spread so that every key has work to do.
// Lengths come from ftruncate, so the files take no disk blocks.
const QString& BigFolder(int files = kFiles) {
    struct Made {
        std::unique_ptr<QTemporaryDir> dir;
        QString path;
    };
    static std::map<int, Made> made;
    Made& m = made[files];
    if (!m.path.isEmpty()) return m.path;
    const QString kept = qEnvironmentVariable("KAVIO_BENCH_FOLDERS");
    QByteArray root;
    if (kept.isEmpty()) {
        m.dir = std::make_unique<QTemporaryDir>();
        root = QFile::encodeName(m.dir->path());
    } else {
        root = QFile::encodeName(kept) + "/files-" + QByteArray::number(files);
        m.path = QFile::decodeName(root);
        // Made whole once: the mark is written last.
        if (::access((root + ".complete").constData(), F_OK) == 0) return m.path;
        ::mkdir(QFile::encodeName(kept).constData(), 0755);
        ::mkdir(root.constData(), 0755);
    }
    for (int i = 0; i < files; ++i) {
        const int n = int((int64_t(i) * 7919) % files);
        const QByteArray name = root + "/IMG_" + QByteArray::number(n).rightJustified(7, '0') + ".jpg";
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0) continue;
        (void)!::ftruncate(fd, off_t((int64_t(n) * 104729) % 5000000));
        struct timespec times[2];
        times[0].tv_sec = 1500000000 + (int64_t(n) * 2654435761LL) % 100000000;
        times[0].tv_nsec = 0;
        times[1] = times[0];
        ::futimens(fd, times);
        ::close(fd);
    }
    if (m.dir) {
        m.path = m.dir->path();
    } else {
        const int mark = ::open((root + ".complete").constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        if (mark >= 0) ::close(mark);
    }
    return m.path;
}

// What every listing needs at least: the names and one query per entry,
// the same query a listing makes (statx of the basic facts and the birth
// time, relative to the open folder).
int64_t BareReaddirStat(const QString& folder) {
    DIR* d = ::opendir(QFile::encodeName(folder).constData());
    if (!d) return 0;
    const int fd = ::dirfd(d);
    int64_t total = 0;
    while (const dirent* e = ::readdir(d)) {
        if (e->d_name[0] == '.' && (e->d_name[1] == 0 || (e->d_name[1] == '.' && e->d_name[2] == 0))) continue;
        struct statx st;
        if (::statx(fd, e->d_name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, STATX_BASIC_STATS | STATX_BTIME, &st) == 0)
            total += int64_t(st.stx_size);
    }
    ::closedir(d);
    return total;
}

// One timed bare loop, in milliseconds.
double BareMilliseconds(const QString& folder) {
    const auto t0 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(BareReaddirStat(folder));
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

using kavio::bench::Median;
using kavio::bench::ReportFigure;

// The goal: listed and sorted within this many times the bare loop.
constexpr double kGoal = 1.3;

std::string KeyName(kavio::KavioFolderMng::KavioFolderSortKey key) {
    using Key = kavio::KavioFolderMng::KavioFolderSortKey;
    return key == Key::Name ? "name" : key == Key::ModfDate ? "date" : key == Key::Size ? "size" : "another key";
}

using kavio::bench::StatusMegabytes;

// Processor time of every thread of the program so far, in milliseconds:
// what a load costs whatever else the machine is doing; `user` is the part
// outside the kernel.
struct CpuTime {
    double total = 0, user = 0;
    CpuTime operator-(const CpuTime& o) const { return {total - o.total, user - o.user}; }
};
CpuTime ProcessCpu() {
    struct rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    const auto ms = [](const timeval& t) { return double(t.tv_sec) * 1000.0 + double(t.tv_usec) / 1000.0; };
    return {ms(usage.ru_utime) + ms(usage.ru_stime), ms(usage.ru_utime)};
}

void BM_BareReaddirStat(benchmark::State& state) {
    const QString& folder = BigFolder(int(state.range(0)));
    const double cpu0 = ProcessCpu().total;
    for (auto _ : state) benchmark::DoNotOptimize(BareReaddirStat(folder));
    state.counters["cpu_ms"] = (ProcessCpu().total - cpu0) / double(state.iterations());
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void LoadAndSort(benchmark::State& state, kavio::KavioFolderMng::KavioFolderSortKey key) {
    const int files = int(state.range(0));
    const QString& path = BigFolder(files);
    const kavio::FolderItem folderItem(path);
    BareReaddirStat(path);  // warm the caches as the rounds below find them
    double rss = 0;
    double total = 0, load = 0, cpu = 0, user = 0, bareUser = 0;
    std::vector<double> bares, ratios, loadRatios, cpuRatios;
    for (auto _ : state) {
        state.PauseTiming();
        const CpuTime bareCpu0 = ProcessCpu();
        const double bare = BareMilliseconds(path);
        const CpuTime bareCpu = ProcessCpu() - bareCpu0;
        bareUser += bareCpu.user;
        state.ResumeTiming();
        const CpuTime cpu0 = ProcessCpu();
        const auto t0 = std::chrono::steady_clock::now();
        auto folder = kavio::KavioFolder::New(folderItem, nullptr, true);
        if (folder->Count() != files) state.SkipWithError("listing incomplete");
        const auto t1 = std::chrono::steady_clock::now();
        folder->Sort(key, kavio::KavioFolderMng::KavioFolderSortOrder::Asc);
        const auto t2 = std::chrono::steady_clock::now();
        const CpuTime roundCpu = ProcessCpu() - cpu0;
        user += roundCpu.user;
        cpu += roundCpu.total;
        cpuRatios.push_back(roundCpu.total / bareCpu.total);
        const double loadMs = std::chrono::duration<double, std::milli>(t1 - t0).count();
        const double totalMs = std::chrono::duration<double, std::milli>(t2 - t0).count();
        load += loadMs;
        total += totalMs;
        bares.push_back(bare);
        ratios.push_back(totalMs / bare);
        loadRatios.push_back(loadMs / bare);
        state.PauseTiming();
        rss = StatusMegabytes("VmRSS");
        folder.reset();
        state.ResumeTiming();
    }
    const double rounds = double(state.iterations());
    state.counters["bare_ms"] = Median(bares);
    state.counters["load_ms"] = load / rounds;
    state.counters["cpu_ms"] = cpu / rounds;
    state.counters["user_ms"] = user / rounds;
    state.counters["bare_user_ms"] = bareUser / rounds;
    state.counters["sort_ms"] = (total - load) / rounds;
    kavio::bench::Figure figure{"x_bare", "", "kavio", "bare readdir + statx loop", kGoal};
    const std::string what = "folder of " + std::to_string(files) + " files listed and sorted by " + KeyName(key);
    figure.what = what + ", wall time";
    ReportFigure(state, figure, ratios);
    figure.counter = "x_bare_load";
    figure.what = what + ", the listing alone, wall time";
    figure.goalAtMost = 0;
    ReportFigure(state, figure, loadRatios);
    figure.counter = "x_bare_cpu";
    figure.what = what + ", processor time";
    ReportFigure(state, figure, cpuRatios);
    state.counters["rss_MB"] = rss;
    state.counters["peak_MB"] = StatusMegabytes("VmHWM");
    state.SetItemsProcessed(state.iterations() * files);
}

void BM_LoadAndSortByName(benchmark::State& state) { LoadAndSort(state, kavio::KavioFolderMng::KavioFolderSortKey::Name); }
void BM_LoadAndSortByDate(benchmark::State& state) {
    LoadAndSort(state, kavio::KavioFolderMng::KavioFolderSortKey::ModfDate);
}
void BM_LoadAndSortBySize(benchmark::State& state) { LoadAndSort(state, kavio::KavioFolderMng::KavioFolderSortKey::Size); }

// The sizes: 100,000 files, and a million with KAVIO_BENCH_MILLION=1.
void Sizes(benchmark::internal::Benchmark* b) {
    b->Arg(kFiles);
    if (qEnvironmentVariableIntValue("KAVIO_BENCH_MILLION") == 1) b->Arg(kMillion);
}
BENCHMARK(BM_BareReaddirStat)->Apply(Sizes)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadAndSortByName)->Apply(Sizes)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(7);
BENCHMARK(BM_LoadAndSortByDate)->Apply(Sizes)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(7);
BENCHMARK(BM_LoadAndSortBySize)->Apply(Sizes)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(7);

// The sort alone, on a folder listed once: what a window pays when the user
// picks another sort key.
void BM_SortOnlyBySize(benchmark::State& state) {
    auto folder = kavio::KavioFolder::New(kavio::FolderItem(BigFolder()), nullptr, true);
    folder->Count();
    bool up = true;
    for (auto _ : state) {
        folder->Sort(kavio::KavioFolderMng::KavioFolderSortKey::Size,
                     up ? kavio::KavioFolderMng::KavioFolderSortOrder::Asc : kavio::KavioFolderMng::KavioFolderSortOrder::Desc);
        up = !up;
    }
    state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(BM_SortOnlyBySize)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    // Replacing a folder's contents belongs to the main thread of the application.
    QApplication app(argc, argv);
    return kavio::bench::RunBenchmarks(argc, argv);
}
