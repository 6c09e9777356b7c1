// Facts read once: a folder load asks the file system once per child, the
// objects keep what the listing read, and a sort asks nothing more per item. The queries are counted through the one stat call FolderItem makes.
#include "FolderFixture.h"
#include "model/KavioFolderLoader.h"

#include <QtCore/QHash>
#include <mutex>

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kavio {
namespace {

using test::FolderFixture;
using Key = KavioFolderMng::KavioFolderSortKey;
using Order = KavioFolderMng::KavioFolderSortOrder;

// Queries by the last part of the path asked for (a name relative to an open
// folder, or a whole path).
struct StatCounts {
    std::mutex mutex;
    QHash<QByteArray, int> byName;

    static StatCounts& Instance() {
        static StatCounts counts;
        return counts;
    }
    static int Call(int dirfd, const char* path, int flags, unsigned int mask, struct statx* buffer) {
        QByteArray name(path);
        name = name.mid(name.lastIndexOf('/') + 1);
        {
            StatCounts& c = Instance();
            std::lock_guard lock(c.mutex);
            ++c.byName[name];
        }
        return ::statx(dirfd, path, flags, mask, buffer);
    }
    void Reset() {
        std::lock_guard lock(mutex);
        byName.clear();
    }
    int Of(const QByteArray& name) {
        std::lock_guard lock(mutex);
        return byName.value(name);
    }
};

class FolderFactsTest : public FolderFixture {
protected:
    // More files than one thread wraps, so the parallel paths run too.
    static constexpr int kFiles = 1500;

    void SetUp() override {
        FolderFixture::SetUp();
        for (int i = 0; i < kFiles; ++i) {
            const QByteArray path = Root().PathBytes() + "/" + Name(i);
            const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
            ASSERT_GE(fd, 0);
            ::close(fd);
        }
        counts().Reset();
        FolderItem::SetStatCall(&StatCounts::Call);
    }
    void TearDown() override {
        FolderItem::SetStatCall(nullptr);
        FolderFixture::TearDown();
    }
    static QByteArray Name(int i) { return "IMG_" + QByteArray::number(i) + ".jpg"; }
    static StatCounts& counts() { return StatCounts::Instance(); }

    // The children asked about other than `expected` times: "name=count" each.
    QStringList Deviations(int expected) {
        QStringList out;
        for (int i = 0; i < kFiles; ++i) {
            const int n = counts().Of(Name(i));
            if (n != expected) out << QStringLiteral("%1=%2").arg(QString::fromLatin1(Name(i))).arg(n);
        }
        return out;
    }
};

TEST_F(FolderFactsTest, AFolderLoadAsksOncePerChildAndTheObjectsKeepTheFacts) {
    auto folder = Folder(Root(), nullptr, true);
    ASSERT_EQ(folder->Count(), kFiles);
    EXPECT_EQ(Deviations(1), QStringList());

    // The objects hold what the listing read: no more queries for the time.
    counts().Reset();
    const KavioFileRef first = folder->GetContentsAtNum(1);
    const double seen = first->GetLastUpdateTime();
    EXPECT_EQ(seen, first->LastKnownItem().Stat().modifiedTime.TotalSeconds());
    counts().Reset();
    (void)folder->GetContentsAtNum(2)->GetLastUpdateTime();
    EXPECT_EQ(Deviations(0), QStringList());
}

// A load and a sort together ask each child once, whatever the key: the
// sort weighs what the listing read. The folder changed a moment ago, so no
// listing stamp vouches for its items: the sort lists it to know they are
// still there.
TEST_F(FolderFactsTest, ALoadAndASortAskEachChildOnceWhateverTheKey) {
    for (const Key key : {Key::Name, Key::Ext, Key::Size, Key::CDate, Key::ModfDate, Key::Dir, Key::Label, Key::Rnd}) {
        counts().Reset();
        auto folder = Folder(Root(), nullptr, true);
        ASSERT_EQ(folder->Count(), kFiles);
        folder->Sort(key, Order::Desc);
        EXPECT_EQ(Deviations(1), QStringList()) << int(key);
        EXPECT_EQ(folder->Count(), kFiles) << int(key);
    }
}

TEST_F(FolderFactsTest, ANameSortStillDropsItemsGoneFromDisk) {
    auto folder = Folder(Root(), nullptr, true);
    ASSERT_EQ(folder->Count(), kFiles);
    ASSERT_EQ(FolderItem(Root()).ChildBytes(Name(7)).Delete(), 0);
    folder->Sort(Key::Name, Order::Asc);
    // Once the sort's look on a worker has seen it gone.
    EXPECT_TRUE(test::WaitUntil([&] { return folder->Count() == kFiles - 1; }));
    EXPECT_EQ(folder->GetItemNum(QString::fromLatin1(Name(7)), 1), 0);
}

// Which items are still there comes from one listing of the folder: an item
// gone drops out, one renamed is found through its bookmark and weighed as it
// is now.
TEST_F(FolderFactsTest, ASortBySizeDropsItemsGoneAndFollowsOneRenamed) {
    auto folder = Folder(Root(), nullptr, true);
    ASSERT_EQ(folder->Count(), kFiles);
    for (int n = 1; n <= kFiles; ++n)
        if (folder->GetContentsAtNum(n)->LastKnownItem() == Root().ChildBytes(Name(8)))
            folder->GetContentsAtNum(n)->CreateAlias();
    ASSERT_EQ(FolderItem(Root()).ChildBytes(Name(7)).Delete(), 0);
    ASSERT_EQ(::rename(Root().ChildBytes(Name(8)).PathBytes().constData(),
                       Root().ChildBytes("renamed.jpg").PathBytes().constData()),
              0);
    ASSERT_EQ(::truncate(Root().ChildBytes("renamed.jpg").PathBytes().constData(), 10), 0);
    folder->Sort(Key::Size, Order::Desc);
    // Once the sort's look on a worker has seen them.
    ASSERT_TRUE(test::WaitUntil([&] { return folder->Count() == kFiles - 1; }));
    EXPECT_EQ(folder->GetContentsAtNum(1)->DisplayName(), QStringLiteral("renamed.jpg"));
    EXPECT_EQ(folder->GetItemNum(QString::fromLatin1(Name(7)), 1), 0);
}

TEST_F(FolderFactsTest, ANameSortKeysAnItemRenamedOnDiskByItsNewName) {
    auto folder = Folder(Root(), nullptr, true);
    ASSERT_EQ(folder->Count(), kFiles);
    // Renamed behind the folder's back: the listing no longer holds the old
    // name, the item is found again through its bookmark and sorts by the
    // name it has now.
    for (int n = 1; n <= kFiles; ++n)
        if (folder->GetContentsAtNum(n)->LastKnownItem() == Root().ChildBytes(Name(7)))
            folder->GetContentsAtNum(n)->CreateAlias();
    ASSERT_EQ(::rename(Root().ChildBytes(Name(7)).PathBytes().constData(),
                       Root().ChildBytes("zz_renamed.jpg").PathBytes().constData()),
              0);
    // Once the sort's look on a worker has found it.
    folder->Sort(Key::Name, Order::Asc);
    EXPECT_TRUE(test::WaitUntil(
        [&] { return folder->GetContentsAtNum(kFiles)->DisplayName() == QStringLiteral("zz_renamed.jpg"); }));
    ASSERT_EQ(folder->Count(), kFiles);
    folder->Sort(Key::Name, Order::Desc);
    EXPECT_TRUE(test::WaitUntil(
        [&] { return folder->GetContentsAtNum(1)->DisplayName() == QStringLiteral("zz_renamed.jpg"); }));
}

TEST_F(FolderFactsTest, AReloadAsksOncePerChildKeepsTheObjectsAndSeesAChange) {
    const KavioFolderLoaderRef loader = KavioFolderLoader::CreateDefault();
    const std::vector<KavioFileRef> before = loader->LoadAsKavioFile(Root());
    ASSERT_EQ(before.size(), size_t(kFiles));
    const FolderItem changed = Root().ChildBytes(Name(3));
    ASSERT_TRUE(test::WriteFile(changed, "longer now"));
    KavioFileRef changedObject;
    for (const KavioFileRef& f : before)
        if (f->LastKnownItem() == changed) changedObject = f;
    ASSERT_TRUE(changedObject);
    const double oldTime = changedObject->GetLastUpdateTime();

    counts().Reset();
    const std::vector<KavioFileRef> after = loader->ReloadAsKavioFile(Root(), before);
    EXPECT_EQ(Deviations(1), QStringList());
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i) EXPECT_EQ(after[i], before[i]) << i;
    EXPECT_EQ(changedObject->GetLastUpdateTime(), changed.Stat().modifiedTime.TotalSeconds());
    EXPECT_GE(changedObject->GetLastUpdateTime(), oldTime);
    // What the reload saw is what Update sees: no change left to find.
    EXPECT_FALSE(changedObject->Update());
}

} // namespace
} // namespace kavio
