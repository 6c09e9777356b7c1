// An edit ending on a worker while the window reads the picture, its size
// and its state on the main thread, as the picture viewer does.
#include "picture/viewer/document/EditablePicture.h"

#include "support/Pixels.h"
#include "support/TestSupport.h"

#include <QtGui/QColor>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace kavio {
namespace {

TEST(EditablePictureThreadsTest, EditsEndOnAWorkerWhileTheWindowReads) {
    test::ScopedXdgHome xdg;
    auto e = std::make_shared<EditablePicture>(3, test::SolidPicture(64, 48, Qt::red), FolderItem());
    constexpr int kEdits = 40;
    std::atomic<int> done{0};
    std::thread worker([&] {
        for (int i = 0; i < kEdits; ++i) {
            auto owner = std::make_shared<int>(i);
            while (!e->Lock(owner)) std::this_thread::yield();
            const Picture input = e->Picture(false);
            const Picture result = test::SolidPicture(64, 48, QColor::fromHsv(i * 9 % 360, 200, 200));
            e->Stack(owner);
            e->ChangePicture(result, owner);
            e->UnLock(owner);
            done.store(i + 1);
        }
    });
    int reads = 0;
    while (done.load() < kEdits) {
        const Picture shown = e->Picture(false);
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->Width(), 64);
        EXPECT_EQ(e->Width(), 64);
        (void)e->IsEditted();
        (void)e->EnableUndo();
        (void)e->EnableRedo();
        // Undo works between the edits (and is refused while one holds the lock).
        if (!e->IsLocked()) {
            e->Undo();
            e->Redo();
        }
        if (++reads % 8 == 0) e->Release();
    }
    worker.join();
    EXPECT_TRUE(e->IsEditted());
    EXPECT_EQ(e->StepCount(), 4);
    EXPECT_EQ(e->Picture(false)->Image().pixel(0, 0), QColor::fromHsv((kEdits - 1) * 9 % 360, 200, 200).rgb());
}

} // namespace
} // namespace kavio
