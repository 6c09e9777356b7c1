// deps: kavio_fileinfo kavio_model kavio_platform kavio_core
// The file-information window showing a new 24-megapixel JPEG with EXIF
// (thumbnail, comment, metadata and image properties, read on the window's
// worker; a refresh ends when the window shows them), beside what the same
// needs from two command-line tools in one run: "vipsthumbnail -s 64" for
// the thumbnail plus "exiv2 -pa" for the properties (each a process of its
// own, start-up included).
//
// "ms" is milliseconds per refresh (manual time, the fastest repetitions
// count); the summary gives the ratio kavio / tools.
#include "BenchMain.h"
#include "BenchSupport.h"
#include "BenchWait.h"
#include "fileinfo/WinInfoViewer.h"
#include "model/KavioFile.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>
#include <algorithm>
#include <cstdio>
#include <limits>

namespace {

struct FileInfoBenchPhotos {
    QTemporaryDir dir;
    QString paths[2];
    bool exif = false;

    FileInfoBenchPhotos() {
        const QImage image = kavio::bench::PhotoLike(6000, 4000, 11);
        const QString exiv2 = QStandardPaths::findExecutable(QStringLiteral("exiv2"));
        for (int i = 0; i < 2; ++i) {
            paths[i] = dir.filePath(QStringLiteral("photo%1.jpg").arg(i));
            image.save(paths[i], "JPEG", 90);
            if (!exiv2.isEmpty()) {
                exif = QProcess::execute(exiv2, {QStringLiteral("-M"), QStringLiteral("set Exif.Image.Make Kavio"),
                                                 QStringLiteral("-M"), QStringLiteral("set Exif.Photo.ExposureTime 1/125"),
                                                 QStringLiteral("-M"), QStringLiteral("set Exif.Photo.FNumber 28/10"),
                                                 QStringLiteral("-M"), QStringLiteral("set Exif.GPSInfo.GPSLatitudeRef N"),
                                                 paths[i]}) == 0;
            }
        }
    }
};

FileInfoBenchPhotos& FileInfoBenchFixture() {
    static FileInfoBenchPhotos photos;
    return photos;
}

double gFileInfoBenchOurs = std::numeric_limits<double>::max();
double gFileInfoBenchTools = std::numeric_limits<double>::max();

// Each pass shows the other photo, so that every SetInfo is a new item.
void BM_SetInfo24MP(benchmark::State& state) {
    FileInfoBenchPhotos& photos = FileInfoBenchFixture();
    kavio::WinInfoViewer window;
    window.Init(QString());
    // SetInfo shows "Loading..." at once and a worker reads the item: the
    // refresh is done when the read's answer is shown.
    const auto show = [&window](const kavio::KavioFileRef& file) {
        window.SetInfo(file);
        return kavio::bench::ServeEventsUntil([&window] { return !window.IsReading(); });
    };
    int next = 0;
    show(kavio::KavioFile::New(kavio::FolderItem(photos.paths[next++ % 2]))); // warm-up
    for (auto _ : state) {
        const kavio::KavioFileRef file = kavio::KavioFile::New(kavio::FolderItem(photos.paths[next++ % 2]));
        QElapsedTimer timer;
        timer.start();
        const bool shown = show(file) && !window.IsLoading();
        const double ms = double(timer.nsecsElapsed()) * 1e-6;
        if (!shown) {
            state.SkipWithError("the window's read did not answer");
            break;
        }
        gFileInfoBenchOurs = std::min(gFileInfoBenchOurs, ms);
        state.SetIterationTime(ms * 1e-3);
    }
    if (!photos.exif) state.SetLabel("no EXIF: exiv2 not installed");
}
BENCHMARK(BM_SetInfo24MP)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(8);

void BM_VipsthumbnailPlusExiv2(benchmark::State& state) {
    const QString vips = QStandardPaths::findExecutable(QStringLiteral("vipsthumbnail"));
    const QString exiv2 = QStandardPaths::findExecutable(QStringLiteral("exiv2"));
    if (vips.isEmpty() || exiv2.isEmpty()) {
        state.SkipWithError("vipsthumbnail or exiv2 not installed");
        return;
    }
    FileInfoBenchPhotos& photos = FileInfoBenchFixture();
    const QString out = photos.dir.filePath(QStringLiteral("thumb.jpg"));
    int next = 0;
    for (auto _ : state) {
        const QString path = photos.paths[next++ % 2];
        QElapsedTimer timer;
        timer.start();
        QProcess thumb;
        thumb.start(vips, {QStringLiteral("-s"), QStringLiteral("64"), path, QStringLiteral("-o"), out});
        thumb.waitForFinished(-1);
        QProcess props;
        props.start(exiv2, {QStringLiteral("-pa"), path});
        props.waitForFinished(-1);
        const double ms = double(timer.nsecsElapsed()) * 1e-6;
        gFileInfoBenchTools = std::min(gFileInfoBenchTools, ms);
        state.SetIterationTime(ms * 1e-3);
    }
}
BENCHMARK(BM_VipsthumbnailPlusExiv2)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(8);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int result = kavio::bench::RunBenchmarks(argc, argv);
    if (gFileInfoBenchOurs < std::numeric_limits<double>::max() &&
        gFileInfoBenchTools < std::numeric_limits<double>::max()) {
        std::printf("\nfastest refresh: kavio %.1f ms, vipsthumbnail + exiv2 %.1f ms, ratio %.2f\n",
                    gFileInfoBenchOurs, gFileInfoBenchTools, gFileInfoBenchOurs / gFileInfoBenchTools);
    }
    return result;
}
