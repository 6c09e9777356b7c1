// deps: kavio_picture_edit
// Picture edits on a 6000 × 4000 photo-like picture: reflect, quarter turn,
// crop, copy, turn by 30°, HSV and RGB change, long-side scaling to 256, and
// a bare QImage::copy() as the floor. Beside them the same work by vips
// (flip, rot, extract_area, rotate --interpolate nearest, linear --uchar,
// resize) on .v files, and ImageMagick's -modulate on MIFF files, each
// measured as the command's time minus the time of a plain copy by the same
// program (so start-up and file I/O cancel out). Real time, all cores.
#include "picture/edit/PicEditServices.h"
#include "picture/edit/PicUtil.h"
#include "picture/edit/TCopyPicture.h"
#include "picture/edit/TPicEditClop.h"
#include "picture/edit/TPicEditReflect.h"
#include "picture/edit/TPicEditTurn.h"

#include "PhotoBench.h"

namespace {

using namespace kavio;

const Coordinates::sRect kCrop{1000, 500, 4000, 3000};

using bench::kH;
using bench::kW;
using bench::InPlace;
using bench::Ours;
using bench::Vips;

bench::PhotoFixture& F() { return bench::Photo(); }

Picture Run(Task& task) { return task.Run(Variant(F().photo)).ObjectAs<PictureObject>(); }

void BM_QImageCopy(benchmark::State& s) { Ours(s, [] { benchmark::DoNotOptimize(F().photo->Image().copy()); }); }
void BM_Copy(benchmark::State& s) {
    Ours(s, [] {
        TCopyPicture t;
        benchmark::DoNotOptimize(Run(t));
    });
}
void BM_ReflectUpsideDown(benchmark::State& s) {
    Ours(s, [] {
        TPicEditReflect t(nullptr, true, false);
        benchmark::DoNotOptimize(Run(t));
    });
}
void BM_ReflectLeftRight(benchmark::State& s) {
    Ours(s, [] {
        TPicEditReflect t(nullptr, false, true);
        benchmark::DoNotOptimize(Run(t));
    });
}
void BM_ReflectBoth(benchmark::State& s) {
    Ours(s, [] {
        TPicEditReflect t(nullptr, true, true);
        benchmark::DoNotOptimize(Run(t));
    });
}
void BM_TurnClockwise(benchmark::State& s) {
    Ours(s, [] {
        TPicEditTurn t(nullptr, true);
        benchmark::DoNotOptimize(Run(t));
    });
}
void BM_Crop(benchmark::State& s) {
    Ours(s, [] {
        TPicEditClop t(kCrop);
        benchmark::DoNotOptimize(Run(t));
    });
}
void BM_TurnBy30Degrees(benchmark::State& s) {
    Ours(s, [] {
        benchmark::DoNotOptimize(PicEditServices::TurnPictureWithRadian(
            F().photo, PicEditServices::ChangeAngleToRadian(30), true, Color{255, 255, 255, 255}));
    });
}
void BM_HSV(benchmark::State& s) {
    InPlace(s, [](const Picture& p) { PicEditServices::ChangeColorHSV(p, 0.1f, 1.2f, 0.9f); });
}
void BM_RGB(benchmark::State& s) {
    InPlace(s, [](const Picture& p) { PicEditServices::ChangeColorRGB(p, 20, -10, 5); });
}
void BM_LongSide256(benchmark::State& s) {
    Ours(s, [] { benchmark::DoNotOptimize(PicUtil::PicUtil_ResizePictureWithLongSide(F().photo, 256)); });
}

BENCHMARK(BM_QImageCopy)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Copy)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReflectUpsideDown)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReflectLeftRight)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReflectBoth)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TurnClockwise)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Crop)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TurnBy30Degrees)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HSV)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RGB)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LongSide256)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- peers: a command's time minus the time of a plain copy by the same program

void BM_VipsFlipVertical(benchmark::State& s) { Vips(s, {QStringLiteral("flip"), QStringLiteral("vertical")}); }
void BM_VipsFlipHorizontal(benchmark::State& s) { Vips(s, {QStringLiteral("flip"), QStringLiteral("horizontal")}); }
void BM_VipsRot90(benchmark::State& s) { Vips(s, {QStringLiteral("rot"), QStringLiteral("d90")}); }
void BM_VipsExtractArea(benchmark::State& s) {
    Vips(s, {QStringLiteral("extract_area"), QString::number(kCrop.x), QString::number(kCrop.y),
             QString::number(kCrop.w), QString::number(kCrop.h)});
}
void BM_VipsRotate30Nearest(benchmark::State& s) {
    Vips(s, {QStringLiteral("rotate"), QStringLiteral("30"), QStringLiteral("--interpolate"), QStringLiteral("nearest")});
}
void BM_VipsLinearUchar(benchmark::State& s) {
    Vips(s, {QStringLiteral("linear"), QStringLiteral("1 1 1"), QStringLiteral("20 -10 5"), QStringLiteral("--uchar")});
}
void BM_VipsResize256(benchmark::State& s) {
    Vips(s, {QStringLiteral("resize"), QString::number(256.0 / kW, 'g', 17)});
}

void BM_MagickModulate(benchmark::State& s) {
    // Value × 0.9, saturation × 1.2, hue + 0.1 of the circle (100 + 200 × 0.1 = 120).
    bench::MagickModulate(s, QStringLiteral("90,120,120"));
}

BENCHMARK(BM_VipsFlipVertical)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_VipsFlipHorizontal)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_VipsRot90)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_VipsExtractArea)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_VipsRotate30Nearest)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_VipsLinearUchar)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_VipsResize256)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_MagickModulate)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

} // namespace

int main(int argc, char** argv) { return kavio::bench::RunPhotoBenchmarks(argc, argv); }
