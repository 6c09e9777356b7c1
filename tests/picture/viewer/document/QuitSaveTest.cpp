// A picture's save never waits for the background work (a conversion of many
// pictures that holds the shared worker): it runs at once, on a worker at the
// main thread's level, quit or no quit, and the batch goes on untouched.
#include "core/threads/BackgroundThread.h"
#include "model/ModelBackground.h"
#include "picture/edit/TSavePicture.h"
#include "picture/viewer/document/ImgFileSaver.h"
#include "runtime/AppQuitting.h"
#include "support/Pixels.h"
#include "support/TestSupport.h"
#include "tasks/Task.h"
#include "tasks/TaskMng.h"

#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

namespace kavio {
namespace {

// A long batch: runs until it is cancelled or let go.
class Batch : public Task {
public:
    std::atomic<bool> started{false}, letGo{false};

protected:
    Variant RunTask(const Variant&) override {
        started = true;
        while (!IsCanceled() && !letGo) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return Variant();
    }
};

TEST(QuitSave, ASaveGoesPastTheBatchOnTheBackgroundWorkerAtTheMainThreadsLevel) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto batch = std::make_shared<Batch>();
    ModelBackground::BackGround()->AddTask(batch);
    ASSERT_TRUE(test::WaitUntil([&] { return batch->started.load(); }));

    for (const bool quitting : {false, true}) {
        SCOPED_TRACE(quitting ? "during a quit" : "at work");
        const QString path = dir.filePath(quitting ? QStringLiteral("quit.png") : QStringLiteral("edited.png"));
        ASSERT_TRUE(QImage(8, 6, QImage::Format_RGB32).save(path, "PNG"));
        AppQuitting::SetQuitting(quitting);
        ImgFileSaver saver;
        saver.DestF = FolderItem(path);
        FolderItem written;
        bool ended = false;
        ASSERT_TRUE(saver.Save(test::SolidPicture(8, 6, Qt::green), [&](const SaveEnd& end) {
            written = end.written;
            ended = true;
        }));
        const bool saved = test::WaitUntil([&] { return ended; });
        AppQuitting::SetQuitting(false);
        EXPECT_TRUE(saved);
        EXPECT_EQ(written.NativePath(), path);
        EXPECT_EQ(QImage(path).pixelColor(0, 0), QColor(Qt::green));
    }
    EXPECT_FALSE(batch->IsFinished()) << "the batch still runs";
    EXPECT_FALSE(batch->IsCanceled());

    // The savers' worker runs where the main thread does, not below it.
    std::atomic<int> below{-1};
    ModelBackground::Saves()->AddTask(std::make_shared<TCall>([&] { below = RunsBelowMainThread() ? 1 : 0; }, QString()));
    ASSERT_TRUE(test::WaitUntil([&] { return below.load() >= 0; }));
    EXPECT_EQ(below.load(), 0);

    batch->letGo = true;
    ASSERT_TRUE(test::WaitUntil([&] { return batch->IsFinished(); }));
}

} // namespace
} // namespace kavio
