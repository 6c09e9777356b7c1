// deps: kavio_model
// A folder window opening a big folder: the folder lists its 100,000 files
// as KavioFile objects and sorts them by name, by date and by size. Reported
// next to the least any program must do for the same facts, a bare
// readdir + stat loop over the same folder, measured in the same run; and
// with the resident memory after loading (VmRSS) and its peak (VmHWM).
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
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kFiles = 100000;

// The folder, made once: names in scrambled creation order, lengths and
// modification times spread so that every key has work to do. Lengths come
// from ftruncate, so the files take no disk blocks.
const QString& BigFolder() {
    static QTemporaryDir dir;
    static const QString path = [] {
        const QByteArray root = QFile::encodeName(dir.path());
        for (int i = 0; i < kFiles; ++i) {
            const int n = int((int64_t(i) * 7919) % kFiles);
            const QByteArray name = root + "/IMG_" + QByteArray::number(n).rightJustified(6, '0') + ".jpg";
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
        return dir.path();
    }();
    return path;
}

// What every listing needs at least: the names and one stat per entry.
int64_t BareReaddirStat(const QString& folder) {
    DIR* d = ::opendir(QFile::encodeName(folder).constData());
    if (!d) return 0;
    const int fd = ::dirfd(d);
    int64_t total = 0;
    while (const dirent* e = ::readdir(d)) {
        if (e->d_name[0] == '.' && (e->d_name[1] == 0 || (e->d_name[1] == '.' && e->d_name[2] == 0))) continue;
        struct stat st;
        if (::fstatat(fd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0) total += st.st_size;
    }
    ::closedir(d);
    return total;
}

double BareMilliseconds() {
    static const double ms = [] {
        const QString& folder = BigFolder();
        BareReaddirStat(folder); // warm the caches as the runs below find them
        std::vector<double> runs;
        for (int i = 0; i < 5; ++i) {
            const auto t0 = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(BareReaddirStat(folder));
            runs.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        }
        std::sort(runs.begin(), runs.end());
        return runs[runs.size() / 2];
    }();
    return ms;
}

double StatusMegabytes(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string key = std::string(field) + ":";
    while (std::getline(status, line))
        if (line.rfind(key, 0) == 0) return std::stod(line.substr(key.size())) / 1024.0; // kB
    return 0;
}

// Processor time of every thread of the program so far, in milliseconds:
// what a load costs whatever else the machine is doing.
double ProcessCpuMilliseconds() {
    struct rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    const auto ms = [](const timeval& t) { return double(t.tv_sec) * 1000.0 + double(t.tv_usec) / 1000.0; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

void BM_BareReaddirStat(benchmark::State& state) {
    const QString& folder = BigFolder();
    const double cpu0 = ProcessCpuMilliseconds();
    for (auto _ : state) benchmark::DoNotOptimize(BareReaddirStat(folder));
    state.counters["cpu_ms"] = (ProcessCpuMilliseconds() - cpu0) / double(state.iterations());
    state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(BM_BareReaddirStat)->Unit(benchmark::kMillisecond)->UseRealTime();

void LoadAndSort(benchmark::State& state, kavio::KavioFolderMng::KavioFolderSortKey key) {
    const kavio::FolderItem folderItem(BigFolder());
    const double bare = BareMilliseconds();
    double rss = 0;
    double total = 0, load = 0, cpu = 0;
    for (auto _ : state) {
        const double cpu0 = ProcessCpuMilliseconds();
        const auto t0 = std::chrono::steady_clock::now();
        auto folder = kavio::KavioFolder::New(folderItem, nullptr, true);
        if (folder->Count() != kFiles) state.SkipWithError("listing incomplete");
        const auto t1 = std::chrono::steady_clock::now();
        folder->Sort(key, kavio::KavioFolderMng::KavioFolderSortOrder::Asc);
        const auto t2 = std::chrono::steady_clock::now();
        cpu += ProcessCpuMilliseconds() - cpu0;
        load += std::chrono::duration<double, std::milli>(t1 - t0).count();
        total += std::chrono::duration<double, std::milli>(t2 - t0).count();
        state.PauseTiming();
        rss = StatusMegabytes("VmRSS");
        folder.reset();
        state.ResumeTiming();
    }
    state.counters["bare_ms"] = bare;
    state.counters["load_ms"] = load / double(state.iterations());
    state.counters["cpu_ms"] = cpu / double(state.iterations());
    state.counters["sort_ms"] = (total - load) / double(state.iterations());
    state.counters["x_bare"] = total / double(state.iterations()) / bare;
    state.counters["x_bare_load"] = load / double(state.iterations()) / bare;
    state.counters["rss_MB"] = rss;
    state.counters["peak_MB"] = StatusMegabytes("VmHWM");
    state.SetItemsProcessed(state.iterations() * kFiles);
}

void BM_LoadAndSortByName(benchmark::State& state) { LoadAndSort(state, kavio::KavioFolderMng::KavioFolderSortKey::Name); }
void BM_LoadAndSortByDate(benchmark::State& state) {
    LoadAndSort(state, kavio::KavioFolderMng::KavioFolderSortKey::ModfDate);
}
void BM_LoadAndSortBySize(benchmark::State& state) { LoadAndSort(state, kavio::KavioFolderMng::KavioFolderSortKey::Size); }
BENCHMARK(BM_LoadAndSortByName)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_LoadAndSortByDate)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_LoadAndSortBySize)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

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
