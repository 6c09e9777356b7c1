// deps: kavio_picture_viewer kavio_picture_viewer_document
// The picture window with a 24-megapixel JPEG (the 6000 x 4000 photo of
// PhotoBench.h, written at bench time) in a 1600 x 1000 window:
// - opening it (PictureViewerMng::OpenBackground) to the first paint of the
//   view, next to a bare QImageReader load of the same file, `vips avg` and
//   ImageMagick's `convert <file> null:` (each minus the program's start-up,
//   timed as `--version`);
// - a zoom step (the tab's zoom set, the window redrawn from its status, the
//   view painted), next to a bare smooth QImage::scaled to the same size and
//   its drawImage;
// - a scroll step at 100 % (one pixel, redrawn, painted), next to a bare
//   drawImage of the same region.
// Goals: open within 1.3 x the bare load and not after `convert`; a zoom step
// within 1.3 x the bare scale and draw; a scroll step under 8 ms and within
// 1.5 x the bare drawImage.
#include "PhotoBench.h"
#include "folderview/panels/single/MivoImgViewEdit.h"
#include "picture/viewer/PictureViewerInterface.h"
#include "picture/viewer/PictureViewers.h"
#include "picture/viewer/WinPictureViewer.h"
#include "viewers/PictureViewerMng.h"
#include "viewers/PictureViewerSettings.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QImageReader>
#include <QtWidgets/QApplication>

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

void Settle() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

void CloseAll() {
    for (int64_t i = PVM::CountViewer() - 1; i >= 0; --i)
        if (const PictureViewerRef v = PVM::GetViewerAtIndex(i)) v->Close(false);
    Settle();
}

// The view's first paint, into an image of its size.
QImage Painted(QWidget* view) {
    QImage target(view->size(), QImage::Format_ARGB32_Premultiplied);
    view->render(&target);
    return target;
}

std::shared_ptr<PictureViewerInterface> OpenViewer() {
    PVM::OpenBackground(FList(FolderItem(Jpeg())));
    return std::static_pointer_cast<PictureViewerInterface>(PVM::GetViewerAtIndex(PVM::CountViewer() - 1));
}

WinPictureViewer* WindowOf(const std::shared_ptr<PictureViewerInterface>& vif) {
    return static_cast<WinPictureViewer*>(vif->View());
}

void BM_OpenToFirstPaint(benchmark::State& state) {
    CloseAll();
    for (auto _ : state) {
        const auto vif = OpenViewer();
        benchmark::DoNotOptimize(Painted(WindowOf(vif)->MView()));
        state.PauseTiming();
        CloseAll();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenToFirstPaint)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BareReaderLoad(benchmark::State& state) {
    for (auto _ : state) {
        QImageReader reader(Jpeg());
        reader.setAutoTransform(true);
        benchmark::DoNotOptimize(reader.read());
    }
}
BENCHMARK(BM_BareReaderLoad)->Unit(benchmark::kMillisecond)->UseRealTime();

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
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Settings, previews and thumbnails stay in a folder of the run's own.
    QTemporaryDir home;
    for (const char* v : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"}) qputenv(v, home.path().toUtf8());
    QApplication app(argc, argv);
    PictureViewers::Install();
    PictureViewerSettings::SetDefaultWindowWidth(kWinW);
    PictureViewerSettings::SetDefaultWindowHeight(kWinH);
    Jpeg(); // written once, before anything is timed
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    CloseAll();
    return 0;
}
