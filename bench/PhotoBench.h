// Shared by the picture benchmarks: a real 6000 × 4000 photo (RealPhotos.h;
// where those are not installed a generated photo-like picture of gradient,
// discs and noise, and a line on stderr says so) with its PPM, vips and
// MIFF copies in a temporary folder, the passes of our own edits (after a
// warm-up; in-place edits on a fresh copy each pass), the timing of peer
// programs (a command's time minus the time of a plain copy by the same
// program, so start-up and file I/O cancel out), and the benchmarks' main.
// Main thread only.
#pragma once

#include "runtime/Picture.h"

#include "BenchFigures.h"
#include "RealPhotos.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QProcess>
#include <QtCore/QRandomGenerator>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/resource.h>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>

namespace kavio::bench {

constexpr int kW = 6000, kH = 4000;

struct PhotoFixture {
    QTemporaryDir dir;
    Picture photo;
    QString ppm, vFile, miff;

    PhotoFixture() {
        QImage image = QImage(RealPhotoPath(kW, kH, "jpeg")).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        if (image.isNull()) {
            std::fprintf(stderr, "%s: a generated picture in its place\n", qPrintable(RealPhotoMissing()));
            image = Generated();
        }
        photo = PictureObject::FromImage(image, 72, 72, 32, false);
        ppm = dir.filePath(QStringLiteral("photo.ppm"));
        image.convertToFormat(QImage::Format_RGB888).save(ppm, "PPM");
    }

    static QImage Generated() {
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
        return image;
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

inline PhotoFixture& Photo() {
    static PhotoFixture f;
    return f;
}

// One edit per pass, after a warm-up pass (the allocator has the result's
// pages from then on).
inline void Ours(benchmark::State& state, const std::function<void()>& edit) {
    Photo();
    edit();
    for (auto _ : state) edit();
}

// An edit that changes its picture: each pass gets a fresh copy, not timed.
inline void InPlace(benchmark::State& state, const std::function<void(const Picture&)>& change) {
    const auto fresh = [] { return PictureObject::FromImage(Photo().photo->Image().copy(), 72, 72, 32, false); };
    change(fresh()); // warm-up
    for (auto _ : state) {
        state.PauseTiming();
        Picture p = fresh();
        state.ResumeTiming();
        change(p);
    }
}

inline double TimeMs(const QString& program, const QStringList& args) {
    QElapsedTimer timer;
    timer.start();
    QProcess p;
    p.start(program, args);
    p.waitForFinished(-1);
    return double(timer.nsecsElapsed()) * 1e-6;
}

// Processor time (user and system, every thread) in milliseconds: of this
// process so far (RUSAGE_SELF), or of its children that have ended
// (RUSAGE_CHILDREN). Less moved by the load of a shared machine than wall
// time.
inline double CpuMs(int who) {
    struct rusage usage {};
    ::getrusage(who, &usage);
    const auto ms = [](const timeval& t) { return double(t.tv_sec) * 1000.0 + double(t.tv_usec) / 1000.0; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// A command's wall time and processor time, in milliseconds.
struct CommandTimes {
    double wallMs = 0, cpuMs = 0;
};
inline CommandTimes TimeCommand(const QString& program, const QStringList& args) {
    const double cpu0 = CpuMs(RUSAGE_CHILDREN);
    const double wall = TimeMs(program, args);
    return {wall, CpuMs(RUSAGE_CHILDREN) - cpu0};
}

// Times `program op[0] in out op[1...]` minus `program copyOp in out`.
inline void Peer(benchmark::State& state, const QString& program, const QString& in, const QStringList& op,
                 const QStringList& copyOp, const QString& ext) {
    const QString out = Photo().dir.filePath(QStringLiteral("out") + ext);
    for (auto _ : state) {
        const double base = TimeMs(program, QStringList(copyOp) << in << out);
        const double full = TimeMs(program, QStringList{op.first(), in, out} + op.mid(1));
        state.SetIterationTime(std::max(0.0, full - base) * 1e-3);
    }
}

// A vips operation on the photo's .v file, minus `vips copy`.
inline void Vips(benchmark::State& state, const QStringList& op) {
    if (QStandardPaths::findExecutable(QStringLiteral("vips")).isEmpty()) {
        state.SkipWithError("vips not installed");
        return;
    }
    Peer(state, QStringLiteral("vips"), Photo().VipsFile(), op, {QStringLiteral("copy")}, QStringLiteral(".v"));
}

// ImageMagick by its own program name: "convert" may be a stand-in on PATH.
inline QString Magick() {
    for (const char* name : {"magick", "convert-im6.q16", "convert-im7.q16"}) {
        const QString found = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!found.isEmpty()) return found;
    }
    return {};
}

// ImageMagick's operators (`ops`, between input and output) on the photo's
// MIFF file, minus a plain conversion.
inline void MagickOp(benchmark::State& state, const QStringList& ops) {
    const QString magick = Magick();
    if (magick.isEmpty()) {
        state.SkipWithError("ImageMagick not installed");
        return;
    }
    const QString in = Photo().MiffFile(magick), out = Photo().dir.filePath(QStringLiteral("out.miff"));
    for (auto _ : state) {
        const double base = TimeMs(magick, {in, out});
        const double full = TimeMs(magick, QStringList{in} + ops + QStringList{out});
        state.SetIterationTime(std::max(0.0, full - base) * 1e-3);
    }
}

// ImageMagick's -modulate brightness,saturation,hue (percent, HSB).
inline void MagickModulate(benchmark::State& state, const QString& modulate) {
    MagickOp(state, {QStringLiteral("-modulate"), modulate});
}

// The benchmarks' main. Freed pictures stay with the allocator for the next
// pass: the figures show the work, not the kernel's first touch of 100 MB of
// fresh pages, which costs every contender alike (on this machine about as
// much as a whole copy). --fresh_pages measures with it.
inline int RunPhotoBenchmarks(int argc, char** argv) {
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
    PrintFigures();
    benchmark::Shutdown();
    return 0;
}

} // namespace kavio::bench
