// deps: kavio_slideshow
// One 1920 × 1080 frame of each slideshow transition at t = 0.5, drawn as
// the slide view draws it (the transition applier's ExecuteFilter into a
// painter on a picture of the view's size): the nine listed transitions and
// the page curl, each on one pixel-pool thread and on all of them, beside a
// bare QPainter opacity blend of the two pictures (one thread: Qt's raster
// engine draws on the calling thread). Goal: a frame under 8 ms on one
// core; a transition through a heavy filter (zoom blur, bloom) under a
// 25 ms tick on all cores. Frames allocate no picture (the applier keeps its
// frame; the transitions read pictures in place).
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

struct Slides {
    Picture a = PictureObject::FromImage(bench::PhotoLike(kW, kH, 3).convertToFormat(QImage::Format_ARGB32_Premultiplied));
    Picture b = PictureObject::FromImage(bench::PhotoLike(kW, kH, 8).convertToFormat(QImage::Format_ARGB32_Premultiplied));
};

const Slides& S() {
    static const Slides s;
    return s;
}

const QStringList& Names() {
    static const QStringList names = MivoSlideshowMng::TransitionNames() << QStringLiteral("CIPageCurlTransition");
    return names;
}

// Argument 0: the transition's index in Names(); argument 1: threads (0: one per core).
void BM_TransitionFrame(benchmark::State& state) {
    const QString name = Names().at(int(state.range(0)));
    state.SetLabel(name.toStdString());
    PixelPool::ScopedLimits limits(PixelPool::Limits{int(state.range(1)), PixelPool::Limits().parallelFrom, 0});
    ZbCoreImage::ZbCITransitionApplier applier(S().a, S().b, MivoSlideshowMng::TransitionForName(name), false);
    QImage surface(kW, kH, QImage::Format_ARGB32_Premultiplied);
    QPainter g(&surface);
    applier.ExecuteFilter(&g, 0.5); // warm-up
    for (auto _ : state) {
        applier.ExecuteFilter(&g, 0.5);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_TransitionFrame)
    ->ArgsProduct({benchmark::CreateDenseRange(0, 9, 1), {1, 0}})
    ->ArgNames({"transition", "threads"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_BareOpacityBlend(benchmark::State& state) {
    QImage surface(kW, kH, QImage::Format_ARGB32_Premultiplied);
    QPainter g(&surface);
    for (auto _ : state) {
        g.setOpacity(1);
        g.drawImage(0, 0, S().a->Image());
        g.setOpacity(0.5);
        g.drawImage(0, 0, S().b->Image());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_BareOpacityBlend)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    S();
    return kavio::bench::RunBenchmarks(argc, argv);
}
