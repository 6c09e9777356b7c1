// The Core Image edit task run on a worker while the main thread runs its
// event loop: the view's picture and selection are read on the main thread,
// a view closed before a replayed copy runs fails the run, and a cancel from
// the main thread stops the render between tiles.
#include "../FilterFixtures.h"

#include "coreimage/filters/ColorFilters.h"
#include "coreimage/filters/TPicEditCoreImageFilter.h"
#include "folderview/panels/single/MivoImgViewEdit.h"
#include "platform/imaging/PixelPool.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace kavio {
namespace {

const QColor kCoreImageEditThreadTestFlat(100, 50, 20);

// Runs the task on a thread of its own and answers its result, the main
// thread's event loop turning meanwhile.
Picture RunOnWorker(const TaskRef& task) {
    std::atomic<bool> done{false};
    Picture result;
    std::thread worker([&] {
        result = task->Run(Variant()).ObjectAs<PictureObject>();
        done.store(true);
    });
    EXPECT_TRUE(test::WaitUntil([&] { return done.load(); }));
    worker.join();
    return result;
}

std::shared_ptr<ZbCIExposureAdjust> CoreImageEditThreadTestBrighter() {
    auto f = std::make_shared<ZbCIExposureAdjust>();
    f->inputEV(1.0f);
    return f;
}

TEST(CoreImageEditWorker, RunReadsTheViewOnTheMainThread) {
    MivoImgViewEdit view;
    view.resize(200, 200);
    view.SetImage(test::SolidPicture(80, 60, kCoreImageEditThreadTestFlat));
    view.SelectRect({10, 10, 20, 20});
    auto task = std::make_shared<TPicEditCoreImageFilter>(&view, CoreImageEditThreadTestBrighter());
    const Picture result = RunOnWorker(task);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->Image().size(), QSize(80, 60));
    EXPECT_NE(result->Image().pixel(15, 15), kCoreImageEditThreadTestFlat.rgb());
    EXPECT_EQ(result->Image().pixel(5, 5), kCoreImageEditThreadTestFlat.rgb());
}

TEST(CoreImageEditWorker, ViewClosedBeforeAReplayedCopyRunsFailsTheRun) {
    auto view = std::make_unique<MivoImgViewEdit>();
    view->SetImage(test::SolidPicture(20, 20, kCoreImageEditThreadTestFlat));
    auto task = std::make_shared<TPicEditCoreImageFilter>(view.get(), CoreImageEditThreadTestBrighter());
    const TaskRef replay = task->Copy();
    view.reset();
    EXPECT_EQ(RunOnWorker(replay), nullptr);
    EXPECT_EQ(replay->ErrorCode(), PicEditTask::ErrorEditRaised);
}

TEST(CoreImageEditWorker, CancelFromTheMainThreadStopsTheRenderBetweenTiles) {
    // Each tile waits until the task is cancelled (20 seconds at the most).
    auto filter = std::make_shared<test::TaskTileFilter>([](int, const std::weak_ptr<Task>& owner) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < until) {
            auto t = owner.lock();
            if (!t || t->IsCanceled()) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    const Picture source = test::SolidPicture(64, 400, kCoreImageEditThreadTestFlat);
    auto task = std::make_shared<TPicEditCoreImageFilter>(source, filter);
    filter->task = task;
    std::atomic<bool> done{false};
    Picture result;
    std::thread worker([&] {
        // Two threads, one row per tile: a tile of each begins and waits.
        imaging::PixelPool::ScopedLimits oneRowTiles({2, 0, 1});
        result = task->Run(Variant()).ObjectAs<PictureObject>();
        done.store(true);
    });
    ASSERT_TRUE(test::WaitUntil([&] { return filter->tiles->load() > 0; }));
    task->ReqCancel();
    EXPECT_TRUE(test::WaitUntil([&] { return done.load(); }));
    worker.join();
    EXPECT_EQ(result, nullptr);
    EXPECT_LE(filter->tiles->load(), 2);
    EXPECT_EQ(task->ErrorCode(), Task::ErrorCanceled);
    EXPECT_EQ(source->Image().pixel(0, 0), kCoreImageEditThreadTestFlat.rgb());
}

} // namespace
} // namespace kavio
