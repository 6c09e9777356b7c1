// deps: kavio_coreimage_dialogs
// One preview step of the Core Image setting windows, as a slider move makes
// it: the window's sliders written into its filter, then the preview
// rendered from the photo's scaled copy (the generated 6000 × 4000 photo into
// a 1024 × 683 preview, scale 0.17075) through the filter's preview copy.
// Each window's filter at the window's initial values, the pixel pool on one
// thread. Beside them, in the same run: the same step as it was before the
// scaled copy (the filter rendered at full size, then scaled) for the blur and
// the bloom; vips on the same scaled copy with VIPS_CONCURRENCY=1 (gaussblur
// with the Gaussian window's σ scaled alike, sharpen with the unsharp mask's,
// sobel for the edges), each as the command's time minus a plain `vips copy`;
// and the one-time reduction of the photo (area averaging, on one thread and
// on the whole pool) beside `vips resize` to the same scale.
#include "coreimage/dialogs/WinCIBloom.h"
#include "coreimage/dialogs/WinCICHueAdjust.h"
#include "coreimage/dialogs/WinCIColorControls.h"
#include "coreimage/dialogs/WinCIColorPosterize.h"
#include "coreimage/dialogs/WinCICrystallize.h"
#include "coreimage/dialogs/WinCIEdgeWork.h"
#include "coreimage/dialogs/WinCIEdges.h"
#include "coreimage/dialogs/WinCIExposureAdjust.h"
#include "coreimage/dialogs/WinCIGammaAdjust.h"
#include "coreimage/dialogs/WinCIGaussianBlur.h"
#include "coreimage/dialogs/WinCIGloom.h"
#include "coreimage/dialogs/WinCIKaleidoscope.h"
#include "coreimage/dialogs/WinCIMotionBlur.h"
#include "coreimage/dialogs/WinCINoiseReduction.h"
#include "coreimage/dialogs/WinCIPixellate.h"
#include "coreimage/dialogs/WinCIPointillize.h"
#include "coreimage/dialogs/WinCISepiaTone.h"
#include "coreimage/dialogs/WinCITriangleTile.h"
#include "coreimage/dialogs/WinCIUnsharpMask.h"
#include "coreimage/dialogs/WinCIZoomBlur.h"
#include "coreimage/dialogs/WinCustomCIHSVAdjust.h"
#include "coreimage/filters/CellFilters.h"
#include "coreimage/filters/ColorFilters.h"
#include "coreimage/filters/EdgeFilters.h"
#include "coreimage/filters/GaussianFilters.h"
#include "coreimage/filters/MotionFilters.h"
#include "coreimage/filters/TileFilters.h"
#include "coreimage/filters/ZbCIFilterApplier.h"
#include "coreimage/filters/ZbCustomCIHSVAdjust.h"
#include "platform/imaging/AreaReduce.h"
#include "platform/imaging/PixelPool.h"

#include "BenchMain.h"
#include "PhotoBench.h"

#include <QtCore/QTimer>
#include <QtWidgets/QApplication>

namespace {

using namespace kavio;
using namespace kavio::ZbCoreImage;

const QSize kPreview(1024, 683);
const imaging::PixelPool::Limits kOneThread{1};

// The preview's scale, as the window computes it.
double Scale() {
    return std::max(double(kPreview.width()) / bench::kW, double(kPreview.height()) / bench::kH);
}

// Reaches the window's protected preview step.
struct PreviewStep : ZbCoreImageSettingDialog {
    static void Run(ZbCoreImageSettingDialog& dialog) {
        void (ZbCoreImageSettingDialog::*update)() = &PreviewStep::UpdatePreview;
        (dialog.*update)();
    }
};

// The window's modal run over the photo (its first preview makes the scaled
// copy: not timed), and inside it one step per pass.
template <class W, class F>
void BM_Step(benchmark::State& state) {
    const imaging::PixelPool::ScopedLimits oneThread(kOneThread);
    const Picture out = PictureObject::Create(kPreview.width(), kPreview.height());
    W window;
    QTimer::singleShot(0, &window, [&] {
        for (auto _ : state) PreviewStep::Run(window);
        window.hide();
    });
    window.ShowModalWithFilter(std::make_shared<F>(), bench::Photo().photo, out, nullptr, false);
}

// The step as it was: the filter at full size, then scaled into the preview.
template <class F>
void BM_StepAtFullSize(benchmark::State& state) {
    const imaging::PixelPool::ScopedLimits oneThread(kOneThread);
    const Picture out = PictureObject::Create(kPreview.width(), kPreview.height());
    ZbCIFilterApplier applier(bench::Photo().photo, std::make_shared<F>());
    for (auto _ : state) benchmark::DoNotOptimize(applier.ExecuteFilter(float(Scale()), out, true));
}

#define STEP(W, F) BENCHMARK_TEMPLATE(BM_Step, W, F)->Unit(benchmark::kMillisecond)->UseRealTime()
STEP(WinCICHueAdjust, ZbCIHueAdjust);
STEP(WinCICrystallize, ZbCICrystallize);
STEP(WinCIColorControls, ZbCIColorControls);
STEP(WinCIExposureAdjust, ZbCIExposureAdjust);
STEP(WinCIGammaAdjust, ZbCIGammaAdjust);
STEP(WinCustomCIHSVAdjust, ZbCustomCIHSVAdjust);
STEP(WinCIBloom, ZbCIBloom);
STEP(WinCIGloom, ZbCIGloom);
STEP(WinCIEdgeWork, ZbCIEdgeWork);
STEP(WinCIEdges, ZbCIEdges);
STEP(WinCIPixellate, ZbCIPixellate);
STEP(WinCIPointillize, ZbCIPointillize);
STEP(WinCISepiaTone, ZbCISepiaTone);
STEP(WinCIColorPosterize, ZbCIColorPosterize);
STEP(WinCIKaleidoscope, ZbCIKaleidoscope);
STEP(WinCITriangleTile, ZbCITriangleTile);
STEP(WinCIUnsharpMask, ZbCIUnsharpMask);
STEP(WinCIGaussianBlur, ZbCIGaussianBlur);
STEP(WinCIMotionBlur, ZbCIMotionBlur);
STEP(WinCINoiseReduction, ZbCINoiseReduction);
STEP(WinCIZoomBlur, ZbCIZoomBlur);
BENCHMARK_TEMPLATE(BM_StepAtFullSize, ZbCIGaussianBlur)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK_TEMPLATE(BM_StepAtFullSize, ZbCIBloom)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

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
