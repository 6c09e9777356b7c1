// deps: kavio_platform kavio_core
// Thumbnails of 256 px for a folder of large photos: cold (made from the
// file), from the freedesktop cache, on one thread and on all cores, next to
// vipsthumbnail on the same files when it is installed.
#include "platform/desktop/ThumbnailCache.h"
#include "platform/desktop/ThumbnailService.h"

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QProcess>
#include <QtCore/QRandomGenerator>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>
#include <benchmark/benchmark.h>
#include <atomic>
#include <thread>

namespace {

constexpr int kPictures = 16;
constexpr int kEdge = 256;

struct Fixture {
    QTemporaryDir dir;
    QTemporaryDir cache;
    QStringList files;

    Fixture() {
        qputenv("XDG_CACHE_HOME", QFile::encodeName(cache.path()));
        QRandomGenerator rng(42);
        for (int i = 0; i < kPictures; ++i) {
            // Photo-like: smooth gradients, shapes and fine noise, so the
            // JPEG is as heavy to decode as a camera's.
            QImage image(5000, 3000, QImage::Format_RGB32);
            QPainter p(&image);
            QLinearGradient g(0, 0, 5000, 3000);
            g.setColorAt(0, QColor::fromHsv((i * 37) % 360, 120, 200));
            g.setColorAt(1, QColor::fromHsv((i * 37 + 180) % 360, 200, 90));
            p.fillRect(image.rect(), g);
            for (int s = 0; s < 60; ++s) {
                p.setBrush(QColor::fromRgb(rng.generate()));
                p.setPen(Qt::NoPen);
                p.drawEllipse(QPoint(rng.bounded(5000), rng.bounded(3000)), rng.bounded(50, 600), rng.bounded(50, 600));
            }
            p.end();
            for (int y = 0; y < image.height(); ++y) {
                auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
                for (int x = 0; x < image.width(); ++x) {
                    const int n = int(rng.bounded(24)) - 12;
                    const QRgb c = line[x];
                    line[x] = qRgb(std::clamp(qRed(c) + n, 0, 255), std::clamp(qGreen(c) + n, 0, 255),
                                   std::clamp(qBlue(c) + n, 0, 255));
                }
            }
            const QString path = dir.filePath(QStringLiteral("photo%1.jpg").arg(i, 3, 10, QLatin1Char('0')));
            image.save(path, "JPEG", 92);
            files << path;
        }
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

void ClearCache() { QDir(kavio::ThumbnailCache::CacheRoot()).removeRecursively(); }

void Report(benchmark::State& state, int pictures) {
    state.counters["ms_per_picture"] =
        benchmark::Counter(double(pictures) * 1e-3, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_ColdOneThread(benchmark::State& state) {
    Fixture& f = fixture();
    int n = 0;
    for (auto _ : state) {
        for (const QString& file : f.files) benchmark::DoNotOptimize(kavio::MakeThumbnailImage(file, kEdge));
        n += int(f.files.size());
    }
    Report(state, n);
}
BENCHMARK(BM_ColdOneThread)->Unit(benchmark::kMillisecond)->UseRealTime();

void RunService(const QStringList& files, int threads, bool useCache) {
    kavio::ThumbnailService service(kavio::ThumbnailService::Options{threads, useCache, 100000});
    std::atomic<int> done{0};
    for (const QString& file : files) service.Request(file, kEdge, [&](int64_t, const QImage&) { ++done; });
    while (done.load() < files.size()) std::this_thread::sleep_for(std::chrono::microseconds(200));
}

void BM_ColdAllCores(benchmark::State& state) {
    Fixture& f = fixture();
    int n = 0;
    const int threads = int(std::thread::hardware_concurrency());
    for (auto _ : state) {
        RunService(f.files, threads, false);
        n += int(f.files.size());
    }
    Report(state, n);
}
BENCHMARK(BM_ColdAllCores)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ColdWithCacheWrite(benchmark::State& state) {
    Fixture& f = fixture();
    int n = 0;
    kavio::ThumbnailService service(kavio::ThumbnailService::Options{1, true, 100000});
    for (auto _ : state) {
        state.PauseTiming();
        ClearCache();
        state.ResumeTiming();
        for (const QString& file : f.files) benchmark::DoNotOptimize(service.MakeNow(file, kEdge));
        n += int(f.files.size());
    }
    Report(state, n);
}
BENCHMARK(BM_ColdWithCacheWrite)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FromCacheOneThread(benchmark::State& state) {
    Fixture& f = fixture();
    kavio::ThumbnailService service(kavio::ThumbnailService::Options{1, true, 100000});
    for (const QString& file : f.files) service.MakeNow(file, kEdge); // fill
    int n = 0;
    for (auto _ : state) {
        for (const QString& file : f.files) benchmark::DoNotOptimize(service.MakeNow(file, kEdge));
        n += int(f.files.size());
    }
    Report(state, n);
}
BENCHMARK(BM_FromCacheOneThread)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FromCacheAllCores(benchmark::State& state) {
    Fixture& f = fixture();
    const int threads = int(std::thread::hardware_concurrency());
    RunService(f.files, 1, true); // fill
    int n = 0;
    for (auto _ : state) {
        RunService(f.files, threads, true);
        n += int(f.files.size());
    }
    Report(state, n);
}
BENCHMARK(BM_FromCacheAllCores)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same files through vipsthumbnail (one process, one thread), when installed.
void BM_VipsThumbnailOneProcess(benchmark::State& state) {
    const QString vips = QStandardPaths::findExecutable(QStringLiteral("vipsthumbnail"));
    if (vips.isEmpty()) {
        state.SkipWithError("vipsthumbnail not installed");
        return;
    }
    Fixture& f = fixture();
    QTemporaryDir out;
    int n = 0;
    for (auto _ : state) {
        QProcess p;
        QStringList args{QStringLiteral("--size"), QString::number(kEdge), QStringLiteral("-o"),
                         out.path() + QStringLiteral("/%s.jpg")};
        args += f.files;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VIPS_CONCURRENCY"), QStringLiteral("1"));
        p.setProcessEnvironment(env);
        p.start(vips, args);
        p.waitForFinished(-1);
        n += int(f.files.size());
    }
    Report(state, n);
}
BENCHMARK(BM_VipsThumbnailOneProcess)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
