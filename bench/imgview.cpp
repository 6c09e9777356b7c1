// deps: kavio_folderview_panels
// The picture view with a 6000 x 4000 photo in a 1600 x 1000 view, at
// backing scale factors 1 and 2:
// - making the zoomed copy at fit zoom, next to a bare smooth QImage::scaled
//   to the same size;
// - one paint of a scroll step (button down, offsets moved by one point) at
//   fit, 1:1 and 2:1, next to a bare QPainter::drawImage(target, image,
//   source) of the same region.
// Goals: copy <= 1.2 x bare; scroll step <= 1.5 x bare and under 8 ms.
#include "BenchMain.h"
#include "core/input/KeyState.h"
#include "core/input/MouseState.h"
#include "folderview/panels/imageview/MivoImgView.h"
#include "runtime/Picture.h"

#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <benchmark/benchmark.h>
#include <memory>
#include <random>

namespace {

using kavio::MivoImgView;
using kavio::Picture;

constexpr int kPicW = 6000, kPicH = 4000;
constexpr int kViewW = 1600, kViewH = 1000;

// A photo stand-in: a gradient with grain, so that scaling has detail to
// average.
const Picture& Photo() {
    static const Picture photo = [] {
        QImage image(kPicW, kPicH, QImage::Format_ARGB32_Premultiplied);
        QPainter p(&image);
        QLinearGradient g(0, 0, kPicW, kPicH);
        g.setColorAt(0, QColor(30, 90, 160));
        g.setColorAt(1, QColor(230, 180, 60));
        p.fillRect(image.rect(), g);
        p.end();
        std::mt19937 random(7);
        for (int y = 0; y < kPicH; ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < kPicW; ++x) line[x] ^= random() & 0x000F0F0F;
        }
        return kavio::PictureObject::FromImage(image, 72, 72, 32, false);
    }();
    return photo;
}

// A view of 1600 x 1000 points at the ratio, with a scripted mouse.
struct Bench {
    explicit Bench(double ratio) : ratio(ratio) {
        view.resize(kViewW, kViewH);
        view.SetKeyState(std::make_shared<kavio::ScriptedKeyState>());
        view.SetMouseState(mouse);
        view.SetBackingScaleSource([ratio] { return ratio; });
        target = QImage(int(kViewW * ratio), int(kViewH * ratio), QImage::Format_ARGB32_Premultiplied);
        target.setDevicePixelRatio(ratio);
    }
    double FitZoom() const { return std::min(double(kViewW) / kPicW, double(kViewH) / kPicH); }

    double ratio;
    std::shared_ptr<kavio::ScriptedMouseState> mouse = std::make_shared<kavio::ScriptedMouseState>();
    MivoImgView view;
    QImage target;
};

void BM_CopyAtFit(benchmark::State& state) {
    Bench b(double(state.range(0)));
    b.view.SetResizeScale(b.FitZoom());
    for (auto _ : state) {
        b.view.SetImage(Photo());
        benchmark::DoNotOptimize(b.view.ResizedImage());
    }
    if (!b.view.ResizedImage()) state.SkipWithError("no copy made");
    else state.SetLabel(QStringLiteral("%1x%2").arg(b.view.ResizedImage()->Width()).arg(b.view.ResizedImage()->Height()).toStdString());
}
BENCHMARK(BM_CopyAtFit)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BareScaledAtFit(benchmark::State& state) {
    const double ratio = double(state.range(0));
    const double a = std::min(double(kViewW) / kPicW, double(kViewH) / kPicH) * ratio;
    const int w = int(a * kPicW), h = int(a * kPicH);
    for (auto _ : state)
        benchmark::DoNotOptimize(Photo()->Image().scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}
BENCHMARK(BM_BareScaledAtFit)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

// Zoom by index: 0 fit, 1 one to one, 2 two to one.
double ZoomOf(const Bench& b, int64_t index) { return index == 0 ? b.FitZoom() : double(index); }

void BM_ScrollStepPaint(benchmark::State& state) {
    Bench b(double(state.range(0)));
    b.view.SetResizeScale(ZoomOf(b, state.range(1)));
    b.view.SetImage(Photo()); // the copy, where one is allowed, is made here
    b.mouse->SetButtonDown(true); // a drag is under way
    int64_t step = 1;
    for (auto _ : state) {
        b.view.SetScrollXY(b.view.ScrollX() + step, b.view.ScrollY() + step);
        step = -step;
        QPainter g(&b.target);
        b.view.Event_Paint(g);
    }
    state.SetLabel(b.view.ResizedImage() ? "from the copy" : "scaled");
}
BENCHMARK(BM_ScrollStepPaint)
    ->ArgsProduct({{1, 2}, {0, 1, 2}})
    ->ArgNames({"ratio", "zoom"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_BareDrawImage(benchmark::State& state) {
    Bench b(double(state.range(0)));
    b.view.SetResizeScale(ZoomOf(b, state.range(1)));
    b.view.SetImage(Photo());
    const kavio::Coordinates::sRect v = b.view.Geometry().ImageArea();
    const kavio::Coordinates::sRect s = b.view.Geometry().ImageSourceArea();
    const QRectF target(v.x, v.y, v.w, v.h), source(s.x, s.y, s.w, s.h);
    for (auto _ : state) {
        QPainter g(&b.target);
        g.drawImage(target, Photo()->Image(), source);
    }
}
BENCHMARK(BM_BareDrawImage)
    ->ArgsProduct({{1, 2}, {0, 1, 2}})
    ->ArgNames({"ratio", "zoom"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    Photo(); // made once, before anything is timed
    return kavio::bench::RunBenchmarks(argc, argv);
}
