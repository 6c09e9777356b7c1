// A TLoadPreview on a worker while the main thread replaces and re-sorts the
// folder's contents, as a folder window does: the task works through the
// snapshot it took.
#include "folderview/panels/LoadPreviewFixture.h"

#include <QtCore/QCoreApplication>

namespace kavio {
namespace {

using test::LoadPreviewFixture;

class LoadPreviewThreadsTest : public LoadPreviewFixture {};

TEST_F(LoadPreviewThreadsTest, TheWorkerReadsItsSnapshotWhileTheMainThreadReplacesTheContents) {
    constexpr int kFiles = 40;
    NumberedPictures(kFiles);
    const KavioFolderRef folder = Folder();
    ASSERT_EQ(folder->Count(), kFiles);
    auto manager = TaskMng::Create(1, 1);
    auto task = std::make_shared<TLoadPreview>(folder, MivoRange(1, kFiles));
    manager->AddTask(task);

    using Key = KavioFolderMng::KavioFolderSortKey;
    using Order = KavioFolderMng::KavioFolderSortOrder;
    int rounds = 0;
    // The cap on rounds turns a task that never finishes into a failed assertion below instead of
    // a hanging test.
    while (!task->IsFinished() && rounds < 100000) {
        KavioFolder::Contents all = folder->GetContentsCopy();
        // The list is reversed but holds the same file objects, so the marks the worker sets can
        // still be found through the folder at the end.
        std::reverse(all.begin(), all.end());
        folder->SetContents(all, false);
        // The pair of key and order repeats every six rounds: round 0 sorts by Rnd descending,
        // round 1 by Name ascending, round 3 by Name descending.
        folder->Sort(rounds % 2 ? Key::Name : Key::Rnd, rounds % 3 ? Order::Asc : Order::Desc);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        ++rounds;
    }
    ASSERT_TRUE(task->IsFinished());
    // More than one round means the contents were replaced at least once while the task was still
    // unfinished.
    EXPECT_GT(rounds, 1);
    EXPECT_EQ(task->Param_Folder(), nullptr);
    int marked = 0;
    for (const KavioFileRef& item : *folder->Snapshot()) {
        EXPECT_TRUE(item->IsPreviewLoaded()) << item->DisplayName().toStdString();
        if (item->FileView()->TakeChanged()) ++marked;
    }
    EXPECT_EQ(marked, kFiles);
    // A finished task does not mean an idle manager, so its winding down is awaited before the
    // test's objects go.
    test::WaitUntil([&] { return !manager->IsRunning() && !manager->IsActive(); }, 10000);
}

} // namespace
} // namespace kavio
