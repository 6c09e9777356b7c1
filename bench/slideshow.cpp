// deps: kavio_slideshow kavio_devtools
// One 1920 × 1080 frame of each slideshow transition, drawn as the slide view
// draws it (the transition applier's ExecuteFilter into a painter on a picture
// of the view's size): the nine listed transitions and the page curl, each on
// one pixel-pool thread and on the default threads (one per usable core),
// with the machine idle and busy (a second process spinning on the last core
// this one may use), beside a bare QPainter opacity blend of the two pictures
// (one thread: Qt's raster engine draws on the calling thread). The frames
// are drawn on a background thread, below the main thread's priority, as
// the slide view's frame worker draws them. The frame at
// t = 0.5 (the sub-filters' peak) is timed; the counter worst_ms is the
// slowest of the frames at t = 0.01, 0.03, 0.1, 0.2, .., 0.9, 0.97 and 0.99
// (the sub-filters' small values come first and last), each the fastest of
// three draws. Goal: every frame of every transition within the view's 25 ms tick on
// the default threads, also with the machine busy; a dissolve under 8 ms on
// one thread. Measure pinned to two cores: taskset -c 0,1.
//
// A change of slide for a 24-megapixel JPEG (6000 × 4000), from ChangeImage
// to its first frame drawn, on a 1920 × 1080 slide view: with the slide
// decoded at the time of the change (on the preview service's workers, the
// event loop turning until it has come), and with the slide made beforehand (as
// the slideshow window prefetches it on the preview service while the
// previous slide rests); beside vipsthumbnail making a 1920 × 1080 thumbnail
// of the same file (one process per iteration, one thread).
//
// The main thread while a transition plays on a shown 1920 × 1080 slide view:
// UIBlockingRecorder ticks every 5 ms while the view changes to the 24 MP
// JPEG and plays a one-second transition to its end (ImageChanged), with the
// slide made beforehand (as the slideshow window prefetches it) and, for the
// dissolve, decoded at the change; the dissolve also with the user stepping
// on to another undecoded 24 MP picture 100 ms after the change (the first
// decode is dropped). Each with the machine idle and busy (a second process
// spinning on a core). The counter longest_gap_ms is the longest interval
// between two ticks over the iterations: the main thread's longest block plus
// at most one period; slowest_paint_ms is the view's slowest paint and
// slowest_paint_at its time in the transition (0..1). The pictures decoded
// at the change are copies under new names each iteration: nothing comes
// from the thumbnail cache. Goal: no block over 100 ms. A report, not a
// timing of its own (the transition's length is fixed).
#include "BenchSupport.h"
#include "core/threads/BackgroundThread.h"
#include "devtools/UIBlockingRecorder.h"
#include "slideshow/SlideViewSettle.h"
#include "coreimage/filters/ZbCITransitionApplier.h"
#include "model/KavioFile.h"
#include "slideshow/MivoSlideView.h"
#include "platform/imaging/PixelPool.h"
#include "slideshow/MivoSlideshowMng.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QEventLoop>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtGui/QPainter>
#include <benchmark/benchmark.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <optional>

namespace {

using namespace kavio;
using imaging::PixelPool;

constexpr int kW = 1920, kH = 1080;

struct Slides {
    Picture a = PictureObject::FromImage(bench::PhotoOrLike(kW, kH, 3).convertToFormat(QImage::Format_ARGB32_Premultiplied));
    Picture b = PictureObject::FromImage(bench::PhotoOrLike(kW, kH, 9).convertToFormat(QImage::Format_ARGB32_Premultiplied));
};

const Slides& S() {
    static const Slides s;
    return s;
}

const QStringList& Names() {
    static const QStringList names = MivoSlideshowMng::TransitionNames() << QStringLiteral("CIPageCurlTransition");
    return names;
}

// One turn of the spinning process's loop, which the compiler may not remove.
void SpinOnce() {
    static volatile unsigned turns = 0;
    turns = turns + 1;
}

// A second process spinning on the last core this one may use, while it lives.
class BusyCore {
public:
    BusyCore() {
        cpu_set_t mine;
        CPU_ZERO(&mine);
        int last = -1;
        if (sched_getaffinity(0, sizeof mine, &mine) == 0)
            for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
                if (CPU_ISSET(cpu, &mine)) last = cpu;
        child_ = fork();
        if (child_ == 0) {
            if (last >= 0) {
                cpu_set_t one;
                CPU_ZERO(&one);
                CPU_SET(last, &one);
                sched_setaffinity(0, sizeof one, &one);
            }
            for (;;) SpinOnce();
        }
    }
    ~BusyCore() {
        if (child_ <= 0) return;
        kill(child_, SIGKILL);
        waitpid(child_, nullptr, 0);
    }
    BusyCore(const BusyCore&) = delete;
    BusyCore& operator=(const BusyCore&) = delete;

private:
    pid_t child_ = -1;
};

// Arguments: the transition's index in Names(); threads (0: the default, one
// per usable core); busy (1: a second process spins on a core meanwhile).
void BM_TransitionFrame(benchmark::State& state) {
    const QString name = Names().at(int(state.range(0)));
    state.SetLabel(name.toStdString());
    std::optional<BusyCore> busy;
    if (state.range(2) != 0) busy.emplace();
    ZbCoreImage::ZbCITransitionApplier applier(S().a, S().b, MivoSlideshowMng::TransitionForName(name), false);
    QImage surface(kW, kH, QImage::Format_ARGB32_Premultiplied);
    // Drawn where the slide view's frame worker draws: on a background thread.
    StartBackgroundThread("bench-frames", [&] {
        PixelPool::ScopedLimits limits(PixelPool::Limits{int(state.range(1)), PixelPool::Limits().parallelFrom, 0});
        QPainter g(&surface);
        applier.ExecuteFilter(&g, 0.5); // warm-up
        // The slowest frame of the transition, each frame the fastest of three.
        double worst = 0;
        for (const double t : {0.01, 0.03, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 0.97, 0.99}) {
            double best = 1e9;
            for (int round = 0; round < 3; ++round) {
                QElapsedTimer timer;
                timer.start();
                applier.ExecuteFilter(&g, t);
                best = std::min(best, double(timer.nsecsElapsed()) * 1e-6);
            }
            worst = std::max(worst, best);
        }
        for (auto _ : state) {
            applier.ExecuteFilter(&g, 0.5);
            benchmark::ClobberMemory();
        }
        state.counters["worst_ms"] = worst;
    }).join();
}
BENCHMARK(BM_TransitionFrame)
    ->ArgsProduct({benchmark::CreateDenseRange(0, 9, 1), {1, 0}, {0, 1}})
    ->ArgNames({"transition", "threads", "busy"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_BareOpacityBlend(benchmark::State& state) {
    QImage surface(kW, kH, QImage::Format_ARGB32_Premultiplied);
    QPainter g(&surface);
    for (auto _ : state) {
        g.setOpacity(1);
        g.drawImage(0, 0, S().a->Image());
        g.setOpacity(0.5);
        g.drawImage(0, 0, S().b->Image());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_BareOpacityBlend)->Unit(benchmark::kMillisecond)->UseRealTime();

// The 24-megapixel JPEG, written once.
const QString& BigJpeg() {
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString p = dir.path() + QStringLiteral("/big.jpg");
        bench::PhotoOrLike(6000, 4000, 5).save(p, "JPEG", 90);
        return p;
    }();
    return path;
}

// The slide of a file as the window's prefetch makes it: the view's size,
// its background, the preview fitted in the middle.
Picture PrefetchedSlide(const KavioFileRef& file, QSize size, QColor colour) {
    Picture slide = PictureObject::Create(size.width(), size.height());
    slide->Image().fill(colour);
    QPainter g(&slide->Image());
    file->PlotPreview(g, size.width(), size.height());
    return slide;
}

// Argument: 1 when the slide was made beforehand.
void BM_ChangeToFirstFrame(benchmark::State& state) {
    const bool prefetched = state.range(0) != 0;
    state.SetLabel(prefetched ? "prefetched" : "decoded at the change");
    MivoSlideView view;
    view.resize(kW, kH);
    view.TransitionLength = 2;
    view.Transition = MivoSlideshowMng::TransitionForName(QStringLiteral("CIDissolveTransition"));
    QImage surface(kW, kH, QImage::Format_ARGB32_Premultiplied);
    const FolderItem item(BigJpeg());
    for (auto _ : state) {
        state.PauseTiming();
        // A new file object each time: nothing cached from the last change.
        const KavioFileRef file = KavioFile::New(item);
        if (prefetched) view.OfferSlide(file, PrefetchedSlide(file, view.size(), view.BackgroundColor));
        state.ResumeTiming();
        view.ChangeImage(file);
        test::SettleSlideView(view);
        view.render(&surface);
        benchmark::ClobberMemory();
    }
}
// A fixed count: the untimed decode of each iteration takes a second, and a
// fast timed part would otherwise ask for hundreds of them.
BENCHMARK(BM_ChangeToFirstFrame)->Arg(0)->Arg(1)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_VipsThumbnailOfTheSlide(benchmark::State& state) {
    const QString vips = QStandardPaths::findExecutable(QStringLiteral("vipsthumbnail"));
    if (vips.isEmpty()) {
        state.SkipWithError("vipsthumbnail not installed");
        return;
    }
    QTemporaryDir out;
    const QStringList args{QStringLiteral("--size"), QStringLiteral("%1x%2").arg(kW).arg(kH), QStringLiteral("-o"),
                           out.path() + QStringLiteral("/%s.jpg"), BigJpeg()};
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VIPS_CONCURRENCY"), QStringLiteral("1"));
    for (auto _ : state) {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(vips, args);
        p.waitForFinished(-1);
    }
}
// The longest interval between two of the recorder's ticks in its ring: a
// run of k values −1 followed by v stands for k periods and v.
double LongestGap(const UIBlockingRecorder& recorder) {
    const std::vector<double>& ring = recorder.Rec();
    const int64_t count = std::min<int64_t>(recorder.RecIndex(), int64_t(ring.size()));
    double longest = 0, pending = 0;
    for (int64_t i = 0; i < count; ++i) {
        const double v = ring[size_t(i)];
        if (v < 0) {
            pending += recorder.Interval();
            continue;
        }
        longest = std::max(longest, pending + v);
        pending = 0;
    }
    return longest;
}

// The slide view, noting its slowest paint and the time of the frame it drew.
class TimedSlideView : public MivoSlideView {
public:
    double slowestMs = 0, slowestAt = 0;

protected:
    void Event_Paint(QPainter& g) override {
        QElapsedTimer timer;
        timer.start();
        MivoSlideView::Event_Paint(g);
        const double ms = double(timer.nsecsElapsed()) * 1e-6;
        if (ms > slowestMs) {
            slowestMs = ms;
            slowestAt = GetTime();
        }
    }
};

// The other 24-megapixel JPEG, written once.
const QString& OtherBigJpeg() {
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString p = dir.path() + QStringLiteral("/other.jpg");
        bench::PhotoOrLike(6000, 4000, 6).save(p, "JPEG", 90);
        return p;
    }();
    return path;
}

// Arguments: the transition's index in Names(); prefetched (1: the slide
// offered before the change; 0: decoded at the change; 2: decoded at the
// change, and 100 ms later a step on to another undecoded picture); busy (1:
// a second process spins on a core meanwhile).
void BM_TransitionMainThreadBlock(benchmark::State& state) {
    const QString name = Names().at(int(state.range(0)));
    const int64_t how = state.range(1);
    const bool prefetched = how == 1;
    const char* kHow[] = {", decoded at the change", ", prefetched", ", stepped on while decoding"};
    state.SetLabel((name + QString::fromLatin1(kHow[how]) + (state.range(2) ? QStringLiteral(", busy") : QString()))
                       .toStdString());
    std::optional<BusyCore> busy;
    if (state.range(2) != 0) busy.emplace();
    TimedSlideView view;
    view.resize(kW, kH);
    view.TransitionLength = 1;
    view.Transition = MivoSlideshowMng::TransitionForName(name);
    view.show();
    QTemporaryDir copies;
    int copied = 0;
    // The picture under a name of its own: its slide is decoded, not read
    // from the thumbnail cache.
    auto fresh = [&](const QString& path) {
        const QString copy = copies.filePath(QStringLiteral("%1.jpg").arg(++copied));
        QFile::copy(path, copy);
        return KavioFile::New(FolderItem(copy));
    };
    UIBlockingRecorder recorder;
    double longest = 0;
    for (auto _ : state) {
        const KavioFileRef file = prefetched ? KavioFile::New(FolderItem(BigJpeg())) : fresh(BigJpeg());
        const KavioFileRef other = how == 2 ? fresh(OtherBigJpeg()) : nullptr;
        if (prefetched) view.OfferSlide(file, PrefetchedSlide(file, view.size(), view.BackgroundColor));
        QEventLoop loop;
        // Stepped on: the transition to the other picture ends the iteration.
        bool stepped = how != 2;
        const QMetaObject::Connection ended = QObject::connect(&view, &MivoSlideView::ImageChanged, &loop, [&] {
            if (stepped) loop.quit();
        });
        // 4000 ticks of 5 ms (20 s): the ring outlasts the change and its transition.
        recorder.Start(5, 4000);
        view.ChangeImage(file);
        if (how == 2) {
            QTimer::singleShot(100, &view, [&] {
                view.ChangeImage(other);
                stepped = true;
            });
        }
        loop.exec();
        recorder.Stop();
        QObject::disconnect(ended);
        longest = std::max(longest, LongestGap(recorder));
    }
    state.counters["longest_gap_ms"] = longest;
    state.counters["slowest_paint_ms"] = view.slowestMs;
    state.counters["slowest_paint_at"] = view.slowestAt;
}
BENCHMARK(BM_TransitionMainThreadBlock)
    ->ArgsProduct({benchmark::CreateDenseRange(0, 9, 1), {1}, {0, 1}})
    ->Args({0, 0, 0})
    ->Args({0, 0, 1})
    ->Args({0, 2, 0})
    ->Args({0, 2, 1})
    ->ArgNames({"transition", "prefetched", "busy"})
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK(BM_VipsThumbnailOfTheSlide)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) { return kavio::bench::RunInScratchHome(argc, argv); }
