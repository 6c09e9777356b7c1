// deps: kavio_coreimage_filters
// Core Image filters on a generated 6000 × 4000 picture, each through the
// filter applier as an edit runs it (render in tiles on the pixel pool, then
// laid over a new picture), and the bare tiled render beside it: colour
// controls, gamma, and an affine scale by 0.25 into a 1500 × 1000 picture.
// Beside them vips on .v files: recomb (the 3 × 3 part of the colour
// controls; its output is float), gamma and affine (bilinear), each measured
// as the command's time minus the time of a plain `vips copy`, so start-up
// and file I/O cancel out. Real time, all cores on both sides.
#include "coreimage/filters/ColorFilters.h"
#include "coreimage/filters/GeometryFilters.h"
#include "coreimage/filters/ZbCIFilterApplier.h"
#include "platform/imaging/CoreImage.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtGui/QGuiApplication>
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <cstring>

namespace {

using namespace kavio;
using namespace kavio::ZbCoreImage;

constexpr int kW = 6000, kH = 4000;
constexpr float kSaturation = 1.2f, kBrightness = 0.05f, kContrast = 1.1f, kPower = 0.75f;

struct Fixture {
    QTemporaryDir dir;
    Picture photo;
    QString ppm, vFile;

    Fixture() {
        QImage image(kW, kH, QImage::Format_ARGB32_Premultiplied);
        uint32_t seed = 7;
        for (int y = 0; y < kH; ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < kW; ++x) {
                seed = seed * 1664525u + 1013904223u;
                const int n = int(seed >> 27) - 16;
                line[x] = qRgb(std::clamp(x * 255 / kW + n, 0, 255), std::clamp(y * 255 / kH + n, 0, 255),
                               std::clamp((x + y) * 127 / (kW + kH) + 64 + n, 0, 255));
            }
        }
        photo = PictureObject::FromImage(image, 72, 72, 32, false);
        ppm = dir.filePath(QStringLiteral("photo.ppm"));
        image.convertToFormat(QImage::Format_RGB888).save(ppm, "PPM");
    }

    QString VipsFile() {
        if (vFile.isEmpty()) {
            vFile = dir.filePath(QStringLiteral("photo.v"));
            QProcess::execute(QStringLiteral("vips"), {QStringLiteral("copy"), ppm, vFile});
        }
        return vFile;
    }
};

Fixture& F() {
    static Fixture f;
    return f;
}

ZbCIFilterRef Controls() {
    auto f = std::make_shared<ZbCIColorControls>();
    f->inputSaturation(kSaturation);
    f->inputBrightness(kBrightness);
    f->inputContrast(kContrast);
    return f;
}

ZbCIFilterRef Gamma() {
    auto f = std::make_shared<ZbCIGammaAdjust>();
    f->inputPower(kPower);
    return f;
}

ZbCIFilterRef Quarter() {
    auto f = std::make_shared<ZbCIAffineTransform>();
    CocoaLibMod::NSAffinTransform t = CocoaLibMod::NSAffinTransform::transform();
    t.scaleBy(0.25f);
    f->inputTransform(t);
    return f;
}

// Through the applier, as an edit runs: into a new picture, or into `into`.
void Applied(benchmark::State& state, const ZbCIFilterRef& filter, QSize into = QSize()) {
    ZbCIFilterApplier applier(F().photo, filter);
    auto once = [&] {
        const Picture target = into.isEmpty() ? Picture() : PictureObject::Create(into.width(), into.height());
        benchmark::DoNotOptimize(applier.ExecuteFilter(target, true));
    };
    once(); // warm-up
    for (auto _ : state) once();
}

// The tiled render alone.
void Rendered(benchmark::State& state, const ZbCIFilterRef& filter) {
    filter->SetInputPicture(F().photo);
    const CocoaLibMod::CIContextRef ctx = CocoaLibMod::CIContext::context();
    auto once = [&] {
        const CocoaLibMod::CIImageRef out = filter->GetOutputCIImage();
        benchmark::DoNotOptimize(ctx->createCGImageFromRect(out, out->extent()));
    };
    once();
    for (auto _ : state) once();
}

void BM_ColorControls(benchmark::State& s) { Applied(s, Controls()); }
void BM_ColorControlsRenderOnly(benchmark::State& s) { Rendered(s, Controls()); }
void BM_Gamma(benchmark::State& s) { Applied(s, Gamma()); }
void BM_GammaRenderOnly(benchmark::State& s) { Rendered(s, Gamma()); }
void BM_AffineQuarter(benchmark::State& s) { Applied(s, Quarter(), QSize(kW / 4, kH / 4)); }
void BM_AffineQuarterRenderOnly(benchmark::State& s) { Rendered(s, Quarter()); }

BENCHMARK(BM_ColorControls)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ColorControlsRenderOnly)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Gamma)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GammaRenderOnly)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AffineQuarter)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AffineQuarterRenderOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- vips: a command's time minus the time of a plain copy

double TimeMs(const QStringList& args) {
    QElapsedTimer timer;
    timer.start();
    QProcess p;
    p.start(QStringLiteral("vips"), args);
    p.waitForFinished(-1);
    return double(timer.nsecsElapsed()) * 1e-6;
}

void Vips(benchmark::State& state, const QStringList& op) {
    if (QStandardPaths::findExecutable(QStringLiteral("vips")).isEmpty()) {
        state.SkipWithError("vips not installed");
        return;
    }
    const QString in = F().VipsFile(), out = F().dir.filePath(QStringLiteral("out.v"));
    for (auto _ : state) {
        const double base = TimeMs({QStringLiteral("copy"), in, out});
        const double full = TimeMs(QStringList{op.first(), in, out} + op.mid(1));
        state.SetIterationTime(std::max(0.0, full - base) * 1e-3);
    }
}

// The colour controls' matrix (saturation, then contrast; brightness and the
// contrast's offset are additions vips' recomb has no place for).
QString ControlsMatrixFile() {
    const double w[3] = {0.2125, 0.7154, 0.0721};
    QString text = QStringLiteral("3 3\n");
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
            text += QString::number(kContrast * ((1 - kSaturation) * w[j] + (i == j ? kSaturation : 0)), 'g', 9) +
                    QLatin1Char(' ');
        text += QLatin1Char('\n');
    }
    const QString path = F().dir.filePath(QStringLiteral("controls.mat"));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) file.write(text.toUtf8());
    return path;
}

void BM_VipsRecomb(benchmark::State& s) { Vips(s, {QStringLiteral("recomb"), ControlsMatrixFile()}); }
void BM_VipsGamma(benchmark::State& s) {
    // vips raises to 1 / exponent.
    Vips(s, {QStringLiteral("gamma"), QStringLiteral("--exponent"), QString::number(1.0 / double(kPower), 'g', 9)});
}
void BM_VipsAffineQuarter(benchmark::State& s) { Vips(s, {QStringLiteral("affine"), QStringLiteral("0.25 0 0 0.25")}); }

BENCHMARK(BM_VipsRecomb)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_VipsGamma)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_VipsAffineQuarter)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

} // namespace

int main(int argc, char** argv) {
    // Freed pictures stay with the allocator for the next pass: the figures
    // show the work, not the kernel's first touch of fresh pages.
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
