// deps: kavio_coreimage_filters kavio_export kavio_platform
// Core Image filters on the 6000 × 4000 photo of PhotoBench.h, each through the
// filter applier as an edit runs it (render in tiles on the pixel pool, then
// laid over a new picture), and the bare tiled render beside it: colour
// controls, gamma, and an affine scale by 0.25 into a 1500 × 1000 picture.
// Beside them vips on .v files: recomb (the 3 × 3 part of the colour
// controls; its output is float), gamma and affine (bilinear), each measured
// as the command's time minus the time of a plain `vips copy`, so start-up
// and file I/O cancel out. Real time, all cores on both sides. Goal: the
// applied gamma within 1.1× `vips gamma`, and the whole command (read,
// gamma, save as JPEG) within 1.1× vips' (BM_GammaAgainstVips, the two
// alternated round by round).
// The blur family beside vips: Gaussian blur at radius (σ) 10 and 50 beside
// `vips gaussblur` with the same σ (vips cuts its mask where it falls below
// 0.2 of the peak, about 1.8σ; ours reaches 3σ), the unsharp mask at its
// defaults beside `vips sharpen` with the same σ, and edges beside
// `vips sobel`.
// The streak blurs beside `vips conv` with the same line: the motion blur at
// its defaults (radius 20, angle 0: the mean of 41 pixels of a row) and at an
// angle of 0.5 beside a 1 × 41 mask of ones, and the zoom blur at its default
// amount (20) about the middle (streaks of up to 721 pixels, each the mean of
// up to 64 samples) beside a 1 × 64 mask of ones, the nearest vips has to it.
// Each applied on the default threads and on one (the pixel pool's threads
// argument, 0 for the default). Goal: the applied zoom and motion blurs within
// 2× their vips line.
#include "coreimage/filters/ColorFilters.h"
#include "coreimage/filters/EdgeFilters.h"
#include "coreimage/filters/GaussianFilters.h"
#include "coreimage/filters/GeometryFilters.h"
#include "coreimage/filters/MotionFilters.h"
#include "coreimage/filters/ZbCIFilterApplier.h"
#include "export/writer/KavioGraphicsExporter.h"
#include "platform/imaging/ImageFile.h"
#include "platform/imaging/CoreImage.h"
#include "platform/imaging/PixelPool.h"

#include "BenchFigures.h"
#include "PhotoBench.h"

namespace {

using namespace kavio;
using namespace kavio::ZbCoreImage;

using bench::kH;
using bench::kW;
using bench::Vips;
constexpr float kSaturation = 1.2f, kBrightness = 0.05f, kContrast = 1.1f, kPower = 0.75f;

bench::PhotoFixture& F() { return bench::Photo(); }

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

// ---- vips, minus a plain `vips copy`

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

// Gamma against `vips gamma` (raising to 1 / exponent), each round running
// the two sides one after the other so that both meet the same load of a
// shared machine, each side the fastest of three tries, the tries of the
// two interleaved:
// - x_vips, the filter alone: ours applied to the photo in memory ÷
//   (`vips gamma photo.v out.v` minus `vips copy photo.v out.v`, the output
//   in memory, /dev/shm where there is one), so that vips' start-up and its
//   reading and writing of the file cancel out;
// - x_vips_whole, the whole command: ours reading the 6000 × 4000 JPEG as a
//   picture is opened, the gamma, and the save as JPEG at quality 90 ÷
//   `vips gamma photo.jpg out.jpg[Q=90,subsample-mode=on]` (4:2:0 as our
//   encoder writes it) minus vips' start-up (`vips --version`).
// The filter alone is a difference of two commands of a few hundred
// milliseconds each: on a busy machine its wall-time rounds scatter widely
// (a round whose difference is not positive counts as 0.01 ms). x_vips_cpu
// and x_vips_whole_cpu are the same figures in processor time (ours: every
// thread of this process; vips: its process), which the load moves less.
// The goals (within 1.1× vips) are the wall times', of the filter alone
// and of the whole command.
void BM_GammaAgainstVips(benchmark::State& s) {
    if (QStandardPaths::findExecutable(QStringLiteral("vips")).isEmpty()) {
        s.SkipWithError("vips not installed");
        return;
    }
    const QString jpeg = bench::RealPhotoPath(kW, kH, "jpeg");
    if (jpeg.isEmpty()) {
        s.SkipWithError(bench::RealPhotoMissing().toStdString().c_str());
        return;
    }
    ZbCIFilterApplier applier(F().photo, Gamma());
    const QString memory = QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
    const QTemporaryDir shm(memory + QStringLiteral("/kavio-bench-XXXXXX"));
    const QString in = F().VipsFile(), out = QDir(shm.path()).filePath(QStringLiteral("out.v"));
    const QString exponent = QString::number(1.0 / double(kPower), 'g', 9);
    const QString vips = QStringLiteral("vips");
    const QStringList gamma{QStringLiteral("gamma"), in, out, QStringLiteral("--exponent"), exponent};
    const QStringList copy{QStringLiteral("copy"), in, out};
    const QStringList gammaJpeg{QStringLiteral("gamma"), jpeg,
                                QDir(shm.path()).filePath(QStringLiteral("vips.jpg[Q=90,subsample-mode=on]")),
                                QStringLiteral("--exponent"), exponent};
    const QStringList version{QStringLiteral("--version")};
    const QString oursJpeg = QDir(shm.path()).filePath(QStringLiteral("ours.jpg"));
    KavioGraphicsExporter writer("JPEG");
    writer.Quality = 90;

    const auto timed = [](const std::function<void()>& work) {
        const double cpu0 = bench::CpuMs(RUSAGE_SELF);
        QElapsedTimer timer;
        timer.start();
        work();
        return bench::CommandTimes{double(timer.nsecsElapsed()) * 1e-6, bench::CpuMs(RUSAGE_SELF) - cpu0};
    };
    const auto filterAlone = [&] {
        return timed([&] { benchmark::DoNotOptimize(applier.ExecuteFilter(Picture(), true)); });
    };
    bool saved = true;
    const auto wholeCommand = [&] {
        return timed([&] {
            const Picture read = OSLib::OpenAsPicture(FolderItem(jpeg), PictureFileReading::Upright);
            ZbCIFilterApplier once(read, Gamma());
            saved = read && writer.SavePicture(oursJpeg, once.ExecuteFilter(Picture(), true)) && saved;
        });
    };
    filterAlone(); // warm-up of both sides
    wholeCommand();
    bench::TimeMs(vips, gamma);
    bench::TimeMs(vips, gammaJpeg);

    // The fastest of each, wall and processor time apart.
    struct Fastest {
        double wall = 1e30, cpu = 1e30;
        void Add(const bench::CommandTimes& t) {
            wall = std::min(wall, t.wallMs);
            cpu = std::min(cpu, t.cpuMs);
        }
    };
    const auto difference = [](double a, double b) { return std::max(0.01, a - b); };
    constexpr int kTries = 3;
    std::vector<double> ours, theirs, oursWhole, theirsWhole, start;
    std::vector<double> ratios, wholeRatios, cpuRatios, wholeCpuRatios;
    for (auto _ : s) {
        Fastest o, c, g, ow, v, gw;
        for (int t = 0; t < kTries; ++t) {
            o.Add(filterAlone());
            c.Add(bench::TimeCommand(vips, copy));
            g.Add(bench::TimeCommand(vips, gamma));
        }
        for (int t = 0; t < kTries; ++t) {
            ow.Add(wholeCommand());
            v.Add(bench::TimeCommand(vips, version));
            gw.Add(bench::TimeCommand(vips, gammaJpeg));
        }
        const double peer = difference(g.wall, c.wall), peerWhole = difference(gw.wall, v.wall);
        s.SetIterationTime(o.wall * 1e-3);
        ours.push_back(o.wall);
        theirs.push_back(peer);
        oursWhole.push_back(ow.wall);
        theirsWhole.push_back(peerWhole);
        start.push_back(v.wall);
        ratios.push_back(o.wall / peer);
        wholeRatios.push_back(ow.wall / peerWhole);
        cpuRatios.push_back(o.cpu / difference(g.cpu, c.cpu));
        wholeCpuRatios.push_back(ow.cpu / difference(gw.cpu, v.cpu));
    }
    if (!saved) s.SkipWithError("our whole command failed to read or write its file");
    s.counters["ours_ms"] = bench::Median(ours);
    s.counters["vips_ms"] = bench::Median(theirs);
    s.counters["ours_whole_ms"] = bench::Median(oursWhole);
    s.counters["vips_whole_ms"] = bench::Median(theirsWhole);
    s.counters["vips_start_ms"] = bench::Median(start);
    bench::Figure alone{"x_vips", "gamma, filter alone, 6000 × 4000, wall time", "kavio (applied, in memory)",
                        "vips gamma (minus vips copy, .v files)", 1.1};
    bench::ReportFigure(s, alone, ratios);
    alone.counter = "x_vips_cpu";
    alone.what = "gamma, filter alone, 6000 × 4000, processor time";
    alone.goalAtMost = 0;
    bench::ReportFigure(s, alone, cpuRatios);
    bench::Figure whole{"x_vips_whole", "gamma, whole command (6000 × 4000 JPEG read, gamma, JPEG Q90 written), wall time",
                        "kavio (read, gamma, save)", "vips gamma in.jpg out.jpg (minus vips start-up)", 1.1};
    bench::ReportFigure(s, whole, wholeRatios);
    whole.counter = "x_vips_whole_cpu";
    whole.goalAtMost = 0;
    whole.what = "gamma, whole command (6000 × 4000 JPEG read, gamma, JPEG Q90 written), processor time";
    bench::ReportFigure(s, whole, wholeCpuRatios);
}
BENCHMARK(BM_GammaAgainstVips)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(9);

BENCHMARK(BM_VipsRecomb)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_VipsGamma)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_VipsAffineQuarter)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// ---- the blur family

ZbCIFilterRef Blur(float radius) {
    auto f = std::make_shared<ZbCIGaussianBlur>();
    f->inputRadius(radius);
    return f;
}

void BM_GaussianBlur10(benchmark::State& s) { Applied(s, Blur(10)); }
void BM_GaussianBlur10RenderOnly(benchmark::State& s) { Rendered(s, Blur(10)); }
void BM_GaussianBlur50(benchmark::State& s) { Applied(s, Blur(50)); }
void BM_GaussianBlur50RenderOnly(benchmark::State& s) { Rendered(s, Blur(50)); }
void BM_UnsharpMaskDefaults(benchmark::State& s) { Applied(s, std::make_shared<ZbCIUnsharpMask>()); }
void BM_EdgesDefaults(benchmark::State& s) { Applied(s, std::make_shared<ZbCIEdges>()); }
void BM_EdgesRenderOnly(benchmark::State& s) { Rendered(s, std::make_shared<ZbCIEdges>()); }

BENCHMARK(BM_GaussianBlur10)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GaussianBlur10RenderOnly)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GaussianBlur50)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GaussianBlur50RenderOnly)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_UnsharpMaskDefaults)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EdgesDefaults)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EdgesRenderOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_VipsGaussblur10(benchmark::State& s) { Vips(s, {QStringLiteral("gaussblur"), QStringLiteral("10")}); }
void BM_VipsGaussblur50(benchmark::State& s) { Vips(s, {QStringLiteral("gaussblur"), QStringLiteral("50")}); }
void BM_VipsSharpen(benchmark::State& s) {
    Vips(s, {QStringLiteral("sharpen"), QStringLiteral("--sigma"), QStringLiteral("2.5")});
}
void BM_VipsSobel(benchmark::State& s) { Vips(s, {QStringLiteral("sobel")}); }

BENCHMARK(BM_VipsGaussblur10)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_VipsGaussblur50)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_VipsSharpen)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_VipsSobel)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// ---- the streak blurs

ZbCIFilterRef Motion(float angle) {
    auto f = std::make_shared<ZbCIMotionBlur>();
    f->inputAngle(angle);
    return f;
}

ZbCIFilterRef Zoom() {
    auto f = std::make_shared<ZbCIZoomBlur>();
    f->inputCenter(0.5f, 0.5f, true);
    return f;
}

// Argument: the pixel pool's threads (0: one per usable core).
void OnThreads(benchmark::State& s, const ZbCIFilterRef& filter) {
    imaging::PixelPool::ScopedLimits limits(
        imaging::PixelPool::Limits{int(s.range(0)), imaging::PixelPool::Limits().parallelFrom, 0});
    Applied(s, filter);
}

void BM_MotionBlurDefaults(benchmark::State& s) { OnThreads(s, Motion(0)); }
void BM_MotionBlurAngled(benchmark::State& s) { OnThreads(s, Motion(0.5f)); }
void BM_MotionBlurRenderOnly(benchmark::State& s) { Rendered(s, Motion(0)); }
void BM_ZoomBlurDefaults(benchmark::State& s) { OnThreads(s, Zoom()); }
void BM_ZoomBlurRenderOnly(benchmark::State& s) { Rendered(s, Zoom()); }

BENCHMARK(BM_MotionBlurDefaults)->ArgName("threads")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MotionBlurAngled)->ArgName("threads")->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MotionBlurRenderOnly)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ZoomBlurDefaults)->ArgName("threads")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ZoomBlurRenderOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

// A horizontal line of `taps` ones as a vips matrix file, scaled by their sum.
QString LineMaskFile(int taps) {
    QString text = QStringLiteral("%1 1 %1 0\n").arg(taps);
    for (int i = 0; i < taps; ++i) text += QStringLiteral("1 ");
    const QString path = F().dir.filePath(QStringLiteral("line%1.mat").arg(taps));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) file.write((text + QLatin1Char('\n')).toUtf8());
    return path;
}

void BM_VipsConvLine41(benchmark::State& s) {
    Vips(s, {QStringLiteral("conv"), LineMaskFile(41), QStringLiteral("--precision"), QStringLiteral("integer")});
}
void BM_VipsConvLine64(benchmark::State& s) {
    Vips(s, {QStringLiteral("conv"), LineMaskFile(64), QStringLiteral("--precision"), QStringLiteral("integer")});
}

BENCHMARK(BM_VipsConvLine41)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_VipsConvLine64)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

} // namespace

int main(int argc, char** argv) { return kavio::bench::RunPhotoBenchmarks(argc, argv); }
