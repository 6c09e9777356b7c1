// deps: kavio_slideshow
// The Gaussian blur and bloom transitions' frames one by one: the 1920 × 1080
// frame at each time t (t = 0.01 .. 0.5; the second half mirrors the first)
// drawn as the slide view draws it, on one pixel-pool thread and on the
// default threads. BM_TransitionFrame in slideshow.cpp reports only the
// slowest of these; this tells which radius it was.
#include "BenchSupport.h"
#include "coreimage/filters/ZbCITransitionApplier.h"
#include "platform/imaging/PixelPool.h"
#include "slideshow/MivoSlideshowMng.h"

#include <QtGui/QPainter>
#include <benchmark/benchmark.h>

namespace {

using namespace kavio;
using imaging::PixelPool;

constexpr int kW = 1920, kH = 1080;

const Picture& Slide(int seed) {
    static const Picture a = PictureObject::FromImage(
        bench::PhotoLike(kW, kH, 3).convertToFormat(QImage::Format_ARGB32_Premultiplied));
    static const Picture b = PictureObject::FromImage(
        bench::PhotoLike(kW, kH, 8).convertToFormat(QImage::Format_ARGB32_Premultiplied));
    return seed == 0 ? a : b;
}

// Arguments: the transition's name index (0 CIGaussianBlur, 1 CIBloom), the
// time in hundredths, threads (0: one per usable core).
void BM_BlurTransitionFrameAt(benchmark::State& state) {
    const QString name = state.range(0) == 0 ? QStringLiteral("CIGaussianBlur") : QStringLiteral("CIBloom");
    const double t = double(state.range(1)) / 100;
    state.SetLabel(name.toStdString());
    PixelPool::ScopedLimits limits(PixelPool::Limits{int(state.range(2)), PixelPool::Limits().parallelFrom, 0});
    ZbCoreImage::ZbCITransitionApplier applier(Slide(0), Slide(1), MivoSlideshowMng::TransitionForName(name), false);
    QImage surface(kW, kH, QImage::Format_ARGB32_Premultiplied);
    QPainter g(&surface);
    applier.ExecuteFilter(&g, t); // warm-up
    for (auto _ : state) {
        applier.ExecuteFilter(&g, t);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_BlurTransitionFrameAt)
    ->ArgsProduct({{0, 1}, {1, 3, 10, 20, 30, 40, 50}, {1, 0}})
    ->ArgNames({"transition", "t100", "threads"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

int main(int argc, char** argv) { return kavio::bench::RunInScratchHome(argc, argv); }
