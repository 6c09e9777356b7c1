// deps: kavio_model kavio_platform
// The thumbnails of a folder of 28 pictures (20 camera-sized JPEGs, 8 PNGs,
// real photos: RealPhotos.h) made through the preview service, as a folder
// window asks for them, from the files: the time until the last one is
// delivered, and the memory the program holds once the service has gone
// idle: resident (VmRSS), the heap in use and the heap kept free (glibc's
// mallinfo2). Every round is uncached: the pictures are fresh copies under
// new names (nothing of an earlier round's, kept by name or by file, can
// serve them), written out and dropped from the kernel's page cache before
// the clock starts, so they are read from the disk as a folder not opened
// for a while is. The counter "pictures" says how many came (all 28 unless
// something failed). Goal: the free heap given back once no preview waits,
// the time as before.
#include "BenchFigures.h"
#include "BenchSupport.h"
#include "model/KavioFile.h"
#include "model/previews/KavioGCDMng.h"
#include "model/previews/PreviewService.h"
#include "platform/desktop/ThumbnailCache.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <QtGui/QImageWriter>
#include <QtGui/QPainter>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <fstream>
#include <malloc.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace kavio;

constexpr int kEdge = 256;

struct Pictures {
    QTemporaryDir dir;
    std::vector<FolderItem> files;
    Pictures() {
        for (int i = 0; i < 28; ++i) {
            const bool png = i % 7 == 6;
            const QString path = dir.filePath(QStringLiteral("pic%1.%2").arg(i).arg(png ? "png" : "jpg"));
            QImageWriter writer(path, png ? "png" : "jpeg");
            if (!png) writer.setQuality(90);
            writer.write(png ? bench::PhotoOrLike(2560, 1440, i) : bench::PhotoOrLike(4000, 3000, i));
            files.emplace_back(path);
        }
    }
};

Pictures& Fixture() {
    static Pictures pictures;
    return pictures;
}

// Copies of the pictures under names of round `round` in `dir`, on the disk
// and out of the page cache.
std::vector<FolderItem> ColdCopies(const QTemporaryDir& dir, int round) {
    std::vector<FolderItem> copies;
    for (const FolderItem& f : Fixture().files) {
        const QString from = f.NativePath();
        const QString to = dir.filePath(QStringLiteral("r%1-").arg(round) + QFileInfo(from).fileName());
        if (!QFile::copy(from, to)) return {};
        const int fd = ::open(QFile::encodeName(to).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return {};
        ::fdatasync(fd); // only clean pages can be dropped
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        ::close(fd);
        copies.emplace_back(to);
    }
    return copies;
}

using kavio::bench::StatusMegabytes;

using kavio::bench::Median;

void BM_FolderThumbnailsThenMemory(benchmark::State& state) {
    // Written once the application exists (its image plugins read and
    // write the pictures), before anything is measured.
    Fixture();
    // As the program's start-up does: without it every preview made on a
    // worker fails at once, and the rounds timed nothing.
    KavioGCDMng::InitKavioGCDMng();
    PreviewService service(2);
    std::vector<double> ms, rss, used, kept, made;
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QDir(ThumbnailCache::CacheRoot()).removeRecursively(); // made from the files each round
        QTemporaryDir copies;
        const std::vector<FolderItem> files = ColdCopies(copies, ++round);
        if (files.size() != Fixture().files.size()) {
            state.SkipWithError("the pictures could not be copied");
            return;
        }
        state.ResumeTiming();
        std::vector<KavioFileRef> objects;
        for (const FolderItem& f : files) objects.push_back(KavioFile::New(f));
        int delivered = 0, pictures = 0;
        const auto client = service.NewClient([&](const PreviewDelivery& d) {
            ++delivered;
            if (d.picture) ++pictures;
        });
        const auto t0 = std::chrono::steady_clock::now();
        for (int key = 0; key < int(objects.size()); ++key) client->Request(key, objects[size_t(key)], kEdge);
        while (delivered < int(objects.size())) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
        const double took = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        state.SetIterationTime(took * 1e-3);
        // The thumbnails stay with their files, as in a folder window.
        while (!service.IsIdle()) QThread::msleep(1);
        QThread::msleep(20); // the last worker's closing steps
        const struct mallinfo2 heap = mallinfo2();
        ms.push_back(took);
        made.push_back(pictures);
        rss.push_back(StatusMegabytes("VmRSS"));
        used.push_back(double(heap.uordblks + heap.hblkhd) / 1048576.0);
        kept.push_back(double(heap.fordblks) / 1048576.0);
    }
    state.counters["ms"] = Median(ms);
    state.counters["pictures"] = Median(made); // of the 28: the others made none
    state.counters["rss_MB"] = Median(rss);
    state.counters["heap_used_MB"] = Median(used);
    state.counters["heap_free_kept_MB"] = Median(kept);
}
BENCHMARK(BM_FolderThumbnailsThenMemory)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

} // namespace

int main(int argc, char** argv) {
    return kavio::bench::RunInScratchHome(argc, argv);
}
