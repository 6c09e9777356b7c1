/*
 * Checks how a loaded folder catches up when its directory changes on disk. Update() looks for a
 * change and normally leaves a task in Updater(), which reads the directory in the background and
 * hands the new list back, raising kContentsChanged. So most tests load first, change the disk,
 * call Update() and then look at the result. Two tests block the shared reload worker to study
 * queued tasks, and the last calls the loader directly.
 */
#include "FolderFixture.h"
#include "messages/MC.h"
#include "model/TReloadKavioFolder.h"
#include "model/ThreadOperationUnsupportedException.h"

#include <thread>

namespace kavio {
namespace {

using test::FolderFixture;

class FolderReloadTest : public FolderFixture {
protected:
    // A loaded folder whose item is dated in the past, so that any change of
    // its entries shows as a new modification time.
    std::shared_ptr<test::CountingFolder> LoadedFolder(const QStringList& names) {
        Files(names);
        // Set after the files are made, which dates the directory now, and before the folder is
        // loaded, so that it starts from the old time. EXPECT is used because ASSERT returns
        // without a value, which a function returning the folder does not allow.
        EXPECT_TRUE(test::SetModified(Root(), 1000000));
        auto folder = Folder(Root());
        EXPECT_EQ(folder->Count(), names.size());
        return folder;
    }
    // Keeps the reload manager's one worker busy until `release` is set, so
    // that reloads added meanwhile stay queued.
    static void HoldTheWorker(const std::atomic<bool>& release) {
        ModelBackground::BackGround()->AddTask(std::make_shared<TCall>([&release] {
            while (!release.load()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }, QStringLiteral("blocker")));
    }
};

TEST_F(FolderReloadTest, AFileAddedOnDiskArrivesInTheBackgroundReusingTheOthers) {
    auto folder = LoadedFolder({"b.jpg", "d.jpg"});
    const KavioFileRef b = folder->GetContentsAtNum(1);
    const KavioFileRef d = folder->GetContentsAtNum(2);
    b->SetSelect(true);
    // Item numbers start at 1, so this focuses d, which moves from 2 to 3 once c.jpg sorts in
    // before it.
    folder->SetSelect(2, true);

    Files({"c.jpg"});
    test::EventCounter changed(*folder, KavioFolder::kContentsChanged);
    EXPECT_TRUE(folder->Update());
    ASSERT_TRUE(folder->Updater());
    ASSERT_TRUE(test::WaitUntil([&] { return changed.Count() > 0; }, 10000));

    EXPECT_EQ(ItemNames(*folder), (QStringList{"b.jpg", "c.jpg", "d.jpg"}));
    EXPECT_EQ(folder->GetContentsAtNum(1), b); // the same objects, selection and all
    EXPECT_EQ(folder->GetContentsAtNum(3), d);
    EXPECT_TRUE(b->IsSelected());
    EXPECT_EQ(folder->GetFocusedNum(), 3); // the focus followed d
    EXPECT_EQ(changed.Count(), 1);
    EXPECT_EQ(folder->changed.load(), 2); // the re-sort and the hand-over
    EXPECT_EQ(folder->Updater()->TaskName(), MC::FillMsg(MC::Task_Update(), MC::Folder()));
}

TEST_F(FolderReloadTest, TheReloadComesBackInTheFoldersOwnOrder) {
    auto folder = LoadedFolder({"a.jpg", "b.jpg"});
    folder->Sort(KavioFolderMng::KavioFolderSortKey::Name, KavioFolderMng::KavioFolderSortOrder::Desc);
    Files({"c.jpg"});
    // Attached after Sort, which raises the same event: an earlier counter would already be above
    // 0 and end the wait before the reload came back.
    test::EventCounter changed(*folder, KavioFolder::kContentsChanged);
    folder->Update();
    ASSERT_TRUE(test::WaitUntil([&] { return changed.Count() > 0; }, 10000));
    EXPECT_EQ(ItemNames(*folder), (QStringList{"c.jpg", "b.jpg", "a.jpg"}));
}

TEST_F(FolderReloadTest, NoChangeNoReload) {
    auto folder = LoadedFolder({"a.jpg"});
    EXPECT_FALSE(folder->Update());
    EXPECT_FALSE(folder->Updater());
}

TEST_F(FolderReloadTest, FoldersThatDoNotReloadOnChangeDoNothing) {
    Files({"a.jpg"});
    ASSERT_TRUE(test::SetModified(Root(), 1000000));
    auto folder = Folder(Root(), nullptr, true);
    ASSERT_EQ(folder->Count(), 1);
    Files({"b.jpg"});
    test::EventCounter changed(*folder, KavioFolder::kContentsChanged);
    // True means only that a change was found: no task is made here, and the list keeps its one
    // item though the disk has two.
    EXPECT_TRUE(folder->Update());
    EXPECT_FALSE(folder->Updater());
    EXPECT_EQ(folder->Count(), 1);
    EXPECT_EQ(folder->changed.load(), 0);
}

TEST_F(FolderReloadTest, AVanishedFolderEmptiesAndTellsItsListeners) {
    ASSERT_TRUE(test::MakeFolder(At("sub")));
    Files({"sub/a.jpg", "sub/b.jpg"});
    auto folder = Folder(At("sub"));
    ASSERT_EQ(folder->Count(), 2);
    test::EventCounter changed(*folder, KavioFolder::kContentsChanged);
    ASSERT_EQ(At("sub").DeleteTree(), 0);
    // The emptying happens inside Update() itself, so the results are checked at once, without a
    // wait.
    EXPECT_TRUE(folder->Update());
    EXPECT_EQ(folder->Count(), 0);
    EXPECT_EQ(folder->changed.load(), 1);
    EXPECT_EQ(changed.Count(), 1);
    EXPECT_FALSE(folder->Updater());
}

TEST_F(FolderReloadTest, ANewerChangeCancelsTheQueuedReload) {
    // A busy worker keeps both reloads queued.
    std::atomic<bool> release{false};
    HoldTheWorker(release);

    auto folder = LoadedFolder({"a.jpg"});
    Files({"b.jpg"});
    ASSERT_TRUE(folder->Update());
    const TaskRef first = folder->Updater();
    Files({"c.jpg"});
    // Two files made within one tick of the file system's clock can leave the directory with equal
    // times; this makes the second change differ from the first.
    ASSERT_TRUE(test::SetModified(Root(), 2000000));
    ASSERT_TRUE(folder->Update());
    const TaskRef second = folder->Updater();
    ASSERT_NE(first, second);
    EXPECT_TRUE(first->IsCanceled());
    EXPECT_FALSE(second->IsCanceled());

    // Both tasks are still held back here, so no hand-over can pass before the counter listens.
    test::EventCounter changed(*folder, KavioFolder::kContentsChanged);
    release.store(true);
    ASSERT_TRUE(test::WaitUntil([&] { return second->IsFinished() && changed.Count() > 0; }, 10000));
    // The condition never holds, so this waits out the 100 ms; a hand-over by the first reload too
    // would bring Changed to 4.
    test::WaitUntil([] { return false; }, 100); // any late hand-over would arrive now
    // One hand-over raises the folder's Changed twice (the re-sort and the
    // hand-over itself): only the second reload handed its list over.
    EXPECT_EQ(folder->changed.load(), 2);
    // One reload brings both new files, because it lists the directory when it runs.
    EXPECT_EQ(ItemNames(*folder), (QStringList{"a.jpg", "b.jpg", "c.jpg"}));
}

TEST_F(FolderReloadTest, AReloadOfAClosedFolderDoesNothing) {
    std::atomic<bool> release{false};
    HoldTheWorker(release);

    auto folder = LoadedFolder({"a.jpg"});
    Files({"b.jpg"});
    ASSERT_TRUE(folder->Update());
    const TaskRef task = folder->Updater();
    std::weak_ptr<KavioFolder> weak = folder;
    folder.reset(); // the window closed
    EXPECT_TRUE(weak.expired()); // the queued task does not keep it alive
    release.store(true);
    ASSERT_TRUE(test::WaitUntil([&] { return task->IsFinished(); }, 10000));
    // A task that finds its folder gone ends normally rather than as a failure.
    EXPECT_FALSE(task->HasError());
}

TEST_F(FolderReloadTest, TheTaskIsMadeOnTheMainThreadOnly) {
    auto folder = LoadedFolder({"a.jpg"});
    bool refused = false;
    std::thread worker([&] {
        // Caught inside the thread, since an exception leaving a std::thread's function terminates
        // the process. The plain bool suffices because join() orders the write before the read.
        try {
            TReloadKavioFolder task(folder, folder->Loader());
        } catch (const ThreadOperationUnsupportedException&) {
            refused = true;
        }
    });
    worker.join();
    EXPECT_TRUE(refused);
    EXPECT_THROW(TReloadKavioFolder(nullptr, nullptr), NilObjectException);
}

TEST_F(FolderReloadTest, ReloadingReusesObjectsByExactPath) {
    // One file kept, one modified, one deleted, one added, and two names
    // that differ only in letter case.
    Files({"keep.jpg", "modify.jpg", "delete.jpg", "Case.jpg"});
    // Dated back so that the rewrite below gives a new time even within one clock tick.
    ASSERT_TRUE(test::SetModified(At("modify.jpg"), 1000000));
    auto loader = KavioFolderLoader::CreateDefault();
    const std::vector<KavioFileRef> first = loader->LoadAsKavioFile(Root());
    ASSERT_EQ(first.size(), 4u);
    // Compares letter case too, to tell Case.jpg from case.jpg, and gives null for a missing name.
    auto byName = [](const std::vector<KavioFileRef>& list, const QString& name) -> KavioFileRef {
        for (const KavioFileRef& f : list)
            if (f->DisplayName() == name) return f;
        return nullptr;
    };
    const KavioFileRef modified = byName(first, "modify.jpg");
    const KavioFileViewRef view = modified->FileView();

    ASSERT_TRUE(test::WriteFile(At("modify.jpg"), "changed"));
    ASSERT_EQ(At("delete.jpg").Delete(), 0);
    // case.jpg appears only after the first listing, so matching without regard to case would hand
    // it the object of Case.jpg.
    Files({"added.jpg", "case.jpg"});

    const std::vector<KavioFileRef> second = loader->ReloadAsKavioFile(Root(), first);
    QStringList names;
    for (const KavioFileRef& f : second) names << f->DisplayName();
    // Also proves the names present, so that the comparisons below cannot pass by matching null
    // with null.
    EXPECT_EQ(names, (QStringList{"added.jpg", "Case.jpg", "case.jpg", "keep.jpg", "modify.jpg"}));
    EXPECT_EQ(byName(second, "keep.jpg"), byName(first, "keep.jpg"));
    EXPECT_EQ(byName(second, "modify.jpg"), modified);
    EXPECT_NE(modified->FileView(), view); // refreshed: its caches were dropped
    EXPECT_EQ(byName(second, "Case.jpg"), byName(first, "Case.jpg"));
    EXPECT_NE(byName(second, "case.jpg"), byName(first, "Case.jpg"));
    EXPECT_FALSE(byName(second, "delete.jpg"));
}

} // namespace
} // namespace kavio
