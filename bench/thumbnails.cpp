// deps: kavio_platform kavio_core
// Thumbnails of 256 px for folders of large pictures: baseline JPEG
// photos, progressive JPEG wallpapers (both real photos, RealPhotos.h) and
// PNG screenshots. Each set is made
// cold (from the file) on one thread, and by vipsthumbnail on the same files
// in one process on one thread (three repetitions), so the two can be
// compared within one run; the summary at the end gives kavio's time per
// picture against vipsthumbnail's. The whole folder also goes through the
// service on every usable core (UsableCores: those of taskset's mask), and
// from the freedesktop cache.
//
// Every figure "ms_per_picture" is milliseconds per picture, and
// "faults_per_picture" the page faults of this process per picture.
//
// Goals, each with its peer in the same run: a PNG thumbnail within 1.05 x
// a bare full decode of the PNG (BM_PngAgainstBareDecode), and the whole
// cold set on one thread within 0.5 x vipsthumbnail on one thread
// (BM_ColdSetAgainstVips).
#include "BenchFigures.h"
#include "BenchSupport.h"
#include "core/threads/UsableCores.h"
#include "platform/desktop/ThumbnailCache.h"
#include "platform/desktop/ThumbnailService.h"

#include <QtCore/QDir>
#include <QtCore/QProcess>
#include <QtCore/QRandomGenerator>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtGui/QGuiApplication>
#include <QtGui/QImageReader>
#include <QtGui/QImageWriter>
#include <QtGui/QPainter>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <thread>
#include <vector>
#include <sys/resource.h>

namespace {

constexpr int kEdge = 256;

enum Set { kBaseline, kProgressive, kPng, kSets };
const char* const kSetNames[kSets] = {"baseline JPEG", "progressive JPEG", "PNG"};

using kavio::bench::PhotoOrLike;

// A screenshot-like picture: flat areas and text, as PNGs usually hold.
QImage ScreenLike(int w, int h, int seed) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(QColor::fromHsv((seed * 53) % 360, 30, 240));
    QPainter p(&image);
    QRandomGenerator rng{quint32(seed)};
    for (int s = 0; s < 40; ++s) {
        p.fillRect(QRect(rng.bounded(w), rng.bounded(h), rng.bounded(50, w / 3), rng.bounded(20, h / 4)),
                   QColor::fromRgb(rng.generate()));
    }
    p.setPen(Qt::black);
    for (int y = 20; y < h; y += 18) p.drawText(10, y, QStringLiteral("kavio thumbnail benchmark line %1").arg(y));
    return image;
}

struct Fixture {
    QTemporaryDir dir;
    QTemporaryDir cache;
    QStringList files[kSets];
    QStringList all;

    Fixture() {
        qputenv("XDG_CACHE_HOME", QFile::encodeName(cache.path()));
        for (int i = 0; i < 8; ++i) {
            Save(kBaseline, PhotoOrLike(4000, 3000, i), QStringLiteral("photo%1.jpg").arg(i), "jpeg", false);
            Save(kProgressive, PhotoOrLike(3840, 2160, 100 + i), QStringLiteral("wallpaper%1.jpg").arg(i), "jpeg", true);
        }
        for (int i = 0; i < 4; ++i) {
            Save(kPng, ScreenLike(2560, 1440, i), QStringLiteral("screen%1.png").arg(i), "png", false);
        }
    }
    void Save(Set set, const QImage& image, const QString& name, const char* format, bool progressive) {
        const QString path = dir.filePath(name);
        QImageWriter writer(path, format);
        if (QByteArray(format) == "jpeg") writer.setQuality(92);
        writer.setProgressiveScanWrite(progressive);
        writer.write(image);
        files[set] << path;
        all << path;
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

void ClearCache() { QDir(kavio::ThumbnailCache::CacheRoot()).removeRecursively(); }

// Milliseconds per picture over every iteration of a benchmark.
class PerPicture {
public:
    explicit PerPicture(benchmark::State& state) : state_(state) {}
    ~PerPicture() {
        if (pictures_ <= 0) return;
        state_.counters["ms_per_picture"] = benchmark::Counter(ms_ / double(pictures_));
        state_.counters["faults_per_picture"] = benchmark::Counter(double(faults_) / double(pictures_));
    }
    template <class F>
    void Time(int pictures, F&& work) {
        const long faultsBefore = PageFaults();
        const auto start = std::chrono::steady_clock::now();
        work();
        ms_ += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        faults_ += PageFaults() - faultsBefore;
        pictures_ += pictures;
    }
    double Ms() const { return pictures_ ? ms_ / double(pictures_) : 0; }

private:
    benchmark::State& state_;
    // Page faults of this process (the work may run on other threads).
    static long PageFaults() {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        return usage.ru_minflt + usage.ru_majflt;
    }
    double ms_ = 0;
    long faults_ = 0;
    int64_t pictures_ = 0;
};

// The fastest repetition of each set, for the summary.
std::map<std::pair<int, bool>, double> g_best; // (set, vips) -> ms per picture

void Remember(int set, bool vips, double ms) {
    auto& best = g_best[{set, vips}];
    if (best == 0 || ms < best) best = ms;
}

void BM_ColdOneThread(benchmark::State& state) {
    const int set = int(state.range(0));
    const QStringList& files = fixture().files[set];
    state.SetLabel(kSetNames[set]);
    PerPicture per(state);
    for (auto _ : state) {
        per.Time(int(files.size()), [&] {
            for (const QString& file : files) benchmark::DoNotOptimize(kavio::MakeThumbnailImage(kavio::FolderItem(file), kEdge));
        });
    }
    Remember(set, false, per.Ms());
}
BENCHMARK(BM_ColdOneThread)->DenseRange(0, kSets - 1)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(3);

// The same files through vipsthumbnail (one process, one thread), when installed.
void BM_VipsThumbnailOneProcess(benchmark::State& state) {
    const int set = int(state.range(0));
    const QString vips = QStandardPaths::findExecutable(QStringLiteral("vipsthumbnail"));
    if (vips.isEmpty()) {
        state.SkipWithError("vipsthumbnail not installed");
        return;
    }
    const QStringList& files = fixture().files[set];
    state.SetLabel(kSetNames[set]);
    QTemporaryDir out;
    PerPicture per(state);
    for (auto _ : state) {
        QProcess p;
        QStringList args{QStringLiteral("--size"), QString::number(kEdge), QStringLiteral("-o"),
                         out.path() + QStringLiteral("/%s.jpg")};
        args += files;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VIPS_CONCURRENCY"), QStringLiteral("1"));
        p.setProcessEnvironment(env);
        per.Time(int(files.size()), [&] {
            p.start(vips, args);
            p.waitForFinished(-1);
        });
    }
    Remember(set, true, per.Ms());
}
BENCHMARK(BM_VipsThumbnailOneProcess)
    ->DenseRange(0, kSets - 1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(3);

using kavio::bench::Median;

double MsOf(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The files through vipsthumbnail in one process on one thread; 0 when it
// is not installed.
double VipsMs(const QStringList& files) {
    const QString vips = QStandardPaths::findExecutable(QStringLiteral("vipsthumbnail"));
    if (vips.isEmpty()) return 0;
    QTemporaryDir out;
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VIPS_CONCURRENCY"), QStringLiteral("1"));
    p.setProcessEnvironment(env);
    QStringList args{QStringLiteral("--size"), QString::number(kEdge), QStringLiteral("-o"),
                     out.path() + QStringLiteral("/%s.jpg")};
    args += files;
    return MsOf([&] {
        p.start(vips, args);
        p.waitForFinished(-1);
    });
}

double OursMs(const QStringList& files) {
    return MsOf([&] {
        for (const QString& file : files) benchmark::DoNotOptimize(kavio::MakeThumbnailImage(kavio::FolderItem(file), kEdge));
    });
}

// The PNG thumbnails against a bare full decode of the same files, timed
// just before them in every round: x_bare is the median of the rounds'
// ratios, with their spread (goal: 1.05 at the most).
void BM_PngAgainstBareDecode(benchmark::State& state) {
    const QStringList& files = fixture().files[kPng];
    std::vector<double> ratios, bare, ours;
    for (auto _ : state) {
        const double b = MsOf([&] {
            for (const QString& file : files) benchmark::DoNotOptimize(QImageReader(file).read());
        });
        const double o = OursMs(files);
        state.SetIterationTime(o * 1e-3);
        bare.push_back(b / double(files.size()));
        ours.push_back(o / double(files.size()));
        ratios.push_back(o / b);
    }
    state.counters["bare_ms_per_picture"] = Median(bare);
    state.counters["ms_per_picture"] = Median(ours);
    kavio::bench::ReportRatios(state, "x_bare", ratios);
}
BENCHMARK(BM_PngAgainstBareDecode)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(7);

// The whole cold set on one thread against vipsthumbnail on one thread, the
// two alternated round by round: x_vips is the median of the rounds'
// ratios, with their spread (goal: 0.5 at the most).
void BM_ColdSetAgainstVips(benchmark::State& state) {
    const QStringList& files = fixture().all;
    std::vector<double> ratios, vips, ours;
    for (auto _ : state) {
        const double o = OursMs(files);
        const double v = VipsMs(files);
        if (v <= 0) {
            state.SkipWithError("vipsthumbnail not installed");
            return;
        }
        state.SetIterationTime(o * 1e-3);
        ours.push_back(o / double(files.size()));
        vips.push_back(v / double(files.size()));
        ratios.push_back(o / v);
    }
    state.counters["ms_per_picture"] = Median(ours);
    state.counters["vips_ms_per_picture"] = Median(vips);
    kavio::bench::ReportRatios(state, "x_vips", ratios);
}
BENCHMARK(BM_ColdSetAgainstVips)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

void RunService(const QStringList& files, int threads, bool useCache) {
    kavio::ThumbnailService service(kavio::ThumbnailService::Options{threads, useCache, 100000});
    std::atomic<int> done{0};
    for (const QString& file : files) {
        service.Request(kavio::FolderItem(file), kEdge, [&](int64_t, const QImage&) { ++done; });
    }
    while (done.load() < files.size()) std::this_thread::sleep_for(std::chrono::microseconds(200));
}

void BM_ColdAllCores(benchmark::State& state) {
    const QStringList& files = fixture().all;
    PerPicture per(state);
    const int threads = kavio::UsableCores();
    for (auto _ : state) per.Time(int(files.size()), [&] { RunService(files, threads, false); });
}
BENCHMARK(BM_ColdAllCores)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ColdWithCacheWrite(benchmark::State& state) {
    const QStringList& files = fixture().all;
    PerPicture per(state);
    kavio::ThumbnailService service(kavio::ThumbnailService::Options{1, true, 100000});
    for (auto _ : state) {
        state.PauseTiming();
        ClearCache();
        state.ResumeTiming();
        per.Time(int(files.size()), [&] {
            for (const QString& file : files) benchmark::DoNotOptimize(service.MakeNow(kavio::FolderItem(file), kEdge));
        });
    }
}
BENCHMARK(BM_ColdWithCacheWrite)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FromCacheOneThread(benchmark::State& state) {
    const QStringList& files = fixture().all;
    kavio::ThumbnailService service(kavio::ThumbnailService::Options{1, true, 100000});
    for (const QString& file : files) service.MakeNow(kavio::FolderItem(file), kEdge); // fill
    PerPicture per(state);
    for (auto _ : state) {
        per.Time(int(files.size()), [&] {
            for (const QString& file : files) benchmark::DoNotOptimize(service.MakeNow(kavio::FolderItem(file), kEdge));
        });
    }
}
BENCHMARK(BM_FromCacheOneThread)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FromCacheAllCores(benchmark::State& state) {
    const QStringList& files = fixture().all;
    const int threads = kavio::UsableCores();
    RunService(files, 1, true); // fill
    PerPicture per(state);
    for (auto _ : state) per.Time(int(files.size()), [&] { RunService(files, threads, true); });
}
BENCHMARK(BM_FromCacheAllCores)->Unit(benchmark::kMillisecond)->UseRealTime();

void PrintSummary() {
    std::printf("\nms per picture, one thread, fastest repetition (kavio / vipsthumbnail):\n");
    double kavioJpeg = 0, vipsJpeg = 0, jpegs = 0;
    for (int set = 0; set < kSets; ++set) {
        const double k = g_best[{set, false}], v = g_best[{set, true}];
        if (k <= 0) continue;
        if (v > 0) {
            std::printf("  %-17s %8.2f / %8.2f = %.2fx\n", kSetNames[set], k, v, k / v);
        } else {
            std::printf("  %-17s %8.2f\n", kSetNames[set], k);
        }
        if (set == kBaseline || set == kProgressive) {
            const double n = double(fixture().files[set].size());
            kavioJpeg += k * n;
            vipsJpeg += v * n;
            jpegs += n;
        }
    }
    if (kavioJpeg > 0 && vipsJpeg > 0) {
        std::printf("  %-17s %8.2f / %8.2f = %.2fx\n", "all JPEG", kavioJpeg / jpegs, vipsJpeg / jpegs, kavioJpeg / vipsJpeg);
    }
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintSummary();
    return 0;
}
