// deps: kavio_export_convert kavio_export kavio_picture_edit kavio_platform kavio_core
// Batch format conversion of 200 photo-like JPEG pictures of 2560 × 1440
// (made when the benchmark starts, in a folder of the working folder) to
// PNG and to JPEG (quality 90):
//  - ours: the conversion task, which decodes and encodes one file per core;
//  - `vips copy in.jpg out.png` (or out.jpg[Q=90]) and ImageMagick's
//    `convert in.jpg out.png` (or -quality 90 out.jpg), one process per
//    file, as many at once as there are cores.
// Each pass writes into a fresh empty folder. Real time, all cores.
#include "core/lists/FList.h"
#include "export/convert/TExchangeImgFormat.h"
#include "export/writer/KavioGraphicsExporter.h"

#include "BenchMain.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QRandomGenerator>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <algorithm>
#include <deque>
#include <memory>

namespace {

using namespace kavio;

// Times whole passes over one shared set of source pictures, once through our conversion task and
// once through outside programs, so that the figures can be compared. S() makes the pictures a
// single time. Ours and Peer hold the two timed loops, and the small BM_ functions only choose the
// format, the quality and the command line. Each pass takes its output folder from FreshFolder and
// removes it with the clock stopped, so folder upkeep stays out of the figures.
constexpr int kFiles = 200;
constexpr int kW = 2560, kH = 1440;

struct Sources {
    // The folder lies under the working folder, so the working folder's disk is the one measured.
    // Outputs go into subfolders of it, and it is deleted with its contents when the static
    // Sources is destroyed at exit.
    QTemporaryDir dir{QDir::current().filePath(QStringLiteral("batch-convert-XXXXXX"))};
    QStringList files;

    Sources() {
        QImage image(kW, kH, QImage::Format_RGB32);
        QRandomGenerator rng(11);
        // One image is painted over for each file: the gradient fills all of it, so nothing of the
        // previous picture remains. The generator has a fixed seed and runs on from file to file,
        // so the discs differ between files.
        for (int i = 0; i < kFiles; ++i) {
            QPainter p(&image);
            QLinearGradient g(0, 0, kW, kH);
            // The two hues step by different amounts and wrap at 360: picture 10 gets 370 % 360 =
            // 10 and 710 % 360 = 350.
            g.setColorAt(0, QColor::fromHsv((i * 37) % 360, 120, 210));
            g.setColorAt(1, QColor::fromHsv((i * 71) % 360, 200, 90));
            p.fillRect(image.rect(), g);
            p.setPen(Qt::NoPen);
            for (int s = 0; s < 30; ++s) {
                p.setBrush(QColor::fromRgb(rng.generate() | 0xff000000u));
                p.drawEllipse(QPoint(rng.bounded(kW), rng.bounded(kH)), rng.bounded(20, 400), rng.bounded(20, 400));
            }
            p.end();
            // Padded to three digits: picture 7 is photo007.jpg. The distinct base names keep the
            // outputs of one pass from overwriting each other.
            const QString path = dir.filePath(QStringLiteral("photo%1.jpg").arg(i, 3, 10, QLatin1Char('0')));
            image.save(path, "JPEG", 90);
            files << path;
        }
    }
};

Sources& S() {
    static Sources s;
    return s;
}

// A fresh empty output folder for one pass.
QString FreshFolder(const char* tag) {
    // Counts across both tags and all benchmarks, so a folder name never comes back within a run,
    // even if removing an earlier folder failed.
    static int serial = 0;
    const QString path = S().dir.filePath(QStringLiteral("out-%1-%2").arg(QLatin1String(tag)).arg(++serial));
    QDir().mkpath(path);
    return path;
}

void Ours(benchmark::State& state, const char* format, int quality) {
    FList list;
    for (const QString& f : S().files) list.AddFile(FolderItem(f));
    auto writer = std::make_shared<KavioGraphicsExporter>(format);
    writer->Quality = quality;
    const QString extension = writer->DefaultExtension();
    for (auto _ : state) {
        state.PauseTiming();
        const QString out = FreshFolder("ours");
        // Built while the clock is stopped: only Run() is timed. The list and the writer are
        // shared by the passes, while the task is new each time.
        TExchangeImgFormat task(&list, writer, FolderItem(out), extension);
        state.ResumeTiming();
        task.Run();
        if (task.HasError()) state.SkipWithError("the conversion failed");
        state.PauseTiming();
        QDir(out).removeRecursively();
        state.ResumeTiming();
    }
    state.counters["files"] = kFiles;
}

// The command for each file, as many at once as there are cores.
void Peer(benchmark::State& state, const QString& program,
          const std::function<QStringList(const QString& in, const QString& outFolder)>& args) {
    // An absolute path, as Magick() may give, is tested directly; a bare name such as "vips" is
    // looked up on PATH.
    if (QFileInfo(program).isAbsolute() ? !QFileInfo(program).isExecutable()
                                        : QStandardPaths::findExecutable(program).isEmpty()) {
        state.SkipWithError("program not installed");
        return;
    }
    // At least 1, or the loop below would start nothing and then wait on an empty list.
    const int cores = std::max(1, QThread::idealThreadCount());
    for (auto _ : state) {
        state.PauseTiming();
        const QString out = FreshFolder("peer");
        state.ResumeTiming();
        std::deque<QString> queue(S().files.begin(), S().files.end());
        std::vector<std::unique_ptr<QProcess>> running;
        while (!queue.empty() || !running.empty()) {
            while (!queue.empty() && int(running.size()) < cores) {
                auto p = std::make_unique<QProcess>();
                p->start(program, args(queue.front(), out));
                queue.pop_front();
                running.push_back(std::move(p));
            }
            // Waits for the oldest process, without a time limit; one that ends earlier keeps its
            // slot until it reaches the front.
            running.front()->waitForFinished(-1);
            running.erase(running.begin());
        }
        state.PauseTiming();
        // Exit codes are not read: a process that failed to start or wrote nothing shows up here
        // as a missing file.
        if (QDir(out).entryList(QDir::Files).size() != kFiles) state.SkipWithError("the peer wrote too few files");
        QDir(out).removeRecursively();
        state.ResumeTiming();
    }
    state.counters["files"] = kFiles;
}

QString Base(const QString& in) { return QFileInfo(in).completeBaseName(); }

QString Magick() {
    // The distribution's ImageMagick (a stand-in elsewhere on PATH may only convert for viewing).
    return QFileInfo::exists(QStringLiteral("/usr/bin/convert")) ? QStringLiteral("/usr/bin/convert")
                                                                 : QStringLiteral("convert");
}

void BM_OursToPng(benchmark::State& s) { Ours(s, "PNG", -1); }
void BM_OursToJpeg90(benchmark::State& s) { Ours(s, "JPEG", 90); }
void BM_VipsToPng(benchmark::State& s) {
    Peer(s, QStringLiteral("vips"), [](const QString& in, const QString& out) {
        return QStringList{QStringLiteral("copy"), in, out + QLatin1Char('/') + Base(in) + QStringLiteral(".png")};
    });
}
void BM_VipsToJpeg90(benchmark::State& s) {
    Peer(s, QStringLiteral("vips"), [](const QString& in, const QString& out) {
        // vips reads the bracketed part as save options, so the file on disk is named
        // photo007.jpg.
        return QStringList{QStringLiteral("copy"), in,
                           out + QLatin1Char('/') + Base(in) + QStringLiteral(".jpg[Q=90]")};
    });
}
void BM_ConvertToPng(benchmark::State& s) {
    Peer(s, Magick(), [](const QString& in, const QString& out) {
        return QStringList{in, out + QLatin1Char('/') + Base(in) + QStringLiteral(".png")};
    });
}
void BM_ConvertToJpeg90(benchmark::State& s) {
    Peer(s, Magick(), [](const QString& in, const QString& out) {
        return QStringList{in, QStringLiteral("-quality"), QStringLiteral("90"),
                           out + QLatin1Char('/') + Base(in) + QStringLiteral(".jpg")};
    });
}

// Real time, because the work runs in other threads or processes that the main thread's processor
// time leaves out. The time shown is for one pass of 200 files: 4000 ms would mean 20 ms a file.
#define KAVIO_BATCH(name) BENCHMARK(name)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2)
KAVIO_BATCH(BM_OursToPng);
KAVIO_BATCH(BM_VipsToPng);
KAVIO_BATCH(BM_ConvertToPng);
KAVIO_BATCH(BM_OursToJpeg90);
KAVIO_BATCH(BM_VipsToJpeg90);
KAVIO_BATCH(BM_ConvertToJpeg90);

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    // Makes the pictures before any benchmark starts.
    S();
    return kavio::bench::RunBenchmarks(argc, argv);
}
