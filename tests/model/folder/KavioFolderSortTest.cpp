#include "FolderFixture.h"
#include "model/KavioFolderLoader.h"
#include "model/ObjectSort.h"
#include "platform/files/BasicFileInfo.h"
#include "support/MainThreadFsCalls.h"
#include "support/SlowMount.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>

#include <linux/magic.h>
#include <sys/vfs.h>
#include <fcntl.h>
#include <unistd.h>

namespace kavio {
namespace {

using test::FolderFixture;
using KavioFolderSortTestKey = KavioFolderMng::KavioFolderSortKey;
using KavioFolderSortTestOrder = KavioFolderMng::KavioFolderSortOrder;

class FolderSortTest : public FolderFixture {
protected:
    // A folder over files made in this order, its contents in this order.
    std::shared_ptr<test::CountingFolder> FolderOf(const QStringList& names) {
        Files(names);
        auto folder = Folder(Root());
        KavioFolder::Contents inOrder;
        for (const QString& n : names) inOrder.push_back(KavioFile::New(At(n)));
        folder->SetContents(inOrder, false);
        return folder;
    }
    // The names of the items as last seen, in order.
    static QStringList SeenNames(KavioFolder& folder) {
        QStringList out;
        for (const KavioFileRef& f : *folder.Snapshot()) out << f->LastKnownItem().Name();
        return out;
    }
};

TEST_F(FolderSortTest, EveryKeyInBothOrders) {
    // Sizes, modification times and labels chosen so each key gives its own order.
    const QStringList names = {"b.jpg", "A.png", "c.gif", "d"};
    Files(names);
    const QByteArray sizes[] = {"xx", "xxxx", "x", "xxx"};
    const qint64 times[] = {3000, 1000, 4000, 2000};
    const int labels[] = {2, 0, 5, 0};
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(test::WriteFile(At(names[i]), sizes[i]));
        ASSERT_TRUE(test::SetModified(At(names[i]), times[i]));
        ASSERT_TRUE(BasicFileInfo::FInfo_SetFileLabel(At(names[i]), labels[i]));
    }
    struct Case {
        KavioFolderSortTestKey key;
        QStringList ascending;
    } cases[] = {
        {KavioFolderSortTestKey::Name, {"A.png", "b.jpg", "c.gif", "d"}},
        {KavioFolderSortTestKey::Ext, {"d", "c.gif", "b.jpg", "A.png"}},
        {KavioFolderSortTestKey::Size, {"c.gif", "b.jpg", "d", "A.png"}},
        {KavioFolderSortTestKey::ModfDate, {"A.png", "d", "b.jpg", "c.gif"}},
        {KavioFolderSortTestKey::Dir, {"A.png", "b.jpg", "c.gif", "d"}},
        {KavioFolderSortTestKey::Label, {"A.png", "d", "b.jpg", "c.gif"}},
    };
    for (const Case& c : cases) {
        auto folder = Folder(Root());
        ASSERT_EQ(folder->Count(), 4);
        test::EventCounter events(*folder, KavioFolder::kContentsChanged, true);
        folder->Sort(c.key, KavioFolderSortTestOrder::Asc);
        EXPECT_EQ(ItemNames(*folder), c.ascending) << int(c.key);
        EXPECT_EQ(folder->SortKey(), c.key);
        EXPECT_EQ(folder->SortOrder(), KavioFolderSortTestOrder::Asc);
        folder->Sort(c.key, KavioFolderSortTestOrder::Desc);
        QStringList descending = c.ascending;
        std::reverse(descending.begin(), descending.end());
        EXPECT_EQ(ItemNames(*folder), descending) << int(c.key);
        EXPECT_EQ(folder->SortOrder(), KavioFolderSortTestOrder::Desc);
        EXPECT_EQ(events.Count(), 2);
    }
}

TEST_F(FolderSortTest, CreationDateFollowsTheOrderOfCreation) {
    for (const QString& n : {QStringLiteral("m.jpg"), QStringLiteral("k.jpg"), QStringLiteral("z.jpg")}) {
        Files({n});
        // The file system's clock moves in ticks of a few milliseconds.
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    auto folder = Folder(Root());
    folder->Sort(KavioFolderSortTestKey::CDate, KavioFolderSortTestOrder::Asc);
    EXPECT_EQ(ItemNames(*folder), (QStringList{"m.jpg", "k.jpg", "z.jpg"}));
    folder->Sort(KavioFolderSortTestKey::CDate, KavioFolderSortTestOrder::Desc);
    EXPECT_EQ(ItemNames(*folder), (QStringList{"z.jpg", "k.jpg", "m.jpg"}));
}

TEST_F(FolderSortTest, EqualKeysKeepTheirOrderAscendingAndReverseItDescending) {
    auto folder = FolderOf({"z.png", "y.jpg", "x.png"});
    folder->Sort(KavioFolderSortTestKey::Ext, KavioFolderSortTestOrder::Asc);
    EXPECT_EQ(ItemNames(*folder), (QStringList{"y.jpg", "z.png", "x.png"}));

    auto again = FolderOf({"z.png", "y.jpg", "x.png"});
    again->Sort(KavioFolderSortTestKey::Ext, KavioFolderSortTestOrder::Desc);
    EXPECT_EQ(ItemNames(*again), (QStringList{"x.png", "z.png", "y.jpg"}));
}

TEST_F(FolderSortTest, LabelsDescendingPutTheUnlabelledLastInReverse) {
    auto folder = FolderOf({"p.jpg", "q.jpg", "r.jpg", "s.jpg"});
    const int labels[] = {0, 2, 0, 5};
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(BasicFileInfo::FInfo_SetFileLabel(folder->GetContentsAtNum(i + 1)->TrueFolderItem(), labels[i]));
    folder->Sort(KavioFolderSortTestKey::Label, KavioFolderSortTestOrder::Desc);
    EXPECT_EQ(ItemNames(*folder), (QStringList{"s.jpg", "q.jpg", "r.jpg", "p.jpg"}));
}

TEST_F(FolderSortTest, NamesIgnoreLetterCase) {
    auto folder = FolderOf({"b.jpg", "A.jpg", "c.jpg"});
    folder->Sort(KavioFolderSortTestKey::Name, KavioFolderSortTestOrder::Asc);
    EXPECT_EQ(ItemNames(*folder), (QStringList{"A.jpg", "b.jpg", "c.jpg"}));
    folder->Sort(KavioFolderSortTestKey::Name, KavioFolderSortTestOrder::Desc);
    EXPECT_EQ(ItemNames(*folder), (QStringList{"c.jpg", "b.jpg", "A.jpg"}));
}

TEST_F(FolderSortTest, KeyAndOrderNoneUseTheFoldersOwn) {
    const QStringList names = {"a.jpg", "b.jpg", "c.jpg"};
    Files(names);
    const qint64 times[] = {1000, 3000, 2000};
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(test::SetModified(At(names[i]), times[i]));
    auto folder = Folder(Root());
    ASSERT_EQ(ItemNames(*folder), names);
    folder->SetSortKey(KavioFolderSortTestKey::ModfDate);
    folder->SetSortOrder(KavioFolderSortTestOrder::Desc);
    folder->Sort(KavioFolderSortTestKey::None, KavioFolderSortTestOrder::None);
    EXPECT_EQ(ItemNames(*folder), (QStringList{"b.jpg", "c.jpg", "a.jpg"}));
    EXPECT_EQ(folder->SortKey(), KavioFolderSortTestKey::ModfDate);
    EXPECT_EQ(folder->SortOrder(), KavioFolderSortTestOrder::Desc);
}

TEST_F(FolderSortTest, UnknownAndMissingKeysChangeNothing) {
    auto folder = FolderOf({"b.jpg", "a.jpg"});
    test::EventCounter events(*folder, KavioFolder::kContentsChanged, true);
    {
        test::SyslogCapture log;
        folder->Sort(static_cast<KavioFolderSortTestKey>(3), KavioFolderSortTestOrder::Asc);
        EXPECT_EQ(log.CountOf(QStringLiteral("sender=KavioFolder.Sort,msg=unknown sort key : 3")), 1);
    }
    {
        // A window whose stored status says 0 for both.
        folder->SetSortKey(KavioFolderSortTestKey::None);
        folder->SetSortOrder(KavioFolderSortTestOrder::None);
        test::SyslogCapture log;
        folder->Sort(KavioFolderSortTestKey::None, KavioFolderSortTestOrder::None);
        EXPECT_TRUE(log.Contains(QStringLiteral("default sort key is none. use 'Name' as default.")));
        EXPECT_TRUE(log.Contains(QStringLiteral("default sort order is none. use 'Asc' as default.")));
        EXPECT_TRUE(log.Contains(QStringLiteral("unknown sort key : 0")));
    }
    EXPECT_EQ(ItemNames(*folder), (QStringList{"b.jpg", "a.jpg"}));
    EXPECT_EQ(folder->SortKey(), KavioFolderSortTestKey::None);
    EXPECT_EQ(folder->SortOrder(), KavioFolderSortTestOrder::None);
    EXPECT_EQ(events.Count(), 0);

    // Order none with no order of its own sorts ascending and stays none.
    folder->Sort(KavioFolderSortTestKey::Name, KavioFolderSortTestOrder::None);
    EXPECT_EQ(ItemNames(*folder), (QStringList{"a.jpg", "b.jpg"}));
    EXPECT_EQ(folder->SortOrder(), KavioFolderSortTestOrder::None);
}

TEST_F(FolderSortTest, ItemsGoneFromDiskDropOutAndTheRestKeepTheirOrder) {
    auto folder = FolderOf({"a.jpg", "b.jpg", "c.jpg", "d.jpg"});
    ASSERT_EQ(At("b.jpg").Delete(), 0);
    folder->Sort(KavioFolderSortTestKey::Ext, KavioFolderSortTestOrder::Asc);
    // Once the sort's look on a worker has seen it gone.
    EXPECT_TRUE(test::WaitUntil([&] { return folder->Count() == 3; }));
    EXPECT_EQ(ItemNames(*folder), (QStringList{"a.jpg", "c.jpg", "d.jpg"}));
}

// Lengths and dates are those the listing read: a file replaced since (as a
// save replaces it) keeps its place until the folder's change watch reloads
// it, and the reload sorts it by what it is now.
TEST_F(FolderSortTest, AReplacedFileMovesWhenTheFoldersReloadSeesIt) {
    const QStringList names = {"a.jpg", "b.jpg", "c.jpg"};
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(test::WriteFile(At(names[i]), QByteArray(i + 1, 'x')));
    // The folder's own time well behind, so that the replacement moves it on.
    ASSERT_TRUE(test::SetModified(Root(), 1000000));
    auto folder = Folder(Root());
    folder->Sort(KavioFolderSortTestKey::Size, KavioFolderSortTestOrder::Desc);
    EXPECT_EQ(ItemNames(*folder), (QStringList{"c.jpg", "b.jpg", "a.jpg"}));

    ASSERT_TRUE(test::WriteFile(At("new.tmp"), QByteArray(10, 'x')));
    ASSERT_EQ(::rename(At("new.tmp").PathBytes().constData(), At("a.jpg").PathBytes().constData()), 0);
    folder->Sort(KavioFolderSortTestKey::Size, KavioFolderSortTestOrder::Desc);
    EXPECT_EQ(ItemNames(*folder), (QStringList{"c.jpg", "b.jpg", "a.jpg"}));

    test::EventCounter reloaded(*folder, KavioFolder::kContentsChanged);
    ASSERT_TRUE(folder->Update());
    ASSERT_TRUE(test::WaitUntil([&] { return reloaded.Count() > 0; }, 20000));
    EXPECT_EQ(ItemNames(*folder), (QStringList{"a.jpg", "c.jpg", "b.jpg"}));
    EXPECT_EQ(folder->SortKey(), KavioFolderSortTestKey::Size);
}

// A link is weighed by its own length, as the folder shows it, not by its
// target's, which is what the listing read of it.
TEST_F(FolderSortTest, ALinkSortsByItsOwnLength) {
    ASSERT_TRUE(test::WriteFile(At("small.jpg"), "x"));
    ASSERT_TRUE(test::WriteFile(At("big.jpg"), QByteArray(100, 'x')));
    ASSERT_EQ(symlink("big.jpg", At("link.jpg").PathBytes().constData()), 0);
    auto folder = Folder(Root());
    folder->Sort(KavioFolderSortTestKey::Size, KavioFolderSortTestOrder::Asc);
    EXPECT_EQ(ItemNames(*folder), (QStringList{"link.jpg", "small.jpg", "big.jpg"}));
}

// An item no look has seen yet (taken as it was stored), as one known only
// by its kind: its facts unknown.
class UnseenFile : public KavioFile {
public:
    explicit UnseenFile(const FolderItem& item) { InitWithArchiveUnseen(item.PathBytes()); }
};

// A sort by length or date weighs what the listing saw, and asks the disk
// nothing on the main thread: a link weighs its own length (none) and the
// dates the listing read, an item never seen weighs as nothing known (no
// length, the earliest date) and stays in the list until a look sees it.
TEST_F(FolderSortTest, ASortByFactsWeighsWhatWasSeenAndAsksTheDiskNothing) {
    const QStringList names = {"c.jpg", "b.jpg", "a.jpg"};
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(test::WriteFile(At(names[i]), QByteArray(10 * (i + 1), 'x')));
        ASSERT_TRUE(test::SetModified(At(names[i]), 2000 + 1000 * i));
    }
    ASSERT_EQ(symlink("a.jpg", At("link.jpg").PathBytes().constData()), 0);
    ASSERT_TRUE(test::WriteFile(At("unseen.jpg"), QByteArray(100, 'x')));
    ASSERT_TRUE(test::SetModified(At("unseen.jpg"), 9000));
    auto folder = Folder(Root());
    KavioFolder::Contents items;
    for (const QString& n : names) items.push_back(KavioFile::New(At(n)));
    items.push_back(KavioFile::New(At("link.jpg")));
    items.push_back(KavioFile::Make<UnseenFile>(At("unseen.jpg")));

    struct Case {
        KavioFolderSortTestKey key;
        QStringList ascending;
    } cases[] = {
        {KavioFolderSortTestKey::Size, {"link.jpg", "unseen.jpg", "c.jpg", "b.jpg", "a.jpg"}},
        {KavioFolderSortTestKey::ModfDate, {"unseen.jpg", "c.jpg", "b.jpg", "a.jpg", "link.jpg"}},
        {KavioFolderSortTestKey::CDate, {}},
    };
    for (const Case& c : cases) {
        folder->SetContents(items, false);
        const std::vector<test::FsCall> calls =
            test::MainThreadFsCalls([&] { folder->Sort(c.key, KavioFolderSortTestOrder::Asc); });
        EXPECT_TRUE(calls.empty()) << int(c.key) << "\n" << test::Describe(calls);
        // Creation times are the file system's own: only the unseen item's place is sure.
        if (c.key != KavioFolderSortTestKey::CDate) EXPECT_EQ(ItemNames(*folder), c.ascending) << int(c.key);
        else EXPECT_EQ(ItemNames(*folder).value(0), QStringLiteral("unseen.jpg"));
    }
}

// Whatever the key, a sort of a listed folder weighs its items as last seen
// and asks the disk nothing on the main thread: not whether the listing
// still holds, nor whether an item is still there, nor a label. An item gone
// stays until the worker's look after the sort has seen it gone; then it
// drops out and the others keep their order.
TEST_F(FolderSortTest, ASortAsksTheDiskNothingAndItsLookDropsWhatWentAway) {
    const KavioFolderSortTestKey keys[] = {
        KavioFolderSortTestKey::Name,     KavioFolderSortTestKey::Ext,   KavioFolderSortTestKey::Size,
        KavioFolderSortTestKey::ModfDate, KavioFolderSortTestKey::CDate, KavioFolderSortTestKey::Dir,
        KavioFolderSortTestKey::Label,    KavioFolderSortTestKey::Rnd,
    };
    Files({"a.jpg", "b.png", "c.gif", "d.jpg", "e"});
    for (const KavioFolderSortTestKey key : keys) {
        Files({"gone.jpg"});
        auto folder = Folder(Root());
        ASSERT_EQ(folder->Count(), 6);
        ASSERT_EQ(At("gone.jpg").Delete(), 0);
        const std::vector<test::FsCall> calls =
            test::MainThreadFsCalls([&] { folder->Sort(key, KavioFolderSortTestOrder::Asc); });
        EXPECT_TRUE(calls.empty()) << int(key) << "\n" << test::Describe(calls);
        QStringList shown = SeenNames(*folder);
        EXPECT_EQ(shown.size(), 6) << int(key);
        shown.removeOne(QStringLiteral("gone.jpg"));
        EXPECT_TRUE(test::WaitUntil([&] { return folder->Count() == 5; })) << int(key);
        EXPECT_EQ(SeenNames(*folder), shown) << int(key);
    }
}

// On a disk that does not answer a sort shows at once, as last seen. Its
// look waits for the disk; a sort made meanwhile is looked after once the
// first look is back, whose answer is dropped (it speaks of a list no longer
// shown); the second look's answer then drops the item gone.
TEST_F(FolderSortTest, OnAHungDiskSortsShowAtOnceAndOnlyTheLastSortsLookPlacesThem) {
    test::SlowMount disk(test::SlowMount::Hang::All);
    if (!disk.Mounted()) GTEST_SKIP() << disk.Why().toStdString();
    for (const char* name : {"a.jpg", "b.png", "c.gif", "gone.jpg"}) test::WriteAll(disk.Source() + "/" + name, "x");
    auto folder = Folder(FolderItem(disk.Path()), nullptr, true);
    ASSERT_EQ(folder->Count(), 4);
    ASSERT_TRUE(QFile::remove(disk.Source() + "/gone.jpg"));
    disk.Hang();
    test::SlowMountWatchdog watchdog(disk, std::chrono::seconds(5));
    QStringList byName, byExt;
    const std::vector<test::FsCall> calls = test::MainThreadFsCalls([&] {
        folder->Sort(KavioFolderSortTestKey::Name, KavioFolderSortTestOrder::Asc);
        byName = SeenNames(*folder);
        folder->Sort(KavioFolderSortTestKey::Ext, KavioFolderSortTestOrder::Desc);
        byExt = SeenNames(*folder);
    });
    EXPECT_TRUE(watchdog.Returned()) << "the main thread waited for the disk";
    EXPECT_TRUE(calls.empty()) << test::Describe(calls);
    EXPECT_EQ(byName, (QStringList{"a.jpg", "b.png", "c.gif", "gone.jpg"}));
    EXPECT_EQ(byExt, (QStringList{"b.png", "gone.jpg", "a.jpg", "c.gif"}));

    disk.Release();
    EXPECT_TRUE(test::WaitUntil([&] { return folder->Count() == 3; }));
    EXPECT_EQ(SeenNames(*folder), (QStringList{"b.png", "a.jpg", "c.gif"}));
}

// A file shown as its alias's target sorts by the target's name once a
// worker has resolved the alias; the main thread sorts it by what it knows
// meanwhile (its own name), asking nothing.
TEST_F(FolderSortTest, AnAliasSetToResolveIsPlacedByItsTargetOnceTheLookResolvesIt) {
    Files({"m.jpg", "z.jpg"});
    ASSERT_EQ(symlink("z.jpg", At("0-link.jpg").PathBytes().constData()), 0);
    auto folder = Folder(Root());
    ASSERT_EQ(ItemNames(*folder), (QStringList{"0-link.jpg", "m.jpg", "z.jpg"}));
    folder->GetContentsAtNum(1)->ShouldResolveAlias = true;
    const std::vector<test::FsCall> calls =
        test::MainThreadFsCalls([&] { folder->Sort(KavioFolderSortTestKey::Name, KavioFolderSortTestOrder::Asc); });
    EXPECT_TRUE(calls.empty()) << test::Describe(calls);
    EXPECT_EQ(folder->GetContentsAtNum(1)->LastKnownItem(), At("0-link.jpg"));
    EXPECT_TRUE(test::WaitUntil([&] { return folder->GetContentsAtNum(1)->LastKnownItem() == At("m.jpg"); }));
    EXPECT_EQ(folder->GetContentsAtNum(2)->LastKnownItem(), At("0-link.jpg"));
    EXPECT_EQ(folder->GetContentsAtNum(3)->LastKnownItem(), At("z.jpg"));
}

TEST_F(FolderSortTest, RandomOrderIsNewEachTime) {
    QStringList names;
    for (int i = 0; i < 40; ++i) names << QStringLiteral("%1.jpg").arg(i, 2, 10, QLatin1Char('0'));
    auto folder = FolderOf(names);
    test::EventCounter events(*folder, KavioFolder::kContentsChanged, true);
    folder->Sort(KavioFolderSortTestKey::Rnd, KavioFolderSortTestOrder::Asc);
    const QStringList first = ItemNames(*folder);
    folder->Sort(KavioFolderSortTestKey::Rnd, KavioFolderSortTestOrder::Asc);
    const QStringList second = ItemNames(*folder);
    EXPECT_EQ(first.size(), 40);
    EXPECT_NE(first, second);
    EXPECT_NE(first, names);
    EXPECT_EQ(events.Count(), 2);
}

TEST_F(FolderSortTest, AnEmptyFolderStillStampsAndFires) {
    auto folder = Folder(Root());
    ASSERT_EQ(folder->Count(), 0);
    test::EventCounter events(*folder, KavioFolder::kContentsChanged);
    folder->Sort(KavioFolderSortTestKey::Name, KavioFolderSortTestOrder::Asc);
    EXPECT_EQ(events.Count(), 1);
    EXPECT_EQ(folder->changed.load(), 1);
    EXPECT_GT(folder->GetLastLoadTime(), 0);
}

TEST_F(FolderSortTest, ListenersSeeThePreviousKeyWhileTheSortFires) {
    auto folder = FolderOf({"b.jpg", "a.jpg"});
    KavioFolderMng::KavioFolderSortKey seen = KavioFolderSortTestKey::None;
    folder->AddEventListener(MivoEventQue::NewListener([&] { seen = folder->SortKey(); }),
                             KavioFolder::kContentsChanged);
    folder->Sort(KavioFolderSortTestKey::Dir, KavioFolderSortTestOrder::Asc);
    EXPECT_EQ(seen, KavioFolderSortTestKey::Name);
    EXPECT_EQ(folder->SortKey(), KavioFolderSortTestKey::Dir);
}

TEST_F(FolderSortTest, SortingOnAWorkerIsRefusedAndReported) {
    auto folder = FolderOf({"b.jpg", "a.jpg"});
    test::SyslogCapture log;
    std::thread worker([&] { folder->Sort(KavioFolderSortTestKey::Name, KavioFolderSortTestOrder::Asc); });
    worker.join();
    EXPECT_TRUE(log.Contains(QStringLiteral("sender=KavioFolder.Sort,msg=Fail to sort : ")));
    EXPECT_EQ(ItemNames(*folder), (QStringList{"b.jpg", "a.jpg"}));
    EXPECT_EQ(folder->SortKey(), KavioFolderSortTestKey::Name);
    EXPECT_EQ(folder->SortOrder(), KavioFolderSortTestOrder::Asc);
}

TEST_F(FolderSortTest, BigFoldersReadTheirKeysInParallelWithTheSameResult) {
    // More items than the parallel threshold, sizes in reverse name order.
    const int n = 3000;
    for (int i = 0; i < n; ++i)
        ASSERT_TRUE(test::WriteFile(At(QStringLiteral("f%1").arg(i, 4, 10, QLatin1Char('0'))), QByteArray(n - i, 'x')));
    auto folder = Folder(Root());
    ASSERT_EQ(folder->Count(), n);
    folder->Sort(KavioFolderSortTestKey::Size, KavioFolderSortTestOrder::Asc);
    for (int i = 1; i <= n; ++i)
        ASSERT_EQ(folder->GetContentsAtNum(i)->DisplayName(), QStringLiteral("f%1").arg(n - i, 4, 10, QLatin1Char('0')));
}

// Stamps are kept on local file systems whose folders changed more than a
// quarter of a second before the listing.
bool Stampable(const FolderItem& folder) {
    struct statfs fs;
    if (::statfs(folder.PathBytes().constData(), &fs) != 0) return false;
    const unsigned long type = static_cast<unsigned long>(fs.f_type);
    return type == EXT4_SUPER_MAGIC || type == XFS_SUPER_MAGIC || type == BTRFS_SUPER_MAGIC || type == TMPFS_MAGIC ||
           type == F2FS_SUPER_MAGIC;
}
void LetTheFolderAge() { std::this_thread::sleep_for(std::chrono::milliseconds(350)); }

TEST_F(FolderSortTest, AListingStampHoldsUntilTheFoldersEntriesChange) {
    if (!Stampable(Root())) GTEST_SKIP() << "no listing stamps on this file system";
    Files({"a.jpg", "b.jpg", "other/x.jpg"});
    ASSERT_EQ(symlink(At("other").PathBytes().constData(), At("linked").PathBytes().constData()), 0);
    const KavioFolderLoaderRef loader = KavioFolderLoader::CreateDefault();
    ListingStamp stamp;
    loader->LoadAsKavioFileStamped(Root(), stamp);
    EXPECT_FALSE(stamp.valid) << "changed a moment ago";

    struct Case {
        const char* what;
        QString folder; // listed
        std::function<void()> change;
        bool holds;
    } cases[] = {
        {"a file's contents", "", [&] { ASSERT_TRUE(test::WriteFile(At("a.jpg"), "longer contents")); }, true},
        {"a file added", "", [&] { Files({"c.jpg"}); }, false},
        {"a file removed", "", [&] { ASSERT_EQ(At("c.jpg").Delete(), 0); }, false},
        {"a file renamed", "", [&] { ASSERT_EQ(::rename(At("b.jpg").PathBytes().constData(), At("d.jpg").PathBytes().constData()), 0); }, false},
        {"the link turned to another folder", "linked",
         [&] {
             ASSERT_TRUE(test::WriteFile(At("third/y.jpg")));
             ASSERT_EQ(::unlink(At("linked").PathBytes().constData()), 0);
             ASSERT_EQ(symlink(At("third").PathBytes().constData(), At("linked").PathBytes().constData()), 0);
         },
         false},
    };
    for (const Case& c : cases) {
        const FolderItem listed = c.folder.isEmpty() ? Root() : At(c.folder);
        LetTheFolderAge();
        loader->LoadAsKavioFileStamped(listed, stamp);
        ASSERT_TRUE(stamp.valid) << c.what;
        EXPECT_EQ(stamp.folder, listed.PathBytes()) << c.what;
        EXPECT_TRUE(stamp.StillHolds()) << c.what;
        c.change();
        EXPECT_EQ(stamp.StillHolds(), c.holds) << c.what;
    }
}

// The order of ObjectSort's texts, stable over the given order.
QStringList TextOrder(QStringList names) {
    std::stable_sort(names.begin(), names.end(),
                     [](const QString& a, const QString& b) { return ObjectSort::CompareText(a, b) < 0; });
    return names;
}

TEST_F(FolderSortTest, ANameSortOfAListedFolderKeepsTheTextOrderAndDropsWhatWentAway) {
    // Printable ASCII names (compared by their bytes in place), then names
    // of other letters and bytes that are no UTF-8 (compared as texts); each
    // in a folder listed once its entries are old enough to be stamped, and
    // sorted again after one of them went away.
    const QList<QList<QByteArray>> sets = {
        {"b.jpg", "A.jpg", "a.jpg", "IMG_10.jpg", "img_9.jpg", "a b", "a-b", "a_b", "~x", "(1)", "Zeta", "zeta"},
        {"b.jpg", "A.jpg", "\xc3\xbc" "ber.jpg", "U.jpg", "a\xff.jpg", "\xc3\xa9t\xc3\xa9.jpg", "z.jpg"},
    };
    for (int s = 0; s < sets.size(); ++s) {
        const FolderItem root = At(QString::number(s));
        ASSERT_TRUE(test::MakeFolder(root));
        for (const QByteArray& name : sets[s]) {
            // By its exact bytes: some are no UTF-8.
            const int fd = ::open(root.ChildBytes(name).PathBytes().constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
            ASSERT_GE(fd, 0) << name.constData();
            ASSERT_EQ(::write(fd, name.constData(), size_t(name.size())), ssize_t(name.size()));
            ::close(fd);
        }
        LetTheFolderAge();
        auto folder = Folder(root, nullptr, true);
        ASSERT_EQ(folder->Count(), sets[s].size());
        const QStringList listed = ItemNames(*folder);
        folder->Sort(KavioFolderSortTestKey::Name, KavioFolderSortTestOrder::Asc);
        EXPECT_EQ(ItemNames(*folder), TextOrder(listed)) << "set " << s;

        ASSERT_EQ(root.ChildBytes(sets[s][1]).Delete(), 0);
        folder->Sort(KavioFolderSortTestKey::Name, KavioFolderSortTestOrder::Desc);
        // Once the sort's look on a worker has seen it gone.
        EXPECT_TRUE(test::WaitUntil([&] { return folder->Count() == sets[s].size() - 1; })) << "set " << s;
        QStringList left = TextOrder(listed);
        left.removeOne(root.ChildBytes(sets[s][1]).DisplayName());
        std::reverse(left.begin(), left.end());
        EXPECT_EQ(ItemNames(*folder), left) << "set " << s;
    }
}

} // namespace
} // namespace kavio
