// A picture's save queued while the program quits (a picture window's close
// question answered Save) waits for the save alone: the background work
// ahead of it (a conversion of many pictures), which the quit ends anyway,
// is asked to stop, and the save goes before what is queued.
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

TEST(QuitSave, ASaveDuringAQuitStopsTheBatchAheadOfItAndGoesFirst) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("edited.png"));
    ASSERT_TRUE(QImage(8, 6, QImage::Format_RGB32).save(path, "PNG"));

    const std::shared_ptr<TaskMng> background = ModelBackground::BackGround();
    auto batch = std::make_shared<Batch>();
    background->AddTask(batch);
    ASSERT_TRUE(test::WaitUntil([&] { return batch->started.load(); }));
    // Queued work of the batch's kind, after it: it finds the file saved.
    std::atomic<bool> laterRan{false}, savedBeforeLater{false};
    background->AddTask(std::make_shared<TCall>([&] {
        savedBeforeLater = QImage(path).pixelColor(0, 0) == QColor(Qt::green);
        laterRan = true;
    }, QString()));

    AppQuitting::SetQuitting(true);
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
    // Whatever happened, the batch ends before the case does.
    batch->letGo = true;
    ASSERT_TRUE(test::WaitUntil([&] { return ended && batch->IsFinished() && laterRan; }));

    EXPECT_TRUE(saved);
    EXPECT_TRUE(batch->IsCanceled());
    EXPECT_TRUE(savedBeforeLater);
    EXPECT_EQ(written.NativePath(), path);
    EXPECT_EQ(QImage(path).pixelColor(0, 0), QColor(Qt::green));
}

} // namespace
} // namespace kavio
