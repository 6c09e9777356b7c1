// deps: kavio_picture_viewer kavio_picture_viewer_document kavio_devtools kavio_platform kavio_folderview_panels kavio_model kavio_tasks
// Opening a 6000 x 4000 real photo (bench/RealPhotos.h, JPEG and PNG) in
// a 1600 x 1000 picture window, as a double-click in a folder window opens
// it (PictureViewerMng::OpenBackground called from the event loop, the file
// selected in the folder window's side preview at the same moment, its
// thumbnail not cached), each round next to its peer: a bare decode of the
// same file by the same decoder on a thread of its own started by the main
// thread, at its priority (imaging::DecodeFirstImage: Qt's reader into
// memory of huge pages, as the picture window reads it), the two alternated.
// Per round:
// - block_ms: the longest the main thread kept its event loop waiting from
//   the open to the paint of the picture itself, as the program's own
//   recorder (UIBlockingRecorder, 10 ms ticks, the probe's longest_block)
//   saw it;
// - x_first: the first paint of the view (the zoomed copy as far as the
//   decode has come, or the picture)
//   over the bare decode's wall time;
// - x_full: the paint of the picture itself over the bare decode;
// - x_cpu: the processor time of the whole process from the selection until
//   the picture is painted and the side preview rendered, over that of the
//   bare decode: a second decode of the file shows here whatever the load.
// "tab" opens the photo as a tab of a picture window already open on
// another photo (the window the user looks at while it loads). "slow
// double-click" gives the side preview the file 300 ms before the open, as
// the first click of a slower double-click selects it: the preview's
// rendering begins its own decode 0.2 s after the click, before the window
// announces its read (the figures count from the open).
// Each figure is the median of the rounds, with the spread (min, max).
// Run it pinned to two cores with two busy loops on them, as a machine that
// other programs keep busy:
//   taskset -c 6,7 sh -c 'while :; do :; done' & (twice)
//   taskset -c 6,7 build/.../bench_open_picture
// (the program's reads run at the main thread's priority, so they share the
// cores with the loops as the bare decode does).
// Goals: block <= 100 ms; x_full <= 1.1; x_first <= 0.5 (JPEG), <= 1.05
// (PNG).
#include "BenchFigures.h"
#include "RealPhotos.h"
#include "ViewerBenchSetup.h"
#include "devtools/UIBlockingRecorder.h"
#include "folderview/panels/SideFilePreview.h"
#include "model/KavioFile.h"
#include "model/previews/KavioGCDMng.h"
#include "platform/desktop/ThumbnailCache.h"
#include "tasks/Task.h"
#include "folderview/panels/single/MivoImgViewEdit.h"
#include "picture/viewer/PictureViewerInterface.h"
#include "picture/viewer/PictureViewers.h"
#include "picture/viewer/WinPictureViewer.h"
#include "platform/imaging/DecodedRows.h"
#include "platform/imaging/ImageFile.h"
#include "viewers/PictureViewerMng.h"
#include "viewers/PictureViewerSettings.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <malloc.h>
#include <thread>
#include <vector>

namespace {

using namespace kavio;
namespace PVM = PictureViewerMng;
using Clock = std::chrono::steady_clock;

constexpr int kWinW = 1600, kWinH = 1000;

double MsSince(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

using bench::CloseAll;
using bench::Settle;

MivoImgViewEdit* ViewOf(const std::shared_ptr<PictureViewerInterface>& vif) {
    return static_cast<WinPictureViewer*>(vif->View())->MView();
}

bool ShowsPicture(const std::shared_ptr<PictureViewerInterface>& vif) {
    const EditablePictureRef img = vif->Status()->GetStatus()->Img();
    return img && ViewOf(vif)->Image() && ViewOf(vif)->Image() == img->Picture(false);
}

// The processor time of the whole process so far.
double ProcessCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
}

struct BareFigures {
    double ms = 0, cpuMs = 0;
};

// The bare decode on a thread of its own: its picture lands in fresh
// memory, as the window's read does.
BareFigures BareDecode(const QString& file) {
    const auto t0 = Clock::now();
    const double cpu0 = ProcessCpuMs();
    std::thread reading([&] { benchmark::DoNotOptimize(imaging::DecodeFirstImage(FolderItem(file)).image); });
    reading.join();
    return {MsSince(t0), ProcessCpuMs() - cpu0};
}

struct OpenFigures {
    double blockMs = 0, firstMs = 0, fullMs = 0, cpuMs = 0;
};

// The side preview of the folder window the double-click was in.
SideFilePreview& SidePreview() {
    static SideFilePreview* preview = [] {
        auto* made = new SideFilePreview;
        made->resize(200, 300);
        made->show();
        return made;
    }();
    return *preview;
}

// Opens `file` from the event loop, with the side preview showing it (given
// it `selectedMs` before the open), and serves events until the view has
// painted the picture itself.
OpenFigures OpenAndWait(const QString& file, int selectedMs = 0) {
    // Every round makes the thumbnail anew: no cached thumbnail, and the
    // file as if just changed, so that no copy of an earlier round's read
    // (kept a while for the thumbnails, SharedDecode) stands in for it.
    QDir(ThumbnailCache::CacheRoot()).removeRecursively();
    {
        QFile touched(file);
        if (touched.open(QIODevice::ReadWrite))
            touched.setFileTime(QDateTime::currentDateTime(), QFileDevice::FileModificationTime);
    }
    OpenFigures out;
    const double cpu0 = ProcessCpuMs();
    if (selectedMs > 0) {
        SidePreview().SetFile(KavioFile::New(FolderItem(file)));
        // Waited for in the event loop, asleep between events: a
        // processEvents with a time limit never sleeps, and a main thread
        // spinning beside the preview's decode would take its core.
        bool clicked = false;
        QTimer::singleShot(selectedMs, [&] { clicked = true; });
        while (!clicked) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    UIBlockingRecorder blocking;
    blocking.Start(10, 6000);
    Clock::time_point t0;
    std::shared_ptr<PictureViewerInterface> vif;
    QMetaObject::Connection painted;
    bool firstSeen = false, fullSeen = false;
    QTimer::singleShot(0, [&] {
        t0 = Clock::now();
        if (selectedMs <= 0) SidePreview().SetFile(KavioFile::New(FolderItem(file)));
        PVM::OpenBackground({KavioFile::New(FolderItem(file))});
        vif = std::static_pointer_cast<PictureViewerInterface>(PVM::GetViewerFromFile(FolderItem(file)));
        MivoImgViewEdit* view = ViewOf(vif);
        // The paint signal is the last step of every paint of the view.
        painted = QObject::connect(view, &MivoImgView::Paint, [&, view](QPainter&) {
            if (!view->Image() || vif->Status()->GetStatus()->File->GetFolderItem().NativePath() != file) return;
            if (!firstSeen) {
                firstSeen = true;
                out.firstMs = MsSince(t0);
            }
            if (!fullSeen && ShowsPicture(vif)) {
                fullSeen = true;
                out.fullMs = MsSince(t0);
            }
        });
        view->update();
    });
    QTimer tick; // wakes the wait now and then whatever comes
    tick.start(20);
    while (!fullSeen) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QObject::disconnect(painted);
    out.blockMs = blocking.LongestMs();
    blocking.Stop();
    // The side preview's rendering ends before the next measurement.
    const auto rendered = Clock::now();
    while (const TaskRef task = SidePreview().LastTask()) {
        if (task->IsFinished() || MsSince(rendered) > 60000) break;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents); // the tick wakes it
    }
    out.cpuMs = ProcessCpuMs() - cpu0;
    return out;
}

struct Spread {
    std::vector<double> values;
    void Add(double v) { values.push_back(v); }
    void Report(benchmark::State& state, const char* name) const {
        state.counters[name] = bench::Median(values);
        state.counters[std::string(name) + "_min"] = *std::min_element(values.begin(), values.end());
        state.counters[std::string(name) + "_max"] = *std::max_element(values.begin(), values.end());
    }
};

void OpenPhoto(benchmark::State& state, const QByteArray& format, bool asTab, int selectedMs = 0) {
    const QString file = bench::RealPhotoPath(6000, 4000, format);
    const QString other = bench::RealPhotoPath(6000, 4000, format, 1);
    if (file.isEmpty() || other.isEmpty()) {
        state.SkipWithError(bench::RealPhotoMissing().toStdString().c_str());
        return;
    }
    CloseAll();
    Spread bare, block, first, full, xFirst, xFull, xCpu;
    for (auto _ : state) {
        state.PauseTiming();
        if (asTab) {
            // The window the user looks at, showing another photo.
            OpenAndWait(other);
        }
        state.ResumeTiming();
        const BareFigures bareRound = BareDecode(file);
        const double b = bareRound.ms;
        const OpenFigures f = OpenAndWait(file, selectedMs);
        state.SetIterationTime(f.fullMs * 1e-3);
        bare.Add(b);
        block.Add(f.blockMs);
        first.Add(f.firstMs);
        full.Add(f.fullMs);
        xFirst.Add(f.firstMs / b);
        xFull.Add(f.fullMs / b);
        xCpu.Add(f.cpuMs / bareRound.cpuMs);
        state.PauseTiming();
        CloseAll();
        state.ResumeTiming();
    }
    bare.Report(state, "bare_ms");
    block.Report(state, "block_ms");
    first.Report(state, "first_ms");
    full.Report(state, "full_ms");
    const std::string what = std::string(format == "jpeg" ? "JPEG" : "PNG") + " 6000 × 4000" +
                             (asTab ? ", as a tab" : "") + (selectedMs > 0 ? ", slow double-click" : "") + ", ";
    const std::string peer = "bare decode (same decoder, main thread's priority)";
    bench::ReportFigure(state, {"x_first", what + "first paint", "open to first paint", peer, format == "jpeg" ? 0.5 : 1.05},
                        xFirst.values);
    bench::ReportFigure(state, {"x_full", what + "the picture itself", "open to the picture's paint", peer, 1.1},
                        xFull.values);
    bench::ReportFigure(state, {"x_cpu", what + "processor time", "selection to the picture and the side preview",
                                "bare decode's", 0},
                        xCpu.values);
}

void BM_OpenJpeg(benchmark::State& state) { OpenPhoto(state, "jpeg", false); }
BENCHMARK(BM_OpenJpeg)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(7);

void BM_OpenPng(benchmark::State& state) { OpenPhoto(state, "png", false); }
BENCHMARK(BM_OpenPng)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(7);

// The two clicks 300 ms apart.
void BM_OpenJpegSlowDoubleClick(benchmark::State& state) { OpenPhoto(state, "jpeg", false, 300); }
BENCHMARK(BM_OpenJpegSlowDoubleClick)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(7);

void BM_OpenPngSlowDoubleClick(benchmark::State& state) { OpenPhoto(state, "png", false, 300); }
BENCHMARK(BM_OpenPngSlowDoubleClick)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(7);

void BM_OpenJpegAsTab(benchmark::State& state) { OpenPhoto(state, "jpeg", true); }
BENCHMARK(BM_OpenJpegAsTab)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(7);

void BM_OpenPngAsTab(benchmark::State& state) { OpenPhoto(state, "png", true); }
BENCHMARK(BM_OpenPngAsTab)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(7);

// The decode the window's read makes (with the zoomed copy of a 1600 x 1000
// view reduced from its rows as they arrive) beside the bare decode, both
// on a thread of their own, alternated: x_copy is their ratio.
void DecodeWithCopy(benchmark::State& state, const QByteArray& format) {
    const QString file = bench::RealPhotoPath(6000, 4000, format);
    if (file.isEmpty()) {
        state.SkipWithError(bench::RealPhotoMissing().toStdString().c_str());
        return;
    }
    const auto copySize = [](QSize stored) { return stored.scaled(QSize(kWinW, kWinH - 100), Qt::KeepAspectRatio); };
    Spread bare, withCopy, ratio;
    for (auto _ : state) {
        const double b = BareDecode(file).ms;
        const auto t0 = Clock::now();
        std::thread reading([&] {
            benchmark::DoNotOptimize(imaging::DecodeFirstImageWithCopy(FolderItem(file), copySize).copy);
        });
        reading.join();
        const double c = MsSince(t0);
        state.SetIterationTime(c * 1e-3);
        bare.Add(b);
        withCopy.Add(c);
        ratio.Add(c / b);
    }
    bare.Report(state, "bare_ms");
    withCopy.Report(state, "copy_ms");
    bench::ReportFigure(state,
                        {"x_copy", std::string(format == "jpeg" ? "JPEG" : "PNG") + " 6000 × 4000, decode",
                         "decode with the window's copy", "bare decode", 0},
                        ratio.values);
}

void BM_DecodeJpegWithCopy(benchmark::State& state) { DecodeWithCopy(state, "jpeg"); }
BENCHMARK(BM_DecodeJpegWithCopy)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(7);

void BM_DecodePngWithCopy(benchmark::State& state) { DecodeWithCopy(state, "png"); }
BENCHMARK(BM_DecodePngWithCopy)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(7);

} // namespace

int main(int argc, char** argv) {
    QTemporaryDir home;
    bench::PrepareViewerProcess(home);
    QApplication app(argc, argv);
    bench::InstallPictureViewers(kWinW, kWinH);
    // The thumbnail bridge the side preview's rendering asks, as start-up
    // makes it (without it the preview made no thumbnail at all).
    KavioGCDMng::InitKavioGCDMng();
    // Written once, before anything is timed.
    for (const QByteArray format : {"jpeg", "png"})
        for (int i = 0; i < 2; ++i) bench::RealPhotoPath(6000, 4000, format, i);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    bench::PrintFigures();
    CloseAll();
    return 0;
}
