// deps: kavio_platform
// The kernels of the Mod, Flash and Page Curl transitions alone: one
// 1920 × 1080 frame rendered on one pixel-pool thread into pixels kept from
// frame to frame, at the times given (in hundredths), with the inputs the
// slideshow gives them (its view's centre for the flash, the defaults
// otherwise). Beside BM_TransitionFrame in slideshow.cpp, which times the
// whole frame as the slide view draws it, this leaves out the drawing, so
// a change to a kernel shows on its own; "min" over repetitions is the
// steadiest figure on a shared machine.
#include "BenchSupport.h"
#include "platform/imaging/CoreImageFilter.h"
#include "platform/imaging/PixelPool.h"

#include <benchmark/benchmark.h>
#include <algorithm>

namespace {

using namespace kavio;
using namespace kavio::CocoaLibMod;

constexpr int kW = 1920, kH = 1080;

const char* const kNames[] = {"CIModTransition", "CIFlashTransition", "CIPageCurlTransition"};

// Arguments: the transition (0 Mod, 1 Flash, 2 Page Curl); the time in hundredths.
void BM_TransitionKernel(benchmark::State& state) {
    static const CIImageRef a = CIImage::imageWithCGImage(
        bench::PhotoLike(kW, kH, 3).convertToFormat(QImage::Format_ARGB32_Premultiplied));
    static const CIImageRef b = CIImage::imageWithCGImage(
        bench::PhotoLike(kW, kH, 8).convertToFormat(QImage::Format_ARGB32_Premultiplied));
    const QString name = QString::fromLatin1(kNames[state.range(0)]);
    state.SetLabel(name.toStdString());
    imaging::PixelPool::ScopedLimits limits(imaging::PixelPool::Limits{1, imaging::PixelPool::Limits().parallelFrom, 0});
    const CIFilterRef f = CIFilter::filterWithName(name);
    f->setValueForKey(a, QStringLiteral("inputImage"));
    f->setValueForKey(b, QStringLiteral("inputTargetImage"));
    f->setValueForKey(double(state.range(1)) / 100, QStringLiteral("inputTime"));
    if (state.range(0) == 1) f->setValueForKey(CIVector::vectorWithXY(kW / 2, kH / 2), QStringLiteral("inputCenter"));
    const CIImageRef out = f->outputImage();
    QImage frame;
    for (auto _ : state) {
        CIContext::context()->RenderIntoImage(out, out->extent(), frame);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_TransitionKernel)
    ->ArgsProduct({{0, 1, 2}, {1, 10, 30, 50, 70, 84, 99}})
    ->ArgNames({"transition", "t"})
    ->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); })
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

int main(int argc, char** argv) { return kavio::bench::RunInScratchHome(argc, argv); }
