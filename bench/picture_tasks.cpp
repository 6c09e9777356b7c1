// deps: kavio_picture_edit
// The rotate, colour-change and resize tasks on a 6000 × 4000 photo-like
// picture, each beside its bare kernel and a peer program:
//  - rotate by 30° on the same canvas and on the enlarged one, beside the
//    pixel service's turn and `vips rotate --interpolate nearest`;
//  - colour change HSV and RGB (in place, into a scratch image), beside the
//    pixel services' in-place changes, ImageMagick's -modulate (HSB) and
//    `vips linear --uchar`;
//  - resize to 50 % and fitted into 1920 × 1080, beside the resizer itself,
//    a bare smooth QPainter draw into a transparent image, and
//    `vips resize --kernel linear`.
// Peers are measured on .v and MIFF files as the command's time minus a
// plain copy by the same program. Real time, all cores.
#include "picture/edit/PicEditServices.h"
#include "picture/edit/PictureResizer.h"
#include "picture/edit/TPicEditChangeColor.h"
#include "picture/edit/TPicEditResizer.h"
#include "picture/edit/TPicEditRotate.h"

#include "tasks/Task.h"

#include "PhotoBench.h"

namespace {

using namespace kavio;
using bench::kH;
using bench::kW;
using bench::InPlace;
using bench::Ours;
using bench::Vips;
using R = PictureResizer;

bench::PhotoFixture& F() { return bench::Photo(); }

Picture Run(Task& task, const Picture& picture) { return task.Run(Variant(picture)).ObjectAs<PictureObject>(); }
Picture Run(Task& task) { return Run(task, F().photo); }

const Color kWhite{255, 255, 255, 255};
// The colour settings of both sides: hue + 0.1 of the circle, saturation
// × 1.2, value × 0.9; red + 20, green − 10, blue + 5.
constexpr double kHue = 0.1, kSat = 1.2, kVal = 0.9;
constexpr int kRed = 20, kGreen = -10, kBlue = 5;
// Fitted into 1920 × 1080: the height decides (0.27).
const R kHalf(50, 50, R::Stretch, R::Percent, R::None);
const R kFitHD(1920, 1080, R::Fit, R::Pixel, R::Trim);

// ---- rotate

void RotateTask(benchmark::State& s, bool enlarge) {
    Ours(s, [enlarge] {
        TPicEditRotate t(nullptr, 30, enlarge, kWhite);
        benchmark::DoNotOptimize(Run(t));
    });
}
void RotateKernel(benchmark::State& s, bool enlarge) {
    Ours(s, [enlarge] {
        benchmark::DoNotOptimize(PicEditServices::TurnPictureWithRadian(
            F().photo, PicEditServices::ChangeAngleToRadian(30), enlarge, kWhite));
    });
}
void BM_RotateTask30(benchmark::State& s) { RotateTask(s, false); }
void BM_RotateKernel30(benchmark::State& s) { RotateKernel(s, false); }
void BM_RotateTask30Enlarged(benchmark::State& s) { RotateTask(s, true); }
void BM_RotateKernel30Enlarged(benchmark::State& s) { RotateKernel(s, true); }
void BM_VipsRotate30Nearest(benchmark::State& s) {
    Vips(s, {QStringLiteral("rotate"), QStringLiteral("30"), QStringLiteral("--interpolate"), QStringLiteral("nearest")});
}

// ---- colour change

void BM_ColourTaskHSV(benchmark::State& s) {
    InPlace(s, [](const Picture& p) {
        TPicEditChangeColor t(nullptr, TPicEditChangeColor::ModeHSV, kHue, kSat, kVal);
        benchmark::DoNotOptimize(Run(t, p));
    });
}
void BM_ColourKernelHSV(benchmark::State& s) {
    InPlace(s, [](const Picture& p) { PicEditServices::ChangeColorHSV(p, float(kHue), float(kSat), float(kVal)); });
}
void BM_ColourTaskRGB(benchmark::State& s) {
    InPlace(s, [](const Picture& p) {
        TPicEditChangeColor t(nullptr, TPicEditChangeColor::ModeRGB, kRed, kGreen, kBlue);
        benchmark::DoNotOptimize(Run(t, p));
    });
}
void BM_ColourKernelRGB(benchmark::State& s) {
    InPlace(s, [](const Picture& p) { PicEditServices::ChangeColorRGB(p, kRed, kGreen, kBlue); });
}

void BM_MagickModulate(benchmark::State& s) {
    // Value 90 %, saturation 120 %, hue 100 + 200 × 0.1 = 120.
    bench::MagickModulate(s, QStringLiteral("90,120,120"));
}
void BM_VipsLinearUchar(benchmark::State& s) {
    Vips(s, {QStringLiteral("linear"), QStringLiteral("1 1 1"), QStringLiteral("20 -10 5"), QStringLiteral("--uchar")});
}

// ---- resize

void ResizeTask(benchmark::State& s, const R& resizer) {
    Ours(s, [&resizer] {
        TPicEditResizer t(nullptr, resizer);
        benchmark::DoNotOptimize(Run(t));
    });
}
void Resizer(benchmark::State& s, const R& resizer) {
    Ours(s, [&resizer] { benchmark::DoNotOptimize(resizer.Resize(F().photo)); });
}
// The drawing alone: a transparent image and one smooth QPainter draw.
void QPainterDraw(benchmark::State& s, QSize size) {
    Ours(s, [size] {
        QImage out(size, QImage::Format_ARGB32_Premultiplied);
        out.fill(Qt::transparent);
        QPainter p(&out);
        p.setRenderHint(QPainter::SmoothPixmapTransform, true);
        p.drawImage(QRectF(QPointF(0, 0), QSizeF(size)), F().photo->Image());
        p.end();
        benchmark::DoNotOptimize(out);
    });
}
void BM_ResizeTaskHalf(benchmark::State& s) { ResizeTask(s, kHalf); }
void BM_ResizerHalf(benchmark::State& s) { Resizer(s, kHalf); }
void BM_QPainterHalf(benchmark::State& s) { QPainterDraw(s, QSize(kW / 2, kH / 2)); }
void BM_VipsResizeHalfLinear(benchmark::State& s) {
    Vips(s, {QStringLiteral("resize"), QStringLiteral("0.5"), QStringLiteral("--kernel"), QStringLiteral("linear")});
}
void BM_ResizeTaskFitHD(benchmark::State& s) { ResizeTask(s, kFitHD); }
void BM_ResizerFitHD(benchmark::State& s) { Resizer(s, kFitHD); }
void BM_QPainterFitHD(benchmark::State& s) { QPainterDraw(s, QSize(1620, 1080)); }
void BM_VipsResizeFitHDLinear(benchmark::State& s) {
    Vips(s, {QStringLiteral("resize"), QString::number(1080.0 / kH, 'g', 17), QStringLiteral("--kernel"),
             QStringLiteral("linear")});
}

#define OURS(fn) BENCHMARK(fn)->Unit(benchmark::kMillisecond)->UseRealTime()
#define PEER(fn, n) BENCHMARK(fn)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(n)

OURS(BM_RotateTask30);
OURS(BM_RotateKernel30);
OURS(BM_RotateTask30Enlarged);
OURS(BM_RotateKernel30Enlarged);
PEER(BM_VipsRotate30Nearest, 5);
OURS(BM_ColourTaskHSV);
OURS(BM_ColourKernelHSV);
PEER(BM_MagickModulate, 3);
OURS(BM_ColourTaskRGB);
OURS(BM_ColourKernelRGB);
PEER(BM_VipsLinearUchar, 5);
OURS(BM_ResizeTaskHalf);
OURS(BM_ResizerHalf);
OURS(BM_QPainterHalf);
PEER(BM_VipsResizeHalfLinear, 5);
OURS(BM_ResizeTaskFitHD);
OURS(BM_ResizerFitHD);
OURS(BM_QPainterFitHD);
PEER(BM_VipsResizeFitHDLinear, 5);

} // namespace

int main(int argc, char** argv) { return kavio::bench::RunPhotoBenchmarks(argc, argv); }
