// deps: kavio_platform
// The scattered-cell filters on a 1920 × 1080 picture, as a slideshow frame
// renders them: crystallize at the radii of the crystallize transition's
// frames (1.715 at t = 0.01 and 0.99, 3.11 at t = 0.03 and 0.97, 7.72 at
// t = 0.1, 13.5 at t = 0.2, 25 at its peak) and pointillize at a few radii, centred on the
// middle of the picture; on one pixel-pool thread and on the default ones.
// The radius is the second argument in hundredths.
#include "platform/imaging/CoreImage.h"
#include "platform/imaging/CoreImageFilter.h"
#include "platform/imaging/PixelPool.h"

#include "BenchSupport.h"

#include <QtGui/QImage>

namespace {

using namespace kavio;
using namespace kavio::CocoaLibMod;
using imaging::PixelPool;

constexpr int kW = 1920, kH = 1080;

const QImage& Picture() {
    static const QImage picture = [] {
        QImage image(kW, kH, QImage::Format_ARGB32_Premultiplied);
        uint32_t seed = 12345;
        for (int y = 0; y < kH; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(image.scanLine(y));
            for (int x = 0; x < kW; ++x) {
                seed = seed * 1664525u + 1013904223u;
                row[x] = 0xff000000u | (uint32_t(x * 255 / kW) << 16) | (uint32_t(y * 255 / kH) << 8) | (seed >> 24);
            }
        }
        return image;
    }();
    return picture;
}

// Arguments: filter (0 crystallize, 1 pointillize), radius in hundredths,
// threads (0: the default, one per usable core).
void BM_CellFilter(benchmark::State& state) {
    const QString name = state.range(0) == 0 ? QStringLiteral("CICrystallize") : QStringLiteral("CIPointillize");
    state.SetLabel(name.toStdString());
    PixelPool::ScopedLimits limits(PixelPool::Limits{int(state.range(2)), PixelPool::Limits().parallelFrom, 0});
    const CIFilterRef f = CIFilter::filterWithName(name);
    f->setValueForKey(CIImage::imageWithCGImage(Picture()), QStringLiteral("inputImage"));
    f->setValueForKey(double(state.range(1)) / 100, QStringLiteral("inputRadius"));
    f->setValueForKey(CIVector::vectorWithXY(kW / 2.0f, kH / 2.0f), QStringLiteral("inputCenter"));
    const CIImageRef out = f->outputImage();
    for (auto _ : state) {
        QImage image = CIContext::context()->createCGImageFromRect(out, out->extent());
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_CellFilter)
    ->ArgsProduct({{0}, {100, 171, 311, 772, 1350, 2500}, {1, 0}})
    ->ArgsProduct({{1}, {100, 300, 1000}, {1, 0}})
    ->ArgNames({"filter", "radius", "threads"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

int main(int argc, char** argv) { return kavio::bench::RunInScratchHome(argc, argv); }
