// Shared by the benchmarks that need pictures on disk or a user's folders:
// a real photo or a photo-like picture (heavy to decode, as a camera's),
// and a main that runs the benchmarks in a scratch home (settings, user
// folders and the thumbnail cache in a temporary folder, never the real
// ones). Main thread only.
#pragma once

#include "BenchMain.h"
#include "RealPhotos.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QRandomGenerator>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <algorithm>
#include <cstdlib>

namespace kavio::bench {

// Smooth gradients, shapes and fine noise.
inline QImage PhotoLike(int w, int h, int seed) {
    QRandomGenerator rng{quint32(seed)};
    QImage image(w, h, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient g(0, 0, w, h);
    g.setColorAt(0, QColor::fromHsv((seed * 37) % 360, 120, 200));
    g.setColorAt(1, QColor::fromHsv((seed * 37 + 180) % 360, 200, 90));
    p.fillRect(image.rect(), g);
    for (int s = 0; s < 60; ++s) {
        p.setBrush(QColor::fromRgb(rng.generate()));
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPoint(rng.bounded(w), rng.bounded(h)), rng.bounded(w / 100, w / 8), rng.bounded(h / 60, h / 5));
    }
    p.end();
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const int n = int(rng.bounded(24)) - 12;
            const QRgb c = line[x];
            line[x] = qRgb(std::clamp(qRed(c) + n, 0, 255), std::clamp(qGreen(c) + n, 0, 255),
                           std::clamp(qBlue(c) + n, 0, 255));
        }
    }
    return image;
}

// A real photo (RealPhotos.h; `seed` picks which) at w × h, or where those
// are not installed the photo-like picture of that seed.
inline QImage PhotoOrLike(int w, int h, int seed) {
    const QImage real = RealPhoto(w, h, seed);
    return real.isNull() ? PhotoLike(w, h, seed) : real.convertToFormat(QImage::Format_RGB32);
}

// Whether a drawn screen shows that colour in some pixel: a benchmark that
// draws pictures of one colour checks so that they were drawn (a cell that
// drew its placeholder instead timed another, lighter paint).
inline bool ShowsColour(const QImage& screen, const QColor& colour) {
    const QRgb wanted = colour.rgb();
    for (int y = 0; y < screen.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(screen.constScanLine(y));
        for (int x = 0; x < screen.width(); ++x)
            if (line[x] == wanted) return true;
    }
    return false;
}

// The benchmarks' main, with HOME and the XDG folders in a scratch home and
// the offscreen platform unless another is asked for.
inline int RunInScratchHome(int argc, char** argv) {
    static QTemporaryDir home;
    for (const char* var : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"}) {
        const QString path = home.path() + QLatin1Char('/') + QLatin1String(var);
        QDir().mkpath(path);
        setenv(var, QFile::encodeName(path).constData(), 1);
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    return RunBenchmarks(argc, argv);
}

} // namespace kavio::bench
