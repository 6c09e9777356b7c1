// deps: kavio_picture_viewer kavio_picture_viewer_document
// The picture window with a 24-megapixel JPEG and a 24-megapixel PNG (the
// 6000 x 4000 photo of PhotoBench.h, written at bench time) in a 1600 x 1000
// window:
// Run it pinned to two cores (taskset -c 0,1); each figure is the median of
// the rounds.
// - opening it (PictureViewerMng::OpenBackground) to the first paint of the
//   view (the zoomed copy as far as the one decode has come) and to the
//   paint of the picture itself, each round next to a bare
//   QImageReader load of the same file on a thread of its own timed just
//   before it (x_bare_first, x_bare_full: medians of the rounds' ratios of
//   wall time; x_cpu_full: of processor time to the picture's paint), and
//   next to the decode alone into memory touched before (x_warm_first,
//   x_warm_full: what a fault-free decode costs); also `vips avg` and
//   ImageMagick's `convert <file> null:` on the JPEG (each minus the
//   program's start-up, timed as `--version`);
// - a zoom step (the tab's zoom set, the window redrawn from its status, the
//   view painted), next to a bare smooth QImage::scaled to the same size and
//   its drawImage;
// - a scroll step at 100 % (one pixel, redrawn, painted), next to a bare
//   drawImage of the same region.
// Goals: the first paint within 0.5 x the bare load for the JPEG and 1.05 x
// for the PNG, the picture itself no later than before the stand-in (1.35 x
// and 1.2-1.4 x) and not after `convert`; a zoom step within 1.3 x the bare
// scale and draw; a scroll step under 8 ms and within 1.5 x the bare
// drawImage.
#include "BenchFigures.h"
#include "PhotoBench.h"
#include "ViewerBenchSetup.h"
#include "folderview/panels/single/MivoImgViewEdit.h"
#include "picture/viewer/PictureViewerInterface.h"
#include "picture/viewer/PictureViewers.h"
#include "picture/viewer/WinPictureViewer.h"
#include "viewers/PictureViewerMng.h"
#include "viewers/PictureViewerSettings.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QImageReader>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <thread>
#include <vector>

namespace {

using namespace kavio;
namespace PVM = PictureViewerMng;

constexpr int kWinW = 1600, kWinH = 1000;

const QString& Jpeg() {
    static const QString path = [] {
        const QString p = bench::Photo().dir.filePath(QStringLiteral("photo.jpg"));
        bench::Photo().photo->Image().convertToFormat(QImage::Format_RGB32).save(p, "JPEG", 90);
        return p;
    }();
    return path;
}

const QString& Png() {
    static const QString path = [] {
        const QString p = bench::Photo().dir.filePath(QStringLiteral("photo.png"));
        bench::Photo().photo->Image().convertToFormat(QImage::Format_RGB32).save(p, "PNG");
        return p;
    }();
    return path;
}

using bench::CloseAll;
using bench::Settle;

// The view's first paint, into an image of its size.
QImage Painted(QWidget* view) {
    QImage target(view->size(), QImage::Format_ARGB32_Premultiplied);
    view->render(&target);
    return target;
}

std::shared_ptr<PictureViewerInterface> OpenViewer(const QString& file = Jpeg()) {
    PVM::OpenBackground({KavioFile::New(FolderItem(file))});
    return std::static_pointer_cast<PictureViewerInterface>(PVM::GetViewerAtIndex(PVM::CountViewer() - 1));
}

WinPictureViewer* WindowOf(const std::shared_ptr<PictureViewerInterface>& vif) {
    return static_cast<WinPictureViewer*>(vif->View());
}

// Serves events, sleeping until one comes, until `done` holds.
template <class Done>
void WaitUntil(Done done) {
    QTimer tick; // wakes the wait now and then whatever comes
    tick.start(20);
    while (!done()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// Whether the view shows the tab's picture itself (not its stand-in).
bool ShowsPicture(const std::shared_ptr<PictureViewerInterface>& vif) {
    const EditablePictureRef img = vif->Status()->GetStatus()->Img();
    return img && WindowOf(vif)->MView()->Image() == img->Picture(false);
}

double MsSince(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// The process's processor time (all threads) in milliseconds.
double CpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec * 1e-6;
}

// A bare load of the file on a thread of its own, as the window's read
// runs: its picture lands in memory as fresh as the window's does (a
// thread's heap does not reuse what the main thread freed).
double BareLoadMs(const QString& file, double* cpuMs = nullptr) {
    const double cpu0 = CpuMs();
    const auto t0 = std::chrono::steady_clock::now();
    std::thread reading([&] {
        QImageReader reader(file);
        reader.setAutoTransform(true);
        benchmark::DoNotOptimize(reader.read());
    });
    reading.join();
    if (cpuMs) *cpuMs = CpuMs() - cpu0;
    return MsSince(t0);
}

// The decode alone: the file read into an image of its size read before,
// whose memory is touched already (no page to fault in).
double WarmLoadMs(const QString& file) {
    static QImage kept;
    static QString keptFile;
    QImageReader reader(file);
    if (keptFile != file) {
        kept = reader.read();
        keptFile = file;
        reader.setFileName(file);
    }
    const auto t0 = std::chrono::steady_clock::now();
    reader.read(&kept);
    return MsSince(t0);
}

using kavio::bench::Median;

// Opening the file to the first paint and to the paint of the picture
// itself, each round after a bare load of the same file.
void OpenToPaint(benchmark::State& state, const QString& file) {
    CloseAll();
    std::vector<double> bare, first, full, xFirst, xFull, xCpu, xWarmFirst, xWarmFull;
    for (auto _ : state) {
        const double warm = WarmLoadMs(file);
        double bareCpu = 0;
        const double b = BareLoadMs(file, &bareCpu);
        const double cpu0 = CpuMs();
        const auto t0 = std::chrono::steady_clock::now();
        const auto vif = OpenViewer(file);
        MivoImgViewEdit* view = WindowOf(vif)->MView();
        WaitUntil([&] { return view->Image() != nullptr; });
        benchmark::DoNotOptimize(Painted(view));
        const double f = MsSince(t0);
        WaitUntil([&] { return ShowsPicture(vif); });
        benchmark::DoNotOptimize(Painted(view));
        const double whole = MsSince(t0);
        xCpu.push_back((CpuMs() - cpu0) / bareCpu);
        xWarmFirst.push_back(f / warm);
        xWarmFull.push_back(whole / warm);
        state.SetIterationTime(f * 1e-3);
        bare.push_back(b);
        first.push_back(f);
        full.push_back(whole);
        xFirst.push_back(f / b);
        xFull.push_back(whole / b);
        state.PauseTiming();
        CloseAll();
        state.ResumeTiming();
    }
    state.counters["bare_ms"] = Median(bare);
    state.counters["first_ms"] = Median(first);
    state.counters["full_ms"] = Median(full);
    state.counters["x_bare_first"] = Median(xFirst);
    state.counters["x_bare_full"] = Median(xFull);
    state.counters["x_cpu_full"] = Median(xCpu);
    state.counters["x_warm_first"] = Median(xWarmFirst);
    state.counters["x_warm_full"] = Median(xWarmFull);
}

void BM_OpenToFirstPaint(benchmark::State& state) { OpenToPaint(state, Jpeg()); }
BENCHMARK(BM_OpenToFirstPaint)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(9);

void BM_OpenPngToFirstPaint(benchmark::State& state) { OpenToPaint(state, Png()); }
BENCHMARK(BM_OpenPngToFirstPaint)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(9);


void BM_BareReaderLoad(benchmark::State& state) {
    for (auto _ : state) BareLoadMs(Jpeg());
}
BENCHMARK(BM_BareReaderLoad)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BarePngReaderLoad(benchmark::State& state) {
    for (auto _ : state) BareLoadMs(Png());
}
BENCHMARK(BM_BarePngReaderLoad)->Unit(benchmark::kMillisecond)->UseRealTime();

// A program's run on the JPEG minus its bare start-up.
void PeerLoad(benchmark::State& state, const QString& program, const QStringList& args, const QStringList& startOnly) {
    if (program.isEmpty()) {
        state.SkipWithError("not installed");
        return;
    }
    for (auto _ : state) {
        const double base = bench::TimeMs(program, startOnly);
        const double full = bench::TimeMs(program, args);
        state.SetIterationTime(std::max(0.0, full - base) * 1e-3);
    }
}

void BM_VipsAvg(benchmark::State& state) {
    PeerLoad(state, QStandardPaths::findExecutable(QStringLiteral("vips")), {QStringLiteral("avg"), Jpeg()},
             {QStringLiteral("--version")});
}
BENCHMARK(BM_VipsAvg)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_ConvertNull(benchmark::State& state) {
    PeerLoad(state, bench::Magick(), {Jpeg(), QStringLiteral("null:")}, {QStringLiteral("-version")});
}
BENCHMARK(BM_ConvertNull)->Unit(benchmark::kMillisecond)->UseManualTime();

// A viewer on the photo, kept across passes.
struct OpenWindow {
    OpenWindow() {
        CloseAll();
        vif = OpenViewer();
        WaitUntil([this] { return ShowsPicture(vif); });
        tab = vif->Status()->GetStatus();
        view = WindowOf(vif)->MView();
        fit = tab->Scale;
    }
    ~OpenWindow() { CloseAll(); }
    std::shared_ptr<PictureViewerInterface> vif;
    PictureViewerStatusRef tab;
    MivoImgViewEdit* view = nullptr;
    double fit = 0;
};

void BM_ZoomStep(benchmark::State& state) {
    OpenWindow w;
    bool larger = false;
    for (auto _ : state) {
        larger = !larger;
        w.tab->Scale = larger ? w.fit * 1.25 : w.fit;
        w.vif->Redraw();
        benchmark::DoNotOptimize(Painted(w.view));
    }
}
BENCHMARK(BM_ZoomStep)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BareZoomStep(benchmark::State& state) {
    const double fit = std::min(double(kWinW) / bench::kW, double(kWinH - 100) / bench::kH);
    bool larger = false;
    QImage target(kWinW, kWinH, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        larger = !larger;
        const double zoom = larger ? fit * 1.25 : fit;
        const QImage scaled = bench::Photo().photo->Image().scaled(int(bench::kW * zoom), int(bench::kH * zoom),
                                                                   Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        QPainter g(&target);
        g.drawImage(QPoint((kWinW - scaled.width()) / 2, (kWinH - scaled.height()) / 2), scaled);
    }
}
BENCHMARK(BM_BareZoomStep)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ScrollStep(benchmark::State& state) {
    OpenWindow w;
    w.tab->Scale = 1.0;
    w.vif->Redraw();
    Painted(w.view);
    int64_t step = 1;
    for (auto _ : state) {
        w.tab->ScrollPosition.x += step;
        step = -step;
        w.vif->Redraw();
        benchmark::DoNotOptimize(Painted(w.view));
    }
}
BENCHMARK(BM_ScrollStep)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BareScrollDraw(benchmark::State& state) {
    OpenWindow w;
    const QRect source((bench::kW - w.view->width()) / 2, (bench::kH - w.view->height()) / 2, w.view->width(),
                       w.view->height());
    QImage target(w.view->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter g(&target);
        g.drawImage(QRect(QPoint(0, 0), w.view->size()), bench::Photo().photo->Image(), source);
    }
}
BENCHMARK(BM_BareScrollDraw)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    QTemporaryDir home;
    bench::PrepareViewerProcess(home);
    QApplication app(argc, argv);
    bench::InstallPictureViewers(kWinW, kWinH);
    Jpeg(); // written once, before anything is timed
    Png();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    CloseAll();
    return 0;
}
