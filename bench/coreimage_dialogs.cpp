// deps: kavio_coreimage_dialogs kavio_folderview_panels
// The Core Image setting windows as the picture viewer runs them: a
// 1024 × 683 picture view shows the photo of PhotoBench.h fitted (6000 ×
// 4000, 24 MP, or the same scaled to 5184 × 3456, 17.9 MP), and the window
// previews into it through the view's preview source and preview picture.
// Per window and photo, on the main thread only (the pixel pool as the
// program has it; pin the run with taskset):
// - Open: from the settings request until the window's modal loop runs
//   (the window made, the view's preview pictures, the first preview
//   request); five passes each, as the window's end waits for the first
//   preview's reduction of the photo.
// - Step: one slider step's main-thread time: the sliders written into the
//   filter and the preview asked for, then, once the preview is ready, its
//   showing in the view. The counter "ready_ms" is the wait from the step
//   to the shown preview (work done off the main thread, when it is). A
//   fixed number of steps: timed by their main-thread part alone, the
//   library would run thousands of them, each waiting its preview.
// Beside them: the one-time reduction of the photo (area averaging, on one
// thread and on the whole pool) beside `vips resize` to the same scale; and
// vips on the reduced copy with VIPS_CONCURRENCY=1 (gaussblur with the
// Gaussian window's σ scaled alike, sharpen with the unsharp mask's, sobel
// for the edges), each as the command's time minus a plain `vips copy`.
#include "core/threads/MainThreadCallbackExecutor.h"
#include "platform/imaging/AreaReduce.h"
#include "platform/imaging/PixelPool.h"

#include "BenchMain.h"
#include "FilterDialogBench.h"

#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <chrono>
#include <thread>

namespace {

using namespace kavio;
using namespace kavio::ZbCoreImage;
using bench::FittedView;
using bench::kPreview;
using bench::PhotoOf;

const imaging::PixelPool::Limits kOneThread{1};

// The preview's scale for the 24 MP photo fitted into the view.
double Scale() {
    return std::max(double(kPreview.width()) / bench::kW, double(kPreview.height()) / bench::kH);
}

// Reaches the window's protected preview request.
struct PreviewStep : ZbCoreImageSettingDialog {
    static void Run(ZbCoreImageSettingDialog& dialog) {
        void (ZbCoreImageSettingDialog::*update)() = &PreviewStep::UpdatePreview;
        (dialog.*update)();
    }
};

using Clock = std::chrono::steady_clock;
double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Handles the main thread's hand-offs until `shown` passes `before`; the
// main-thread time this takes (the waits between are not counted).
double MainTimeUntilShown(const int& shown, int before) {
    double main = 0;
    while (shown == before) {
        std::this_thread::sleep_for(std::chrono::microseconds(100));
        const auto t = Clock::now();
        MainThreadCallbackExecutor::ProcessPending();
        main += Seconds(Clock::now() - t);
    }
    return main;
}

// The steps of each window's Step run.
constexpr int kSteps = 200;

// The settings request up to the running modal loop, as the edit task makes
// it with the view.
template <class W, class F>
void BM_Open(benchmark::State& state) {
    FittedView fitted(PhotoOf(state.range(0)));
    MivoImgViewEdit& view = fitted.view;
    for (auto _ : state) {
        const auto start = Clock::now();
        double opened = 0;
        W window;
        QTimer::singleShot(0, &window, [&] {
            opened = Seconds(Clock::now() - start);
            window.hide();
        });
        const Picture in = view.GetPreviewSource();
        const Picture out = view.GetPreviewOut();
        window.ShowModalWithFilter(std::make_shared<F>(), in, out, [&] { view.OnPreviewUpdate(false); }, false);
        state.SetIterationTime(opened);
        view.OnPreviewEnd();
    }
}

// Steps inside the modal run, each waited for until its preview shows.
template <class W, class F>
void BM_Step(benchmark::State& state) {
    FittedView fitted(PhotoOf(state.range(0)));
    MivoImgViewEdit& view = fitted.view;
    W window;
    int shown = 0;
    double ready = 0;
    QTimer::singleShot(0, &window, [&] {
        MainTimeUntilShown(shown, 0); // the first preview: not counted
        for (auto _ : state) {
            const int before = shown;
            const auto start = Clock::now();
            PreviewStep::Run(window);
            const double request = Seconds(Clock::now() - start);
            const double show = MainTimeUntilShown(shown, before);
            ready += Seconds(Clock::now() - start);
            state.SetIterationTime(request + show);
        }
        window.hide();
    });
    window.ShowModalWithFilter(std::make_shared<F>(), view.GetPreviewSource(), view.GetPreviewOut(),
                               [&] {
                                   ++shown;
                                   view.OnPreviewUpdate(false);
                               },
                               false);
    view.OnPreviewEnd();
    state.counters["ready_ms"] = benchmark::Counter(ready * 1000, benchmark::Counter::kAvgIterations);
}

#define DIALOG(W, F)                                                                                              \
    BENCHMARK_TEMPLATE(BM_Open, W, F)->Arg(24)->Arg(18)->Unit(benchmark::kMillisecond)->UseManualTime()         \
        ->Iterations(5);                                                                                        \
    BENCHMARK_TEMPLATE(BM_Step, W, F)->Arg(24)->Arg(18)->Unit(benchmark::kMillisecond)->UseManualTime()         \
        ->Iterations(kSteps);
KAVIO_CORE_IMAGE_DIALOGS(DIALOG)

// ---- the one-time reduction

void BM_ReduceOneThread(benchmark::State& state) {
    const imaging::PixelPool::ScopedLimits oneThread(kOneThread);
    const QSize size(int(std::ceil(bench::kW * Scale() - 1e-3)), int(std::ceil(bench::kH * Scale() - 1e-3)));
    for (auto _ : state) benchmark::DoNotOptimize(imaging::AreaReduce(bench::Photo().photo->Image(), size));
}
void BM_ReducePool(benchmark::State& state) {
    const QSize size(int(std::ceil(bench::kW * Scale() - 1e-3)), int(std::ceil(bench::kH * Scale() - 1e-3)));
    for (auto _ : state) benchmark::DoNotOptimize(imaging::AreaReduce(bench::Photo().photo->Image(), size));
}
void BM_VipsResize(benchmark::State& s) { bench::Vips(s, {QStringLiteral("resize"), QString::number(Scale(), 'g', 9)}); }
BENCHMARK(BM_ReduceOneThread)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReducePool)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_VipsResize)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// ---- vips on the scaled copy

// The scaled copy as a vips file, made on first use.
QString ScaledVipsFile() {
    static QString file;
    if (file.isEmpty()) {
        const QSize size(int(std::ceil(bench::kW * Scale() - 1e-3)), int(std::ceil(bench::kH * Scale() - 1e-3)));
        const QString ppm = bench::Photo().dir.filePath(QStringLiteral("scaled.ppm"));
        imaging::AreaReduce(bench::Photo().photo->Image(), size).convertToFormat(QImage::Format_RGB888).save(ppm, "PPM");
        file = bench::Photo().dir.filePath(QStringLiteral("scaled.v"));
        QProcess::execute(QStringLiteral("vips"), {QStringLiteral("copy"), ppm, file});
    }
    return file;
}

void VipsOnScaled(benchmark::State& state, const QStringList& op) {
    if (QStandardPaths::findExecutable(QStringLiteral("vips")).isEmpty()) {
        state.SkipWithError("vips not installed");
        return;
    }
    bench::Peer(state, QStringLiteral("vips"), ScaledVipsFile(), op, {QStringLiteral("copy")}, QStringLiteral(".v"));
}
QString Sigma(double radius) { return QString::number(radius * Scale(), 'g', 9); }
void BM_VipsGaussblurScaled(benchmark::State& s) { VipsOnScaled(s, {QStringLiteral("gaussblur"), Sigma(10)}); }
void BM_VipsSharpenScaled(benchmark::State& s) {
    VipsOnScaled(s, {QStringLiteral("sharpen"), QStringLiteral("--sigma"), Sigma(2.5)});
}
void BM_VipsSobelScaled(benchmark::State& s) { VipsOnScaled(s, {QStringLiteral("sobel")}); }
BENCHMARK(BM_VipsGaussblurScaled)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
BENCHMARK(BM_VipsSharpenScaled)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
BENCHMARK(BM_VipsSobelScaled)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

} // namespace

int main(int argc, char** argv) {
    // Freed pictures stay with the allocator between passes (PhotoBench.h).
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("VIPS_CONCURRENCY", "1");
    QApplication app(argc, argv);
    return kavio::bench::RunBenchmarks(argc, argv);
}
