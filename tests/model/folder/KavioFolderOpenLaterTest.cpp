// A folder window's folder (made under KavioFolder::OpenedLater) asks its
// disk nothing on the main thread: a worker reads its facts and lists it,
// and the main thread installs the list as a reload's.
#include "FolderFixture.h"

#include "model/KavioFolderLoader.h"
#include "model/ModelClasses.h"
#include "core/archive/ArchiveService.h"
#include "core/archive/DictionaryServices.h"
#include "support/MainThreadFsCalls.h"
#include "support/SlowMount.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace kavio {
namespace {

using test::CountingFolder;
using test::FolderFixture;
using SortKey = KavioFolderMng::KavioFolderSortKey;
using SortOrder = KavioFolderMng::KavioFolderSortOrder;

QStringList NamesOf(const KavioFolder::ContentsRef& items) {
    QStringList names;
    for (const KavioFileRef& f : *items) names << f->LastKnownItem().Name();
    return names;
}

class FolderOpenLaterTest : public FolderFixture {
protected:
    std::shared_ptr<CountingFolder> OpenedLater(const FolderItem& item, KavioFolderLoaderRef loader = nullptr) {
        const KavioFolder::OpenedLater later;
        return Folder(item, std::move(loader));
    }
};

// On a disk that does not answer: the folder is made, named and asked for
// its items at once, without a call on the disk; it shows empty and
// opening. Once the disk answers, the list comes sorted by the folder's own
// key, as a reload's does, with the facts the worker read.
TEST_F(FolderOpenLaterTest, OnAHungDiskTheFolderAnswersAtOnceAndFillsOnceReleased) {
    test::SlowMount disk(test::SlowMount::Hang::All);
    if (!disk.Mounted()) GTEST_SKIP() << disk.Why().toStdString();
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) test::WriteAll(disk.Source() + "/" + name, "x");
    disk.Hang();
    test::SlowMountWatchdog watchdog(disk, std::chrono::seconds(5));
    std::shared_ptr<CountingFolder> folder;
    int count = -1;
    QString name;
    const std::vector<test::FsCall> calls = test::MainThreadFsCalls([&] {
        folder = OpenedLater(FolderItem(disk.Path()));
        folder->SetSortOrder(SortOrder::Desc);
        count = folder->Count();
        folder->SelectAll();
        name = folder->LastKnownDisplayName();
        folder->Update();
    });
    EXPECT_TRUE(watchdog.Returned()) << "the main thread waited for the disk";
    EXPECT_TRUE(calls.empty()) << test::Describe(calls);
    ASSERT_TRUE(folder);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(name, QFileInfo(disk.Path()).fileName());
    EXPECT_TRUE(folder->IsOpening());
    EXPECT_TRUE(folder->LastKnownExists());
    EXPECT_EQ(folder->opened.load(), 0) << "opened before its facts were read";

    disk.Release();
    ASSERT_TRUE(test::WaitUntil([&] { return !folder->IsOpening(); }));
    EXPECT_EQ(NamesOf(folder->Snapshot()), QStringList({"c.jpg", "b.jpg", "a.jpg"}));
    EXPECT_EQ(folder->opened.load(), 1);
    EXPECT_GT(folder->changed.load(), 0) << "installed as a reload's list";
    EXPECT_GT(folder->GetLastLoadTime(), 0);
    EXPECT_TRUE(folder->LastKnownPermissions().known);
    EXPECT_EQ(folder->ListingError(), 0);
    // The facts taken are the ones first seen: the next look finds nothing new.
    EXPECT_FALSE(folder->Update());

    // Asked for an item by name on the main thread (a selection after a
    // rename), the folder answers from its items as last seen: the disk,
    // hung again, is not asked.
    disk.Hang();
    test::SlowMountWatchdog again(disk, std::chrono::seconds(5));
    int found = -1;
    const std::vector<test::FsCall> byName =
        test::MainThreadFsCalls([&] { found = folder->GetItemNum(QStringLiteral("b.jpg"), 1); });
    EXPECT_TRUE(again.Returned()) << "the main thread waited for the disk";
    EXPECT_TRUE(byName.empty()) << test::Describe(byName);
    EXPECT_EQ(found, 2);
    disk.Release();
}

// A loader that holds its listing until the test lets it go.
class HeldLoader : public KavioFolderLoader {
public:
    QList<ListedChild> Listing(const FolderItem& folder) const override {
        {
            std::unique_lock lock(mutex_);
            listing_ = true;
            changed_.notify_all();
            changed_.wait_for(lock, std::chrono::seconds(5), [this] { return released_; });
        }
        return KavioFolderLoader::Listing(folder);
    }
    bool WaitListing() {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(5), [this] { return listing_; });
    }
    void Release() {
        std::lock_guard lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }
    bool Released() const {
        std::lock_guard lock(mutex_);
        return released_;
    }

private:
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    mutable bool listing_ = false;
    bool released_ = false;
};

// While the open's worker lists, the main thread's questions answer what is
// known instead of waiting for that listing; another thread asking waits
// for it and gets the same list; a list given meanwhile stays.
TEST_F(FolderOpenLaterTest, TheMainThreadNeverWaitsForTheOpensListing) {
    Files({"a.jpg", "b.jpg"});
    const auto loader = std::make_shared<HeldLoader>();
    const auto folder = OpenedLater(Root(), loader);
    ASSERT_TRUE(loader->WaitListing());
    EXPECT_EQ(folder->Count(), 0);
    EXPECT_EQ(folder->GetContentsAtNum(1), nullptr);
    EXPECT_FALSE(loader->Released()) << "the main thread waited for the listing";

    int counted = -1;
    std::thread other([&] { counted = folder->Count(); });
    loader->Release();
    other.join();
    EXPECT_EQ(counted, 2) << "a worker waits for the listing under way";
    ASSERT_TRUE(test::WaitUntil([&] { return !folder->IsOpening(); }));
    EXPECT_EQ(NamesOf(folder->Items()), QStringList({"a.jpg", "b.jpg"}));
}

TEST_F(FolderOpenLaterTest, AListGivenWhileTheOpenListsStays) {
    Files({"a.jpg", "b.jpg"});
    const auto loader = std::make_shared<HeldLoader>();
    const auto folder = OpenedLater(Root(), loader);
    ASSERT_TRUE(loader->WaitListing());
    folder->SetContents({KavioFile::New(At("a.jpg"))}, false);
    loader->Release();
    ASSERT_TRUE(test::WaitUntil([&] { return !folder->IsOpening(); }));
    EXPECT_EQ(NamesOf(folder->Items()), QStringList({"a.jpg"}));
}

// What the worker finds instead of a folder: nothing is listed, the folder
// is seen gone (the window's look then moves on), and nothing is asked
// again on the main thread.
TEST_F(FolderOpenLaterTest, AnItemThatIsNoFolderIsSeenGoneAndListsNothing) {
    Files({"file.jpg"});
    const struct {
        const char* what;
        FolderItem item;
    } cases[] = {{"missing", At("gone")}, {"a file", At("file.jpg")}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto folder = OpenedLater(c.item);
        EXPECT_TRUE(folder->LastKnownExists());
        ASSERT_TRUE(test::WaitUntil([&] { return !folder->IsOpening(); }));
        EXPECT_FALSE(folder->LastKnownExists());
        EXPECT_EQ(folder->Count(), 0);
        EXPECT_TRUE(folder->IsItemLoaded());
        EXPECT_EQ(folder->opened.load(), 1);
    }
}

// A saved window's folder restored for its item alone asks its disk nothing.
TEST_F(FolderOpenLaterTest, AFolderRestoredForItsItemAloneAsksItsDiskNothing) {
    test::SlowMount disk(test::SlowMount::Hang::All);
    if (!disk.Mounted()) GTEST_SKIP() << disk.Why().toStdString();
    test::WriteAll(disk.Source() + "/a.jpg", "x");
    ModelClasses::RegisterArchiveClasses();
    auto dict = Dictionary::Create();
    dict->SetValue(QStringLiteral("folder"), Variant(KavioFolder::New(FolderItem(disk.Path()))));
    const QByteArray archive = DictionaryServices::Dictionary_Description(dict);
    disk.Hang();
    test::SlowMountWatchdog watchdog(disk, std::chrono::seconds(5));
    KavioFolderRef restored;
    const std::vector<test::FsCall> calls = test::MainThreadFsCalls([&] {
        const KavioFolder::ListingDeferred deferred;
        const DictionaryRef back = DictionaryServices::Dictionary_InitDictWithArchive(archive);
        restored = back->Lookup(QStringLiteral("folder"), Variant()).ObjectAs<KavioFolder>();
    });
    EXPECT_TRUE(watchdog.Returned()) << "the restore waited for the disk";
    EXPECT_TRUE(calls.empty()) << test::Describe(calls);
    ASSERT_TRUE(restored);
    EXPECT_EQ(restored->LastKnownItem().PathBytes(), FolderItem(disk.Path()).PathBytes());
    EXPECT_FALSE(restored->IsItemLoaded());
}

} // namespace
} // namespace kavio
