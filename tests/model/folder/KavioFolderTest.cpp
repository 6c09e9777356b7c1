/*
 * Runs KavioFolder against real files under the fixture's root: when the listing happens, how
 * items are numbered, how focus and selection follow them, how a replaced list is announced, and
 * what an archive brings back. The tests write files first, build the folder, then usually call
 * Count(), because that access makes the folder list its directory while Snapshot() only shows
 * what is already held. Item numbers start at 1, and 0 means no item or no focus. The opened and
 * changed counters on the fixture's folder add up over a whole test, so expected values depend on
 * the calls before them.
 */
#include "FolderFixture.h"
#include "core/archive/ArchiveService.h"
#include "core/archive/DictionaryServices.h"
#include "core/threads/MainThreadCallbackExecutor.h"
#include "model/ModelClasses.h"
#include "model/ThreadOperationUnsupportedException.h"
#include "support/MainThreadFsCalls.h"

#include <thread>

namespace kavio {
namespace {

using test::FolderFixture;

TEST_F(FolderFixture, ListsLazilyOnFirstAccessWithTheLoadersFilters) {
    Files({"b.jpg", "a.png", "c.jpg", ".hidden.jpg", ".profile"});
    auto folder = Folder(Root());
    EXPECT_EQ(folder->opened.load(), 1);
    EXPECT_FALSE(folder->IsItemLoaded());
    // Snapshot() must not set off the listing, so it still shows nothing although five files are
    // on disk. Had Count() come first, this state could no longer be seen.
    EXPECT_EQ(folder->Snapshot()->size(), 0u);

    // The first access lists the directory: five files, less the two whose names start with a dot,
    // leaves 3.
    EXPECT_EQ(folder->Count(), 3);
    EXPECT_TRUE(folder->IsItemLoaded());
    EXPECT_EQ(ItemNames(*folder), (QStringList{"a.png", "b.jpg", "c.jpg"}));
    EXPECT_GT(folder->GetLastLoadTime(), 0);

    // Listed once: a file added later shows only after a reload.
    Files({"d.jpg"});
    EXPECT_EQ(folder->Count(), 3);
    // No event for a load.
    EXPECT_EQ(folder->changed.load(), 0);
}

TEST_F(FolderFixture, TheFirstNumberedAccessLoadsToo) {
    Files({"a.jpg"});
    auto folder = Folder(Root());
    // No Count() comes before this, so the numbered access has to do the listing itself. It is an
    // ASSERT because the next line dereferences the result.
    ASSERT_TRUE(folder->GetContentsAtNum(1));
    EXPECT_EQ(folder->GetContentsAtNum(1)->DisplayName(), QStringLiteral("a.jpg"));
    // With one item only number 1 exists. The numbers on either side of it, and a negative one,
    // give a null reference and do not throw.
    EXPECT_FALSE(folder->GetContentsAtNum(0));
    EXPECT_FALSE(folder->GetContentsAtNum(2));
    EXPECT_FALSE(folder->GetContentsAtNum(-1));
}

TEST_F(FolderFixture, ANilFolderIsEmptyAndAMissingOneCannotBeMade) {
    auto empty = KavioFolder::New();
    // A folder without a path counts as loaded from the start, so Count() has no listing to do. A
    // path that does not exist is refused when the folder is made, with an exception in place of
    // an object.
    EXPECT_TRUE(empty->IsItemLoaded());
    EXPECT_EQ(empty->Count(), 0);
    EXPECT_FALSE(empty->GetContentsAtNum(1));
    EXPECT_THROW(KavioFolder::New(At("missing")), NilObjectException);
}

TEST_F(FolderFixture, ALastFolderLetGoAsksNothingOfItsDisk) {
    if (!test::FsGuardWatching()) GTEST_SKIP() << "a build without the main thread's file-system guard";
    // The last folder window on a disk that hangs closes on the main thread.
    ASSERT_TRUE(test::MakeFolder(At("shown")));
    Files({"shown/a.jpg"});
    auto folder = Folder(At("shown"));
    ASSERT_EQ(folder->Count(), 1);
    // The path is worked out before the recording starts, so that only what the release itself
    // does ends up in the calls.
    const std::string path = At("shown").NativePath().toStdString();
    const std::vector<test::FsCall> calls = test::MainThreadFsCalls([&] { folder.reset(); });
    // rfind with position 0 can match only at the very start, which makes it a prefix test: no
    // recorded call may name the folder or anything beneath it. Calls on other paths are allowed.
    for (const test::FsCall& call : calls) EXPECT_NE(call.path.rfind(path, 0), 0u) << test::Describe({call});
}

TEST_F(FolderFixture, AFolderDeletedBeforeItsFirstAccessCountsNothingAndIsNotTriedAgain) {
    ASSERT_TRUE(test::MakeFolder(At("gone")));
    Files({"gone/a.jpg"});
    auto folder = Folder(At("gone"));
    // The folder object was made while the directory existed, so construction succeeds and the
    // failure is left to the first listing.
    ASSERT_EQ(At("gone").DeleteTree(), 0);
    test::SyslogCapture log;
    // The failed listing still marks the folder as loaded. The second Count() therefore returns 0
    // without another try, and the log holds one line, not two. The capture has to be in place
    // before the first call.
    EXPECT_EQ(folder->Count(), 0);
    EXPECT_EQ(folder->Count(), 0);
    EXPECT_EQ(log.CountOf(QStringLiteral("読み込み対象のフォルダが見つかりません")), 1);
    EXPECT_TRUE(folder->IsItemLoaded());
}

TEST_F(FolderFixture, ReloadOnChangeFollowsTheFlagAndTheLoader) {
    auto recursive = KavioFolderLoader::CreateDefault();
    recursive->IsRecursive = true;
    EXPECT_TRUE(Folder(Root())->UpdateOnChange());
    // The third argument switches reloading off by itself, and a recursive loader does the same
    // without it. Reloading stays on only in the first case, where neither applies.
    EXPECT_FALSE(Folder(Root(), nullptr, true)->UpdateOnChange());
    EXPECT_FALSE(Folder(Root(), recursive)->UpdateOnChange());
    // No loader was passed here, yet the folder has one: Loader() is not null for a folder made
    // with the defaults.
    EXPECT_TRUE(Folder(Root())->Loader());
}

TEST_F(FolderFixture, ItemNumbersByIdentityAndByName) {
    // One name composed, one decomposed: both match either spelling.
    const QString composed = QString::fromUtf8("caf\u00e9.jpg");
    // The same visible name in other code points: one U+00E9 above, here an e followed by the
    // combining U+0301. Only the composed spelling is written to disk, so a plain comparison of
    // code units would miss the decomposed one.
    const QString decomposed = QString::fromUtf8("cafe\u0301.jpg");
    Files({"a.jpg", composed, "B.jpg", "b.jpg"});
    auto folder = Folder(Root());
    ASSERT_EQ(folder->Count(), 4);
    const KavioFileRef second = folder->GetContentsAtNum(2);
    EXPECT_EQ(folder->GetItemNum(second), 2);
    // Lookup by object compares identity, not path, and gives 0 for a stranger as it does for
    // null.
    EXPECT_EQ(folder->GetItemNum(KavioFile::New(second->TrueFolderItem())), 0); // same path, other object
    EXPECT_EQ(folder->GetItemNum(KavioFileRef()), 0);

    const int cafe = folder->GetItemNum(composed, 1);
    ASSERT_GT(cafe, 0);
    // The second argument is the number to start from. Starting at 0 works like starting at 1,
    // while -1 throws.
    EXPECT_EQ(folder->GetItemNum(decomposed, 0), cafe);
    // Names are case-sensitive here: B.jpg and b.jpg are two files.
    const int upper = folder->GetItemNum(QStringLiteral("B.jpg"), 1);
    const int lower = folder->GetItemNum(QStringLiteral("b.jpg"), 1);
    ASSERT_GT(upper, 0);
    ASSERT_GT(lower, 0);
    EXPECT_NE(upper, lower);
    EXPECT_EQ(folder->GetItemNum(QStringLiteral("a.jpg"), 2), 0); // search starts at 2
    // A start beyond the last item (9 of 4) finds nothing and gives 0; it is not an error as a
    // negative start is.
    EXPECT_EQ(folder->GetItemNum(QStringLiteral("a.jpg"), 9), 0);
    EXPECT_THROW(folder->GetItemNum(QStringLiteral("a.jpg"), -1), OutOfBoundsException);

    // A file gone from disk is not matched on a worker, which asks the disk;
    // the main thread takes the items as last seen (it asks no disk) until
    // the folder's next listing or look.
    ASSERT_EQ(At("a.jpg").Delete(), 0);
    EXPECT_EQ(folder->GetItemNum(QStringLiteral("a.jpg"), 1), 1);
    // Starts at -1 so that the expected 0 can only have come from the worker. The join makes the
    // value safe to read on the next line.
    int onWorker = -1;
    std::thread([&] { onWorker = folder->GetItemNum(QStringLiteral("a.jpg"), 1); }).join();
    EXPECT_EQ(onWorker, 0);
}

TEST_F(FolderFixture, SelectionAndFocus) {
    Files({"1.jpg", "2.jpg", "3.jpg", "4.jpg", "5.jpg"});
    auto folder = Folder(Root());
    ASSERT_EQ(folder->Count(), 5);

    folder->SetSelect(2, true);
    folder->SetSelect(4, true);
    // Selecting moves the focus to the item just selected, so after 2 and 4 it is on 4.
    EXPECT_EQ(folder->GetFocusedNum(), 4);
    folder->SetSelect(2, false); // deselecting leaves the focus
    EXPECT_EQ(folder->GetFocusedNum(), 4);
    folder->SetSelect(9, true); // no item: nothing changes
    EXPECT_EQ(folder->GetFocusedNum(), 4);
    EXPECT_EQ(folder->SelectionIndex(), (QList<int>{4}));

    folder->SelectAll();
    EXPECT_EQ(folder->Selection()->Count(), 5);
    // SelectAll() keeps the focus where it was, unlike selecting a single item. SelectNone()
    // clears it, although deselecting one item leaves it alone.
    EXPECT_EQ(folder->GetFocusedNum(), 4);
    folder->SelectNone();
    EXPECT_EQ(folder->Selection()->Count(), 0);
    EXPECT_EQ(folder->GetFocusedNum(), 0);
    EXPECT_TRUE(folder->SelectionIndex().isEmpty());
}

TEST_F(FolderFixture, TheFocusFollowsItsItemThroughAdditionsAndRemovals) {
    Files({"1.jpg", "2.jpg", "3.jpg", "4.jpg", "5.jpg"});
    auto folder = Folder(Root());
    ASSERT_EQ(folder->Count(), 5);
    // Keeps the object itself, since its number is about to change and only identity can show that
    // the focus stayed with it.
    const KavioFileRef four = folder->GetContentsAtNum(4);

    // Items 2 and 3 selected and removed: the former 1, 4 and 5 remain, and
    // the focus moves with item 4 (focused, then deselected) to number 2.
    folder->SetSelect(2, true);
    folder->SetSelect(3, true);
    folder->SetSelect(4, true);
    folder->SetSelect(4, false);
    folder->RemoveSelection();
    EXPECT_EQ(ItemNames(*folder), (QStringList{"1.jpg", "4.jpg", "5.jpg"}));
    EXPECT_EQ(folder->GetFocusedNum(), 2);
    EXPECT_EQ(folder->GetFocusedItem(), four);

    // Additions at the end, duplicates and all; null entries skipped.
    auto list = std::make_shared<KFList>();
    list->AddFile(folder->GetContentsAtNum(1));
    list->AddFile(folder->GetContentsAtNum(1));
    folder->AddItem(list);
    folder->AddItem(KFListRef());
    // Three items remained and the list adds 1.jpg twice, which makes 5. The null list adds
    // nothing, and additions at the end leave the focus number at 2.
    EXPECT_EQ(folder->Count(), 5);
    EXPECT_EQ(folder->GetFocusedNum(), 2);

    // The list is now 1, 4, 5, 1, 1 with the focus on number 2. Dropping the first item shifts
    // 4.jpg, and the focus with it, to number 1. Numbers 0 and 99 name no item and are ignored, so
    // 4 items are left.
    folder->RemoveItem(1);
    EXPECT_EQ(folder->GetFocusedNum(), 1);
    folder->RemoveItem(0);
    folder->RemoveItem(99);
    EXPECT_EQ(folder->Count(), 4);

    // The focused item itself removed: no focus.
    folder->RemoveItem(1);
    // Another item has moved up to number 1, but the focus does not pass to it.
    EXPECT_EQ(folder->GetFocusedNum(), 0);
    EXPECT_FALSE(folder->GetFocusedItem());
}

TEST_F(FolderFixture, AdditionsBeforeTheFirstListingGiveWayToIt) {
    Files({"a.jpg", "b.jpg"});
    auto folder = Folder(Root());
    auto list = std::make_shared<KFList>(KavioFile::New(At("a.jpg")));
    folder->AddItem(list);
    // AddItem() does not list the directory either, so the snapshot holds just the addition. The
    // later Count() gives 2, not 3, because the listing does not merge with it.
    EXPECT_EQ(folder->Snapshot()->size(), 1u);
    EXPECT_EQ(folder->Count(), 2); // the listing replaced the addition
}

TEST_F(FolderFixture, ReplacementFiresContentsChangedToOneShotListeners) {
    Files({"b.jpg", "a.jpg", "c.jpg"});
    auto folder = Folder(Root());
    ASSERT_EQ(folder->Count(), 3);
    // A separate vector holding c, b, a, so it stays valid when the folder's own list is replaced,
    // and serves again for the later calls.
    KavioFolder::Contents reversed(folder->Items()->rbegin(), folder->Items()->rend());

    test::EventCounter once(*folder, KavioFolder::kContentsChanged);
    const double before = folder->GetLastLoadTime();
    folder->SetContents(reversed, false);
    EXPECT_EQ(ItemNames(*folder), (QStringList{"c.jpg", "b.jpg", "a.jpg"}));
    // Not strictly greater, since both times may fall within one tick of the clock.
    EXPECT_GE(folder->GetLastLoadTime(), before);
    EXPECT_EQ(folder->changed.load(), 1);
    EXPECT_EQ(once.Count(), 1);
    folder->SetContents(reversed, false);
    EXPECT_EQ(once.Count(), 1); // one-shot: gone after the first firing
    EXPECT_EQ(folder->changed.load(), 2);

    // With the sort: sorted by the folder's own key (name), the hook twice,
    // a listener registered before the call once.
    test::EventCounter sorted(*folder, KavioFolder::kContentsChanged);
    folder->SetContents(reversed, true);
    EXPECT_EQ(ItemNames(*folder), (QStringList{"a.jpg", "b.jpg", "c.jpg"}));
    // Two from the unsorted replacements above plus two from this call. The listener still counts
    // 1, as it is gone after its first firing.
    EXPECT_EQ(folder->changed.load(), 4);
    EXPECT_EQ(sorted.Count(), 1);

    // An unknown stored key: unsorted, one error line, hook and listeners once.
    folder->SetSortKey(static_cast<KavioFolderMng::KavioFolderSortKey>(3));
    test::EventCounter unsorted(*folder, KavioFolder::kContentsChanged);
    test::SyslogCapture log;
    folder->SetContents(reversed, true);
    EXPECT_EQ(ItemNames(*folder), (QStringList{"c.jpg", "b.jpg", "a.jpg"}));
    EXPECT_EQ(folder->changed.load(), 5);
    EXPECT_EQ(unsorted.Count(), 1);
    EXPECT_EQ(log.CountOf(QStringLiteral("unknown sort key : 3")), 1);

    // Null entries never enter the list.
    KavioFolder::Contents withNull = reversed;
    // The null sits between real items, so four entries go in and three must remain.
    withNull.insert(withNull.begin() + 1, nullptr);
    folder->SetContents(withNull, false);
    EXPECT_EQ(folder->Count(), 3);
}

TEST_F(FolderFixture, ReplacingAndCopyingBelongToTheMainThread) {
    Files({"a.jpg", "b.jpg"});
    auto folder = Folder(Root());
    ASSERT_EQ(folder->Count(), 2);
    test::EventCounter listener(*folder, KavioFolder::kContentsChanged);
    bool setRefused = false, copyRefused = false;
    // Each call has its own try block inside the thread: an exception leaving the thread function
    // would end the whole process, and a shared block would skip the second call.
    std::thread worker([&] {
        try {
            folder->SetContents({}, false);
        } catch (const ThreadOperationUnsupportedException&) {
            setRefused = true;
        }
        try {
            folder->GetContentsCopy();
        } catch (const ThreadOperationUnsupportedException&) {
            copyRefused = true;
        }
    });
    worker.join();
    EXPECT_TRUE(setRefused);
    EXPECT_TRUE(copyRefused);
    EXPECT_EQ(folder->Count(), 2);
    EXPECT_EQ(listener.Count(), 0);
    // Listeners are removed when they fire, so one still registered confirms that the refused call
    // sent no event, and that it left the registration alone.
    EXPECT_EQ(folder->ListenerCount(KavioFolder::kContentsChanged), 1);

    // On the main thread the copy holds the same objects.
    const KavioFolder::Contents copy = folder->GetContentsCopy();
    ASSERT_EQ(copy.size(), 2u);
    EXPECT_EQ(copy[0], folder->GetContentsAtNum(1));
}

TEST_F(FolderFixture, ListenersCanBeRemoved) {
    auto folder = Folder(Root());
    int runs = 0;
    auto listener = MivoEventQue::NewListener([&] { ++runs; });
    folder->AddEventListener(listener, KavioFolder::kContentsChanged);
    // Removal hands back the listener it took out. A second removal finds none and gives null.
    EXPECT_EQ(folder->RemoveEventListener(listener, KavioFolder::kContentsChanged), listener);
    EXPECT_FALSE(folder->RemoveEventListener(listener, KavioFolder::kContentsChanged));
    folder->SetContents({}, false);
    EXPECT_EQ(runs, 0);
}

TEST_F(FolderFixture, RangedReleasesClampTheirBounds) {
    // Padded to two digits, 01.jpg to 10.jpg, so that order by name and order by number agree and
    // item i is file i.
    for (int i = 1; i <= 10; ++i) Files({QStringLiteral("%1.jpg").arg(i, 2, 10, QLatin1Char('0'))});
    auto folder = Folder(Root());
    ASSERT_EQ(folder->Count(), 10);
    // Reversed bounds 5..2 release just item 5, and 20..30 falls back to the last item, 10. A
    // range that ends below 1, such as -3..0, releases nothing, while 0..1 still reaches item 1.
    struct Case {
        int first, last;
        QList<int> released;
    } cases[] = {{5, 2, {5}}, {20, 30, {10}}, {-3, 0, {}}, {2, 4, {2, 3, 4}}, {0, 1, {1}}};
    for (const Case& c : cases) {
        std::vector<KavioFileViewRef> views;
        // A released item answers with a new view object, so a changed reference marks a release.
        // Holding the old references also keeps those views alive, so a new one cannot turn up at
        // an old address and look unchanged.
        for (int i = 1; i <= 10; ++i) views.push_back(folder->GetContentsAtNum(i)->FileView());
        folder->ReleaseView(c.first, c.last);
        QList<int> released;
        for (int i = 1; i <= 10; ++i)
            if (folder->GetContentsAtNum(i)->FileView() != views[size_t(i - 1)]) released << i;
        EXPECT_EQ(released, c.released) << c.first << ".." << c.last;
    }
    // The whole release reaches every item.
    std::vector<KavioFileViewRef> views;
    for (int i = 1; i <= 10; ++i) views.push_back(folder->GetContentsAtNum(i)->FileView());
    folder->ReleaseImg();
    for (int i = 1; i <= 10; ++i) EXPECT_NE(folder->GetContentsAtNum(i)->FileView(), views[size_t(i - 1)]);
}

TEST_F(FolderFixture, ArchivedFoldersComeBackListed) {
    ModelClasses::RegisterArchiveClasses();
    Files({"a.jpg", "b.jpg"});
    auto folder = KavioFolder::New(Root());
    EXPECT_EQ(DictionaryServices::GetClassIDByObject(*folder), 1000);
    // The archive of a folder is its path alone. The items are not stored, so the two found after
    // the restore come from listing the directory again.
    EXPECT_EQ(folder->Archive(), Root().PathBytes());

    auto dict = Dictionary::Create();
    dict->SetValue(QStringLiteral("folder"), Variant(folder));
    const DictionaryRef back = DictionaryServices::Dictionary_InitDictWithArchive(
        DictionaryServices::Dictionary_Description(dict));
    ASSERT_TRUE(back);
    auto restored = back->Lookup(QStringLiteral("folder"), Variant()).ObjectAs<KavioFolder>();
    ASSERT_TRUE(restored);
    EXPECT_NE(restored, folder);
    EXPECT_TRUE(restored->IsItemLoaded());
    // Asked through Snapshot() on purpose: Count() would list the directory itself and hide
    // whether the restore had done so.
    EXPECT_EQ(restored->Snapshot()->size(), 2u); // listed at once, before any access
}

TEST_F(FolderFixture, ARestoreCanLeaveTheListingToTheFirstAccess) {
    ModelClasses::RegisterArchiveClasses();
    Files({"a.jpg", "b.jpg"});
    auto dict = Dictionary::Create();
    dict->SetValue(QStringLiteral("folder"), Variant(KavioFolder::New(Root())));
    const QByteArray archive = DictionaryServices::Dictionary_Description(dict);

    // Declared outside the block so that the folder outlives the deferral and can be examined once
    // it has ended.
    KavioFolderRef restored;
    {
        KavioFolder::ListingDeferred deferred;
        {
            // The inner deferral ends before the restore. Deferral must still be active
            // afterwards, so the end of a nested one may not cancel the outer one.
            KavioFolder::ListingDeferred nested;
        }
        EXPECT_TRUE(KavioFolder::ListingDeferred::Active());
        const DictionaryRef back = DictionaryServices::Dictionary_InitDictWithArchive(archive);
        restored = back->Lookup(QStringLiteral("folder"), Variant()).ObjectAs<KavioFolder>();
    }
    EXPECT_FALSE(KavioFolder::ListingDeferred::Active());
    ASSERT_TRUE(restored);
    // Asking for the path does not count as an access that lists, so the folder is still unloaded
    // on the next line. Count() then lists it, with the deferral already over.
    EXPECT_EQ(restored->TrueFolderItem().PathBytes(), Root().PathBytes());
    EXPECT_FALSE(restored->IsItemLoaded());
    EXPECT_EQ(restored->Count(), 2);
}

TEST_F(FolderFixture, TheFolderItselfHasNoPreviewThroughThePlainCall) {
    auto folder = Folder(Root());
    EXPECT_FALSE(folder->Preview());
}

} // namespace
} // namespace kavio
