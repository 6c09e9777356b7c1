// An open → turn → crop chain as the batch edit queues it: on a task
// manager's worker, its pixels on the pixel pool, finished or cancelled from
// the main thread; and an edit the user waits for, whose pixels the pool
// computes at the main thread's level. Runs under ThreadSanitizer (label
// "threads").
#include "picture/edit/TOpenImage.h"
#include "picture/edit/TPicEditClop.h"
#include "picture/edit/TPicEditTurn.h"

#include "core/threads/BackgroundThread.h"
#include "core/threads/UsableCores.h"
#include "platform/imaging/PixelPool.h"
#include "support/TestSupport.h"
#include "tasks/TaskGroup.h"
#include "tasks/TaskMng.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>
#include <chrono>
#include <map>
#include <thread>

namespace kavio {
namespace {

// Big enough that the turn is shared out over the pool's threads.
QString WritePhoto(const QTemporaryDir& dir) {
    QImage image(1200, 900, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, qRgb(x % 256, y % 256, (x + y) % 256));
    const QString path = dir.filePath(QStringLiteral("photo.png"));
    EXPECT_TRUE(image.save(path, "PNG"));
    return path;
}

// The manager closed and its last hand-offs to the main thread drained.
bool WaitIdle(const std::shared_ptr<TaskMng>& mng) {
    return test::WaitUntil([&] { return !mng->IsActive() && !mng->IsRunning(); }, 30000);
}

struct Chain {
    std::shared_ptr<TaskGroup> group = std::make_shared<TaskGroup>();
    std::shared_ptr<TPicEditTurn> turn = std::make_shared<TPicEditTurn>(nullptr, true);
    std::shared_ptr<TPicEditClop> crop = std::make_shared<TPicEditClop>(Coordinates::sRect{100, 50, 300, 200});

    explicit Chain(const QString& path) {
        group->AddTaskToGroup(std::make_shared<TOpenImage>(FolderItem(path)));
        group->AddTaskToGroup(turn);
        group->AddTaskToGroup(crop);
    }
};

TEST(EditChainThreadsTest, RunsOnAWorkerAndHandsThePictureAlong) {
    QTemporaryDir dir;
    Chain chain(WritePhoto(dir));
    auto mng = TaskMng::Create(2, 5);
    mng->AddTask(chain.group);
    ASSERT_TRUE(test::WaitUntil([&] { return chain.group->IsFinished(); }, 30000));
    EXPECT_EQ(chain.group->ErrorCode(), 0);
    const Picture out = chain.group->ResultOfTask().ObjectAs<PictureObject>();
    ASSERT_TRUE(out);
    EXPECT_EQ(out->Image().size(), QSize(300, 200));
    // Turned clockwise: result (x, y) is source (y, H − 1 − x); cropped at (100, 50).
    const int x = 7, y = 9;
    EXPECT_EQ(out->Image().pixel(x, y) & 0xffffff, qRgb((50 + y) % 256, (899 - (100 + x)) % 256,
                                                         (50 + y + 899 - (100 + x)) % 256) & 0xffffff);
    EXPECT_TRUE(WaitIdle(mng));
}

TEST(EditChainThreadsTest, CancelledFromTheMainThreadWhileTurning) {
    QTemporaryDir dir;
    Chain chain(WritePhoto(dir));
    std::atomic<bool> turning{false}, cancelled{false};
    chain.turn->SetProgressListener([&](int) {
        turning.store(true);
        // Hold the turn until the main thread has asked to cancel.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!cancelled.load() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    auto mng = TaskMng::Create(1, 5);
    mng->AddTask(chain.group);
    ASSERT_TRUE(test::WaitUntil([&] { return turning.load(); }, 30000));
    mng->CancelAllTask();
    cancelled.store(true);
    ASSERT_TRUE(test::WaitUntil([&] { return chain.group->IsFinished(); }, 30000));
    EXPECT_EQ(chain.group->ErrorCode(), Task::ErrorCanceled);
    EXPECT_TRUE(chain.group->ResultOfTask().IsNil());
    EXPECT_TRUE(chain.turn->IsCanceled());
    EXPECT_TRUE(chain.turn->ParamImg() != nullptr); // kept after the cancel
    EXPECT_FALSE(chain.crop->IsFinished());          // never ran
    EXPECT_TRUE(WaitIdle(mng));
}

// The processor time and the nice value of each of the process's threads
// now, by thread id, as /proc tells them.
struct ThreadTime {
    QString name;
    qint64 ranNs = 0;
    int nice = 0;
};
std::map<pid_t, ThreadTime> ThreadTimes() {
    std::map<pid_t, ThreadTime> out;
    for (const QString& tid : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString base = QStringLiteral("/proc/self/task/") + tid;
        QFile comm(base + QStringLiteral("/comm")), sched(base + QStringLiteral("/schedstat"));
        if (!comm.open(QIODevice::ReadOnly) || !sched.open(QIODevice::ReadOnly)) continue; // ended meanwhile
        ThreadTime t;
        t.name = QString::fromUtf8(comm.readAll()).trimmed();
        t.ranNs = QString::fromLatin1(sched.readAll()).section(QLatin1Char(' '), 0, 0).toLongLong();
        t.nice = NiceOfThread(pid_t(tid.toInt()));
        out[pid_t(tid.toInt())] = t;
    }
    return out;
}

// An edit the user waits for (the picture window's edits run on a worker of
// the main thread's level) has the pixel pool's threads compute its tiles
// at that level: below it, other programs on the cores took most of their
// time.
TEST(EditChainThreadsTest, AWaitedForEditsTilesRunAtTheMainThreadsLevel) {
    if (UsableCores() < 2) GTEST_SKIP() << "one core: every tile runs on the edit's own thread";
    if (!QFile::exists(QStringLiteral("/proc/self/schedstat"))) GTEST_SKIP() << "no processor times per thread here";
    const Picture photo = PictureObject::Create(4000, 3000);
    photo->Image().fill(QColor(40, 90, 200));
    auto mng = TaskMng::Create(1, TaskMng::kUserWaits);
    // The pool and its background threads made, and their start over, before
    // any round: a thread started in a round counts its start (slow under
    // ThreadSanitizer) as time run in it.
    imaging::PixelPool::Shared();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // The pool's threads that ran tiles (a millisecond or more of the edit).
    std::map<pid_t, ThreadTime> ran;
    for (int round = 0; round < 10 && ran.empty(); ++round) {
        const std::map<pid_t, ThreadTime> before = ThreadTimes();
        const auto turn = std::make_shared<TPicEditTurn>(photo, true);
        mng->AddTask(turn);
        ASSERT_TRUE(test::WaitUntil([&] { return turn->IsFinished(); }, 30000));
        ASSERT_EQ(turn->ErrorCode(), 0);
        for (const auto& [tid, now] : ThreadTimes()) {
            const auto was = before.find(tid);
            const qint64 ranNs = now.ranNs - (was == before.end() ? 0 : was->second.ranNs);
            if (now.name.startsWith(QStringLiteral("kavio-pixels")) && ranNs >= 1000000) ran[tid] = now;
        }
    }
    ASSERT_FALSE(ran.empty()) << "the pool's threads took no tile of the edit";
    for (const auto& [tid, t] : ran)
        EXPECT_EQ(t.nice, MainThreadNice()) << t.name.toStdString() << " (" << tid << ") ran the edit's tiles";
    EXPECT_TRUE(WaitIdle(mng));
}

} // namespace
} // namespace kavio
