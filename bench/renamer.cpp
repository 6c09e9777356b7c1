// deps: kavio_renamer
// The batch renamer on 10,000 files made in the build folder: the script
// "[連番:000001から]「_」[ファイル名]" set on a job (every name computed,
// adjusted, looked up in the folder and tested) and then applied, beside a
// bare C loop of rename(2) and python3's os.rename over the same names, in
// the same run. "recompute" is setting the script alone. Every run starts
// from the original names, put back outside the timing.
//
// Goal: the whole job within 1.5 x the C loop (BM_RenamerAgainstCLoop, the
// two alternated round by round; x_c_loop is the median of the rounds'
// ratios of wall time, x_c_loop_cpu of processor time, each with its
// spread (_min, _max), x_c_loop_met 1 when the goal is met, us_per_name the
// script's cost per name; a line for each after the table).
#include "BenchFigures.h"
#include "BenchMain.h"
#include "core/threads/WaitForWorker.h"
#include "renamer/job/Renamer.h"
#include "runtime/FolderItem.h"

#include <QtCore/QByteArray>
#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QList>
#include <QtCore/QProcess>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using kavio::FolderItem;

constexpr int kFiles = 10000;
const QString kScript = QStringLiteral("[連番:000001から]「_」[ファイル名]");

// Made once and never destroyed: the clean-up at exit still needs it.
const QByteArray& BenchFolder() {
    static const QByteArray* folder = [] {
        char exe[4096];
        const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
        QByteArray dir = n > 0 ? QByteArray(exe, int(n)) : QByteArray("./x");
        auto* path = new QByteArray(dir.left(dir.lastIndexOf('/')) + "/renamer_data");
        FolderItem::FromNativeBytes(*path).DeleteTree();
        mkdir(path->constData(), 0755);
        std::atexit([] { FolderItem::FromNativeBytes(BenchFolder()).DeleteTree(); });
        return path;
    }();
    return *folder;
}

QByteArray OldName(int i) {
    return "IMG_" + QByteArray::number(i).rightJustified(6, '0') + ".jpg";
}

QByteArray NewName(int i) {
    return QByteArray::number(i + 1).rightJustified(6, '0') + '_' + OldName(i);
}

// The files, made once with their original names.
void MakeFiles() {
    static bool made = false;
    if (made) return;
    for (int i = 0; i < kFiles; ++i) {
        const int fd = open((BenchFolder() + '/' + OldName(i)).constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
        if (fd < 0) std::abort();
        close(fd);
    }
    made = true;
}

// Every file back under its original name (those renamed by a run).
void PutBack() {
    const QByteArray dir = BenchFolder() + '/';
    for (int i = 0; i < kFiles; ++i) rename((dir + NewName(i)).constData(), (dir + OldName(i)).constData());
}

QList<FolderItem> Files() {
    QList<FolderItem> files;
    files.reserve(kFiles);
    for (int i = 0; i < kFiles; ++i) files << FolderItem::FromNativeBytes(BenchFolder() + '/' + OldName(i));
    return files;
}

// Sets the script and waits for its preview: the free names are looked up
// on a worker, and Execute renames nothing until they are in.
void SetScriptAndWait(const kavio::RenamerRef& job) {
    job->SetScript(kScript);
    kavio::WaitInEventLoopUntil([&] { return !job->IsPreviewing(); });
}

void BM_RenamerSetScriptAndExecute(benchmark::State& state) {
    MakeFiles();
    const QList<FolderItem> files = Files();
    for (auto _ : state) {
        state.PauseTiming();
        PutBack();
        const kavio::RenamerRef job = kavio::Renamer::New(files);
        state.ResumeTiming();
        SetScriptAndWait(job);
        const kavio::Renamer::Outcome outcome = job->Execute();
        if (outcome.renamed != kFiles) state.SkipWithError("not every file was renamed");
    }
    PutBack();
}
BENCHMARK(BM_RenamerSetScriptAndExecute)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_RenamerRecomputeOnly(benchmark::State& state) {
    MakeFiles();
    PutBack();
    const QList<FolderItem> files = Files();
    for (auto _ : state) {
        state.PauseTiming();
        const kavio::RenamerRef job = kavio::Renamer::New(files);
        state.ResumeTiming();
        SetScriptAndWait(job);
        benchmark::DoNotOptimize(job->GetEntryAtIndex(kFiles - 1)->GetNewName());
    }
}
BENCHMARK(BM_RenamerRecomputeOnly)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_RenamerExecuteOnly(benchmark::State& state) {
    MakeFiles();
    const QList<FolderItem> files = Files();
    for (auto _ : state) {
        state.PauseTiming();
        PutBack();
        const kavio::RenamerRef job = kavio::Renamer::New(files);
        SetScriptAndWait(job);
        state.ResumeTiming();
        if (job->Execute().renamed != kFiles) state.SkipWithError("not every file was renamed");
    }
    PutBack();
}
BENCHMARK(BM_RenamerExecuteOnly)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

double MsOf(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// This thread's processor time so far, in milliseconds: what a run costs
// whatever else the machine is doing.
double ThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
}

using kavio::bench::Median;

void BM_RenamerAgainstCLoop(benchmark::State& state) {
    MakeFiles();
    const QList<FolderItem> files = Files();
    const QByteArray dir = BenchFolder() + '/';
    std::vector<QByteArray> from, to;
    for (int i = 0; i < kFiles; ++i) from.push_back(dir + OldName(i)), to.push_back(dir + NewName(i));
    std::vector<double> ratios, cpuRatios, scripts;
    for (auto _ : state) {
        PutBack();
        const double cCpu0 = ThreadCpuMs();
        const double c = MsOf([&] {
            for (int i = 0; i < kFiles; ++i)
                if (rename(from[size_t(i)].constData(), to[size_t(i)].constData()) != 0) std::abort();
        });
        const double cCpu = ThreadCpuMs() - cCpu0;
        PutBack();
        const kavio::RenamerRef job = kavio::Renamer::New(files);
        double script = 0;
        const double cpu0 = ThreadCpuMs();
        const double ours = MsOf([&] {
            script = MsOf([&] { SetScriptAndWait(job); });
            if (job->Execute().renamed != kFiles) state.SkipWithError("not every file was renamed");
        });
        const double cpu = ThreadCpuMs() - cpu0;
        state.SetIterationTime(ours * 1e-3);
        ratios.push_back(ours / c);
        cpuRatios.push_back(cpu / cCpu);
        scripts.push_back(script * 1000.0 / kFiles);
    }
    PutBack();
    kavio::bench::Figure wall{"x_c_loop", "renaming 10,000 files by a script, wall time", "kavio renamer job",
                              "bare C loop of rename(2)", 1.5};
    kavio::bench::ReportFigure(state, wall, ratios);
    kavio::bench::Figure cpu = wall;
    cpu.counter = "x_c_loop_cpu";
    cpu.what = "renaming 10,000 files by a script, processor time";
    cpu.goalAtMost = 0;
    kavio::bench::ReportFigure(state, cpu, cpuRatios);
    state.counters["us_per_name"] = Median(scripts);
}
BENCHMARK(BM_RenamerAgainstCLoop)->Unit(benchmark::kMillisecond)->Iterations(7)->UseManualTime();

void BM_CRenameLoop(benchmark::State& state) {
    MakeFiles();
    const QByteArray dir = BenchFolder() + '/';
    std::vector<QByteArray> from, to;
    for (int i = 0; i < kFiles; ++i) from.push_back(dir + OldName(i)), to.push_back(dir + NewName(i));
    for (auto _ : state) {
        state.PauseTiming();
        PutBack();
        state.ResumeTiming();
        for (int i = 0; i < kFiles; ++i)
            if (rename(from[size_t(i)].constData(), to[size_t(i)].constData()) != 0) std::abort();
    }
    PutBack();
}
BENCHMARK(BM_CRenameLoop)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// python3's loop, timed by python itself around the loop alone.
void BM_PythonOsRename(benchmark::State& state) {
    MakeFiles();
    const QByteArray program =
        "import os,sys,time\n"
        "d=sys.argv[1]\n"
        "names=[('IMG_%06d.jpg'%i,'%06d_IMG_%06d.jpg'%(i+1,i)) for i in range(" +
        QByteArray::number(kFiles) +
        ")]\n"
        "t=time.perf_counter()\n"
        "for a,b in names: os.rename(os.path.join(d,a),os.path.join(d,b))\n"
        "print(time.perf_counter()-t)\n";
    const QByteArray script = BenchFolder() + "/../renamer_bench.py";
    FILE* f = fopen(script.constData(), "w");
    fwrite(program.constData(), 1, size_t(program.size()), f);
    fclose(f);
    for (auto _ : state) {
        PutBack();
        QProcess python;
        python.start(QStringLiteral("python3"), {QFile::decodeName(script), QFile::decodeName(BenchFolder())});
        bool ok = python.waitForFinished(600000) && python.exitCode() == 0;
        const double seconds = ok ? python.readAllStandardOutput().trimmed().toDouble(&ok) : 0;
        if (!ok) {
            state.SkipWithError("python3 did not run");
            break;
        }
        state.SetIterationTime(seconds);
    }
    PutBack();
    unlink(script.constData());
}
BENCHMARK(BM_PythonOsRename)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    return kavio::bench::RunBenchmarks(argc, argv);
}
