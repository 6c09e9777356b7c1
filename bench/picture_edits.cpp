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

#include <QtCore/QElapsedTimer>
#include <QtCore/QProcess>
#include <QtCore/QRandomGenerator>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <cstring>

namespace {

using namespace kavio;

constexpr int kW = 6000, kH = 4000;
const Coordinates::sRect kCrop{1000, 500, 4000, 3000};

struct Fixture {
    QTemporaryDir dir;
    Picture photo;
    QString ppm, vFile, miff;

    Fixture() {
        QImage image(kW, kH, QImage::Format_ARGB32_Premultiplied);
        QRandomGenerator rng(7);
        {
            QPainter p(&image);
            QLinearGradient g(0, 0, kW, kH);
            g.setColorAt(0, QColor::fromHsv(20, 120, 210));
            g.setColorAt(1, QColor::fromHsv(200, 200, 90));
            p.fillRect(image.rect(), g);
            p.setPen(Qt::NoPen);
            for (int s = 0; s < 80; ++s) {
                p.setBrush(QColor::fromRgb(rng.generate() | 0xff000000u));
                p.drawEllipse(QPoint(rng.bounded(kW), rng.bounded(kH)), rng.bounded(50, 700), rng.bounded(50, 700));
            }
        }
        for (int y = 0; y < kH; ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < kW; ++x) {
                const int n = int(rng.bounded(24)) - 12;
                const QRgb c = line[x];
                line[x] = qRgb(std::clamp(qRed(c) + n, 0, 255), std::clamp(qGreen(c) + n, 0, 255),
                               std::clamp(qBlue(c) + n, 0, 255));
            }
        }
        photo = PictureObject::FromImage(image, 72, 72, 32, false);
        ppm = dir.filePath(QStringLiteral("photo.ppm"));
        image.convertToFormat(QImage::Format_RGB888).save(ppm, "PPM");
    }

    // The photo as a vips file, made on first use.
    QString VipsFile() {
        if (vFile.isEmpty()) {
            vFile = dir.filePath(QStringLiteral("photo.v"));
            QProcess::execute(QStringLiteral("vips"), {QStringLiteral("copy"), ppm, vFile});
        }
        return vFile;
    }
    QString MiffFile(const QString& magick) {
        if (miff.isEmpty()) {
            miff = dir.filePath(QStringLiteral("photo.miff"));
            QProcess::execute(magick, {ppm, miff});
        }
        return miff;
    }
};

Fixture& F() {
    static Fixture f;
    return f;
}

void Ours(benchmark::State& state, const std::function<void()>& edit) {
    F();
    edit(); // warm-up: the allocator has the result's pages from then on
    for (auto _ : state) edit();
}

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
// The colour changes work in place: each pass gets a fresh copy, not timed.
void InPlace(benchmark::State& state, const std::function<void(const Picture&)>& change) {
    F();
    change(PictureObject::FromImage(F().photo->Image().copy(), 72, 72, 32, false)); // warm-up
    for (auto _ : state) {
        state.PauseTiming();
        Picture p = PictureObject::FromImage(F().photo->Image().copy(), 72, 72, 32, false);
        state.ResumeTiming();
        change(p);
    }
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

double TimeMs(const QString& program, const QStringList& args) {
    QElapsedTimer timer;
    timer.start();
    QProcess p;
    p.start(program, args);
    p.waitForFinished(-1);
    return double(timer.nsecsElapsed()) * 1e-6;
}

void Peer(benchmark::State& state, const QString& program, const QString& in, const QStringList& op,
          const QStringList& copyOp, const QString& ext) {
    const QString out = F().dir.filePath(QStringLiteral("out") + ext);
    for (auto _ : state) {
        const double base = TimeMs(program, QStringList(copyOp) << in << out);
        const double full = TimeMs(program, QStringList{op.first(), in, out} + op.mid(1));
        state.SetIterationTime(std::max(0.0, full - base) * 1e-3);
    }
}

void Vips(benchmark::State& state, const QStringList& op) {
    if (QStandardPaths::findExecutable(QStringLiteral("vips")).isEmpty()) {
        state.SkipWithError("vips not installed");
        return;
    }
    Peer(state, QStringLiteral("vips"), F().VipsFile(), op, {QStringLiteral("copy")}, QStringLiteral(".v"));
}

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

// ImageMagick by its own program name: "convert" may be a stand-in on PATH.
QString Magick() {
    for (const char* name : {"magick", "convert-im6.q16", "convert-im7.q16"}) {
        const QString found = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!found.isEmpty()) return found;
    }
    return {};
}

void BM_MagickModulate(benchmark::State& state) {
    const QString magick = Magick();
    if (magick.isEmpty()) {
        state.SkipWithError("ImageMagick not installed");
        return;
    }
    // -modulate brightness,saturation,hue in percent (HSB): value × 0.9,
    // saturation × 1.2, hue + 0.1 of the circle (100 + 200 × 0.1 = 120).
    const QString in = F().MiffFile(magick), out = F().dir.filePath(QStringLiteral("out.miff"));
    for (auto _ : state) {
        const double base = TimeMs(magick, {in, out});
        const double full = TimeMs(magick, {in, QStringLiteral("-modulate"), QStringLiteral("90,120,120"), out});
        state.SetIterationTime(std::max(0.0, full - base) * 1e-3);
    }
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

int main(int argc, char** argv) {
    // Freed pictures stay with the allocator for the next pass: the figures
    // show the work, not the kernel's first touch of 100 MB of fresh pages,
    // which costs every contender alike (on this machine about as much as a
    // whole copy). --fresh_pages measures with it.
    bool fresh = false;
    for (int i = 1; i < argc; ++i) fresh |= std::strcmp(argv[i], "--fresh_pages") == 0;
    if (!fresh) {
        mallopt(M_MMAP_THRESHOLD, 1 << 30);
        mallopt(M_TRIM_THRESHOLD, 1 << 30);
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
