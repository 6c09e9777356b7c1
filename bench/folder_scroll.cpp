// deps: kavio_folderview_window kavio_platform
// A folder window's preview loader over a big folder of photos: 50
// photo-like 4000 x 3000 JPEGs hard-linked under 5,000 names (so every name
// has its own thumbnail), a temporary XDG cache, and a controller on a bench
// window showing 8 x 6 cells of 128 px whose visible range the bench moves.
//
//   BM_OpenCold:  open (the folder listed beforehand) until every visible
//                 cell has its preview, thumbnails not yet cached.
//   BM_Fling:     20 one-page jumps 50 ms apart over cold pages; the time
//                 from the last jump until that page is complete, and
//                 "passed_previews", the previews made for the pages jumped
//                 over (goal: at most workers x jumps).
//   BM_WarmPage:  one page whose thumbnails are cached, with new KavioFile
//                 objects (goal: under 100 ms).
//   BM_Baseline:  the thumbnail service alone making the same 48 cold
//                 thumbnails on as many threads as the loader has workers.
// Goals: BM_OpenCold and BM_Fling within 1.25 x BM_Baseline.
#include "BenchSupport.h"
#include "folderview/commands/ViewerInterface.h"
#include "folderview/window/ViewerBaseWindow.h"
#include "core/prefs/AppPref.h"
#include "model/KavioFolderMng.h"
#include "model/ModelClasses.h"
#include "model/previews/KavioGCDMng.h"
#include "platform/desktop/ThumbnailService.h"
#include "viewers/status/ViewerStatus.h"

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QRandomGenerator>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtGui/QImageWriter>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <benchmark/benchmark.h>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace {

using namespace kavio;

constexpr int kPhotos = 50, kNames = 5000, kCols = 8, kRows = 6, kPage = kCols * kRows, kEdge = 128;
constexpr int kJumps = 20, kJumpMs = 50;

class BenchWindow : public ViewerBaseWindow {
public:
    Coordinates::sRange range{1, kPage};

protected:
    Coordinates::sRange Event_RequestViewRange() override { return range; }
    Coordinates::sSize Event_RequestViewCount() override { return {kCols, kRows}; }
};

struct Scene {
    QString dir;
    ViewerInterfaceRef viewer;
    BenchWindow* window = nullptr;
    int nextPage = 0; // the next page whose thumbnails were never made

    Scene() {
        static QTemporaryDir photos;
        dir = photos.path();
        std::vector<std::thread> makers;
        std::atomic<int> next{0};
        for (unsigned t = 0; t < std::max(1u, std::thread::hardware_concurrency()); ++t)
            makers.emplace_back([&] {
                for (int i; (i = next++) < kPhotos;) {
                    QImageWriter writer(dir + QStringLiteral("/photo%1.jpeg").arg(i), "jpeg");
                    writer.setQuality(90);
                    writer.write(bench::PhotoLike(4000, 3000, i));
                }
            });
        for (std::thread& t : makers) t.join();
        for (int i = 0; i < kNames; ++i) {
            const QByteArray from = QFile::encodeName(dir + QStringLiteral("/photo%1.jpeg").arg(i % kPhotos));
            const QByteArray to = QFile::encodeName(dir + QStringLiteral("/img%1.jpg").arg(i, 4, 10, QLatin1Char('0')));
            if (::link(from.constData(), to.constData()) != 0) std::perror("link");
        }
        for (int i = 0; i < kPhotos; ++i) QFile::remove(dir + QStringLiteral("/photo%1.jpeg").arg(i));

        ModelClasses::RegisterArchiveClasses();
        ModelClasses::RegisterFolderObjectMaker();
        AppPref::InitAppPref();
        KavioGCDMng::InitKavioGCDMng(); // the thumbnail bridge, as start-up makes it
        ViewerStatus::SetDefaultIconSize(kEdge);
        ViewerWindowFactory::SetMaker([this]() -> ViewerBaseWindowIF* { return window = new BenchWindow; });
        viewer = ViewerInterface::New();
    }

    // A new folder object on the folder, listed.
    KavioFolderRef Listed() const {
        const KavioFolderRef folder = KavioFolderMng::NewKavioFolderForMainView(FolderItem(dir));
        folder->Count();
        return folder;
    }
    static Coordinates::sRange Page(int page) { return {int64_t(page) * kPage + 1, kPage}; }
    // Runs the event loop until every item of the page has its preview.
    void WaitForPage(const KavioFolderRef& folder, int page) const {
        QTimer wake;
        wake.start(2);
        const Coordinates::sRange r = Page(page);
        QElapsedTimer limit;
        limit.start();
        for (;;) {
            int missing = 0;
            for (int64_t i = r.start; i < r.start + r.count; ++i)
                missing += folder->GetContentsAtNum(int(i))->IsPreviewLoaded() ? 0 : 1;
            if (missing == 0) return;
            if (limit.elapsed() > 60000) {
                const ViewerContentsUpdater* u = window->Updater();
                std::fprintf(stderr, "page %d: %d previews missing after 60 s (loader %s, %zu tasks, range %s)\n", page,
                             missing, u->IsLoading() ? "busy" : "idle", u->LastTasks().size(),
                             qPrintable(u->LastRange().ToString()));
                std::abort();
            }
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
    }
    void ShowPage(int page) {
        window->range = Page(page);
        viewer->Redraw(false); // what a scroll of the grid does
    }
    int TakeColdPages(int n) {
        const int first = nextPage;
        nextPage += n;
        if (nextPage > kNames / kPage) std::fprintf(stderr, "out of cold pages\n");
        return first;
    }
};

Scene& TheScene() {
    static Scene* scene = new Scene; // widgets must not outlive the application
    return *scene;
}

double Since(const QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e9; }

void BM_OpenCold(benchmark::State& state) {
    Scene& scene = TheScene();
    for (auto _ : state) {
        const int page = scene.TakeColdPages(1);
        const KavioFolderRef folder = scene.Listed();
        scene.window->range = Scene::Page(page);
        QElapsedTimer t;
        t.start();
        scene.viewer->Open(folder);
        scene.WaitForPage(folder, page);
        state.SetIterationTime(Since(t));
    }
    state.counters["workers"] = KavioFolderMng::PreviewWorkerCount();
}
BENCHMARK(BM_OpenCold)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_Fling(benchmark::State& state) {
    Scene& scene = TheScene();
    int64_t passed = 0;
    for (auto _ : state) {
        const int first = scene.TakeColdPages(kJumps + 1);
        const KavioFolderRef folder = scene.Listed();
        scene.window->range = Scene::Page(first);
        scene.viewer->Open(folder);
        for (int k = 1; k <= kJumps; ++k) {
            QElapsedTimer jump;
            jump.start();
            scene.ShowPage(first + k);
            if (k == kJumps) break;
            while (jump.elapsed() < kJumpMs) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        QElapsedTimer t;
        t.start();
        scene.WaitForPage(folder, first + kJumps);
        state.SetIterationTime(Since(t));
        for (int page = first + 1; page < first + kJumps; ++page) {
            const Coordinates::sRange r = Scene::Page(page);
            for (int64_t i = r.start; i < r.start + r.count; ++i)
                passed += folder->GetContentsAtNum(int(i))->IsPreviewLoaded() ? 1 : 0;
        }
    }
    state.counters["passed_previews"] = double(passed) / double(state.iterations());
    state.counters["limit"] = KavioFolderMng::PreviewWorkerCount() * kJumps;
}
BENCHMARK(BM_Fling)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_WarmPage(benchmark::State& state) {
    Scene& scene = TheScene();
    // A page made by the first cold open: its thumbnails are in the cache.
    for (auto _ : state) {
        const KavioFolderRef folder = scene.Listed();
        scene.window->range = Scene::Page(0);
        QElapsedTimer t;
        t.start();
        scene.viewer->Open(folder);
        scene.WaitForPage(folder, 0);
        state.SetIterationTime(Since(t));
    }
}
BENCHMARK(BM_WarmPage)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_Baseline(benchmark::State& state) {
    Scene& scene = TheScene();
    ThumbnailService::Options options;
    options.threads = KavioFolderMng::PreviewWorkerCount();
    ThumbnailService service(options);
    for (auto _ : state) {
        const Coordinates::sRange r = Scene::Page(scene.TakeColdPages(1));
        std::mutex mutex;
        std::condition_variable cv;
        int left = kPage;
        QElapsedTimer t;
        t.start();
        for (int64_t i = r.start; i < r.start + r.count; ++i) {
            const QString name = QStringLiteral("/img%1.jpg").arg(i - 1, 4, 10, QLatin1Char('0'));
            service.Request(FolderItem(scene.dir + name), kEdge, [&](int64_t, const QImage&) {
                std::lock_guard lock(mutex);
                if (--left == 0) cv.notify_one();
            });
        }
        std::unique_lock lock(mutex);
        cv.wait(lock, [&] { return left == 0; });
        state.SetIterationTime(Since(t));
    }
}
BENCHMARK(BM_Baseline)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv) { return kavio::bench::RunInScratchHome(argc, argv); }
