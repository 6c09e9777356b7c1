// deps: kavio_runtime
// Copying as every copy and move of the program does (CopyEngine, with a
// progress sink read by a second thread as the progress window reads it),
// beside `cp -a` in the same run, on ten thousand small files and on one
// 2 GB file, generated in the build folder at the first run and removed at
// exit. The engine ends each batch with one flush of the target file system;
// "cp -a + syncfs" is the same work for cp, "cp -a" alone leaves its data
// for the kernel to write later.
//
// The Versus runs time both in every round, one after the other (the order
// alternating), so that both meet the same load of a shared machine; x_cp is
// the median of the rounds' ratios (engine ÷ cp -a + syncfs), with its spread
// (_min, _max) and a line after the table. The
// processor time of each is counted where it is spent: the engine's in this
// process (the kernel's copy_file_range work included), cp's in the child
// (RUSAGE_CHILDREN), which the CPU column of the plain cp runs leaves out.
#include "BenchFigures.h"
#include "BenchMain.h"
#include "runtime/FolderItem.h"
#include "runtime/files/CopyEngine.h"
#include "runtime/files/CopyProgress.h"

#include <QtCore/QByteArray>
#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

using kavio::FolderItem;

QByteArray BenchFolder() {
    // Never destroyed: the removal at exit runs after the function's statics
    // are gone (it was registered while this one was being made).
    static const QByteArray& folder = *new QByteArray([] {
        char exe[4096];
        ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
        QByteArray dir = n > 0 ? QByteArray(exe, int(n)) : QByteArray("./x");
        dir = dir.left(dir.lastIndexOf('/')) + "/file_copy_data";
        mkdir(dir.constData(), 0755);
        std::atexit([] { FolderItem::FromNativeBytes(BenchFolder()).DeleteTree(); });
        return dir;
    }());
    return folder;
}

void SyncTarget(const QByteArray& target) {
    int fd = open(target.constData(), O_RDONLY | O_CLOEXEC);
    syncfs(fd);
    close(fd);
}

// Reads the source through, so that every run starts with it in the page
// cache whichever ran before (the machine is shared: pages come and go).
void Warm(const FolderItem& item) {
    if (item.IsFolder()) {
        for (const FolderItem& child : item.Children()) Warm(child);
        return;
    }
    int fd = open(item.PathBytes().constData(), O_RDONLY | O_CLOEXEC);
    static char buffer[1 << 20];
    while (read(fd, buffer, sizeof buffer) > 0) {
    }
    close(fd);
}

// Removes the last copy and flushes, outside the timing, so that no run pays
// for the one before it (nor for writing the data it copies).
void Clear(const QByteArray& target, const QByteArray& source) {
    FolderItem::FromNativeBytes(target).DeleteTree();
    SyncTarget(BenchFolder());
    Warm(FolderItem::FromNativeBytes(source));
}

void WriteFile(const QByteArray& path, int64_t size, uint32_t seed) {
    int fd = open(path.constData(), O_CREAT | O_TRUNC | O_WRONLY | O_CLOEXEC, 0644);
    if (fd < 0) std::abort();
    QByteArray block(1 << 20, Qt::Uninitialized);
    uint32_t x = seed * 2654435761u + 1;
    for (int i = 0; i < block.size(); ++i) block[i] = char((x = x * 1103515245u + 12345u) >> 24);
    for (int64_t done = 0; done < size;) {
        const int64_t n = std::min<int64_t>(block.size(), size - done);
        block[0] = char(done >> 20);  // no two blocks alike
        if (write(fd, block.constData(), size_t(n)) != n) std::abort();
        done += n;
    }
    close(fd);
}

const QByteArray& SmallFiles() {
    static const QByteArray tree = [] {
        const QByteArray t = BenchFolder() + "/small";
        if (!FolderItem::FromNativeBytes(t).Exists()) {
            mkdir(t.constData(), 0755);
            for (int d = 0; d < 100; ++d) {
                const QByteArray sub = t + "/folder" + QByteArray::number(d);
                mkdir(sub.constData(), 0755);
                for (int f = 0; f < 100; ++f)
                    WriteFile(sub + "/IMG_" + QByteArray::number(f) + ".jpg", 2048 + (d * 100 + f) * 7919 % 14336,
                              uint32_t(d * 100 + f));
            }
        }
        return t;
    }();
    return tree;
}

const QByteArray& BigFile() {
    static const QByteArray file = [] {
        const QByteArray f = BenchFolder() + "/big.bin";
        if (FolderItem::FromNativeBytes(f).Length() != (int64_t(2) << 30)) WriteFile(f, int64_t(2) << 30, 7);
        return f;
    }();
    return file;
}

int RunCp(const QByteArray& source, const QByteArray& target) {
    const char* argv[] = {"cp", "-a", source.constData(), target.constData(), nullptr};
    pid_t pid;
    if (posix_spawnp(&pid, "cp", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
}

// The copy the engine makes, as a batch: 0 or why it failed.
int EngineOnce(const QByteArray& source, const QByteArray& target, int64_t* bytes) {
    kavio::CopyProgress progress;
    std::atomic<bool> done{false};
    std::thread window([&] {  // the progress window looks ten times a second
        while (!done.load()) {
            benchmark::DoNotOptimize(progress.BytesDone() + progress.ItemsDone());
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });
    kavio::CopyEngine engine(&progress);
    engine.Announce({FolderItem::FromNativeBytes(source)});
    int e = engine.Copy(FolderItem::FromNativeBytes(source), FolderItem::FromNativeBytes(target));
    if (!e) e = engine.Finish();
    done.store(true);
    window.join();
    if (bytes) *bytes = progress.BytesDone();
    return e;
}

double CpuMilliseconds(int who) {
    struct rusage usage {};
    ::getrusage(who, &usage);
    const auto ms = [](const timeval& t) { return double(t.tv_sec) * 1000.0 + double(t.tv_usec) / 1000.0; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

using kavio::bench::Median;

// Both copies in every round (see the file comment); the time reported is
// the engine's.
void Versus(benchmark::State& state, const QByteArray& source, const char* what) {
    const QByteArray ours = BenchFolder() + "/engine-copy", theirs = BenchFolder() + "/cp-copy";
    std::vector<double> ratios, cpTimes, ourCpu, cpCpu;
    bool cpFirst = false;
    for (auto _ : state) {
        double engineMs = 0, cpMs = 0;
        for (int turn = 0; turn < 2; ++turn) {
            const bool cp = (turn == 0) == cpFirst;
            const QByteArray& target = cp ? theirs : ours;
            Clear(target, source);
            const double cpu0 = CpuMilliseconds(cp ? RUSAGE_CHILDREN : RUSAGE_SELF);
            const auto t0 = std::chrono::steady_clock::now();
            if (cp) {
                if (RunCp(source, target) != 0) state.SkipWithError("cp -a failed");
                SyncTarget(target);
            } else if (EngineOnce(source, target, nullptr) != 0) {
                state.SkipWithError("copy failed");
            }
            const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
            (cp ? cpCpu : ourCpu).push_back(CpuMilliseconds(cp ? RUSAGE_CHILDREN : RUSAGE_SELF) - cpu0);
            (cp ? cpMs : engineMs) = ms;
        }
        cpFirst = !cpFirst;
        cpTimes.push_back(cpMs);
        ratios.push_back(engineMs / cpMs);
        state.SetIterationTime(engineMs / 1000.0);
    }
    state.counters["cp_syncfs_ms"] = Median(cpTimes);
    kavio::bench::ReportFigure(state, {"x_cp", what, "kavio copy engine", "cp -a + syncfs", 0}, ratios);
    state.counters["cpu_ms"] = Median(ourCpu);
    state.counters["cp_cpu_ms"] = Median(cpCpu);
    FolderItem::FromNativeBytes(ours).DeleteTree();
    FolderItem::FromNativeBytes(theirs).DeleteTree();
}

void EngineCopy(benchmark::State& state, const QByteArray& source) {
    const QByteArray target = BenchFolder() + "/engine-copy";
    int64_t bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Clear(target, source);
        state.ResumeTiming();
        if (EngineOnce(source, target, &bytes) != 0) state.SkipWithError("copy failed");
    }
    state.SetBytesProcessed(state.iterations() * bytes);
    FolderItem::FromNativeBytes(target).DeleteTree();
}

void CpCopy(benchmark::State& state, const QByteArray& source, bool flush) {
    const QByteArray target = BenchFolder() + "/cp-copy";
    for (auto _ : state) {
        state.PauseTiming();
        Clear(target, source);
        state.ResumeTiming();
        if (RunCp(source, target) != 0) state.SkipWithError("cp -a failed");
        if (flush) SyncTarget(target);
    }
    FolderItem::FromNativeBytes(target).DeleteTree();
}

void BM_SmallFiles_Engine(benchmark::State& state) { EngineCopy(state, SmallFiles()); }
void BM_SmallFiles_CpA(benchmark::State& state) { CpCopy(state, SmallFiles(), false); }
void BM_SmallFiles_CpA_Syncfs(benchmark::State& state) { CpCopy(state, SmallFiles(), true); }
void BM_BigFile_Engine(benchmark::State& state) { EngineCopy(state, BigFile()); }
void BM_BigFile_CpA(benchmark::State& state) { CpCopy(state, BigFile(), false); }
void BM_BigFile_CpA_Syncfs(benchmark::State& state) { CpCopy(state, BigFile(), true); }

void BM_SmallFiles_Versus(benchmark::State& state) { Versus(state, SmallFiles(), "copy of 10,000 small files"); }
void BM_BigFile_Versus(benchmark::State& state) { Versus(state, BigFile(), "copy of one 2 GB file"); }

BENCHMARK(BM_SmallFiles_Versus)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_BigFile_Versus)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_SmallFiles_Engine)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_SmallFiles_CpA)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_SmallFiles_CpA_Syncfs)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_BigFile_Engine)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_BigFile_CpA)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_BigFile_CpA_Syncfs)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

int main(int argc, char** argv) { return kavio::bench::RunBenchmarks(argc, argv); }
