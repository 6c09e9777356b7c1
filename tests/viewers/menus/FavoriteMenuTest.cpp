// The Favourites menu over the favourites pick-up list in a temporary
// settings folder: the entries newest first above the two fixed items,
// rebuilt whenever the list's file changes and only then, whether each entry
// is there asked off the main thread.
#include "MenuFakes.h"

#include "model/kinds/KavioPickUpFolder.h"
#include "support/MainThreadFsCalls.h"
#include "support/TestSupport.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace kavio {
namespace {

using namespace viewer_test;
namespace KVM = KavioViewersMng;

class FavoriteMenuTest : public MenusFixture {
protected:
    void SetUp() override {
        MenusFixture::SetUp();
        // Read on its open's worker, as the program has it.
        favorites = std::dynamic_pointer_cast<KavioPickUpFolder>(SpFolders::Favorite());
        ASSERT_NE(favorites, nullptr);
        ASSERT_TRUE(test::WaitUntil([&] { return !favorites->IsOpening(); }));
    }
    QStringList Expected(const QStringList& names) const {
        return names + QStringList({"-", MC::OpenFavorite()});
    }
    // Gives the list's file this modification time: second T, the nanoseconds.
    void SetFileTime(long nanoseconds) {
        const struct timespec times[2] = {{1700000000, nanoseconds}, {1700000000, nanoseconds}};
        ASSERT_EQ(::utimensat(AT_FDCWD, favorites->TrueFolderItem().PathBytes().constData(), times, 0), 0);
    }
    KavioPickUpFolderRef favorites;
    BarMenus bar;
};

TEST_F(FavoriteMenuTest, EntriesNewestFirstAboveTheFixedItems) {
    const FolderItem a = MakeFolder("A"), b = MakeFolder("B"), c = MakeFolder("C");
    ASSERT_EQ(favorites->MoveFInto({a, b, c}), 0);
    KVM::CreateFavoriteMenu(); // found by name
    EXPECT_EQ(Texts(bar.favorite), Expected({"C", "B", "A"}));
    auto* first = qobject_cast<FileMenuItem*>(bar.favorite.actions().first());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Tag(), c);

    ASSERT_TRUE(QDir(b.NativePath()).removeRecursively());
    ASSERT_TRUE(favorites->SavePickup());
    KVM::CreateFavoriteMenu(&bar.favorite);
    EXPECT_EQ(Settled(bar.favorite, Expected({"C", "A"})), Expected({"C", "A"}))
        << "an entry a worker found deleted is left out";
    KVM::CreateFavoriteMenu(&bar.favorite);
    EXPECT_EQ(Texts(bar.favorite), Expected({"C", "A"})) << "and stays out";
}

TEST_F(FavoriteMenuTest, BuildingTheMenuAsksNoEntrysDisk) {
    if (!test::FsGuardWatching()) GTEST_SKIP() << "a build without the main thread's file-system guard";
    // The enabling pass builds the menu at every selection change: an entry
    // on a disk that hangs must not hold the windows.
    const FolderItem a = MakeFolder("A"), b = MakeFolder("B");
    ASSERT_EQ(favorites->MoveFInto({a, b}), 0);
    ASSERT_TRUE(QDir(a.NativePath()).removeRecursively());
    ASSERT_TRUE(favorites->SavePickup()); // a list changed since the last build
    const std::vector<test::FsCall> calls = test::MainThreadFsCalls([&] { KVM::CreateFavoriteMenu(&bar.favorite); });
    for (const test::FsCall& call : calls)
        EXPECT_NE(call.path.rfind(Home().toStdString(), 0), 0u) << test::Describe({call});
    EXPECT_EQ(Settled(bar.favorite, Expected({"B"})), Expected({"B"})) << "the gone one left out once looked at";
}

// The first menu pass comes while the list is still being read on its
// open's worker: the menu is built once the list is in, newest first
// whatever order the open gave the folder.
TEST_F(FavoriteMenuTest, AMenuAskedWhileTheListIsReadIsBuiltOnceItIsIn) {
    ASSERT_EQ(favorites->MoveFInto({MakeFolder("B"), MakeFolder("A")}), 0);
    favorites.reset();
    SpFolders::ResetForTesting(); // the next run
    const auto reading = std::dynamic_pointer_cast<KavioPickUpFolder>(SpFolders::Favorite());
    ASSERT_NE(reading, nullptr);
    ASSERT_TRUE(reading->IsOpening());
    KVM::CreateFavoriteMenu(&bar.favorite);
    KVM::CreateFavoriteMenu(&bar.favorite); // every pass meanwhile
    EXPECT_EQ(Texts(bar.favorite), Expected({}));
    EXPECT_EQ(Settled(bar.favorite, Expected({"A", "B"})), Expected({"A", "B"}));
}

TEST_F(FavoriteMenuTest, AnUnchangedListIsNotRebuilt) {
    ASSERT_EQ(favorites->MoveFInto({MakeFolder("A")}), 0);
    KVM::CreateFavoriteMenu(&bar.favorite);
    const QList<QAction*> before = bar.favorite.actions();
    KVM::CreateFavoriteMenu(&bar.favorite);
    EXPECT_EQ(bar.favorite.actions(), before) << "the very same items";

    ASSERT_EQ(favorites->MoveFInto({MakeFolder("B")}), 0);
    KVM::CreateFavoriteMenu(&bar.favorite);
    EXPECT_EQ(Texts(bar.favorite), Expected({"B", "A"}));
}

TEST_F(FavoriteMenuTest, TwoChangesWithinOneSecondAreBothSeen) {
    ASSERT_EQ(favorites->MoveFInto({MakeFolder("A1")}), 0);
    SetFileTime(100);
    KVM::CreateFavoriteMenu(&bar.favorite);
    EXPECT_EQ(Texts(bar.favorite), Expected({"A1"}));

    favorites->RemoveFromPickupByNum(1);
    ASSERT_EQ(favorites->MoveFInto({MakeFolder("B1")}), 0); // a name of the same length
    SetFileTime(200);
    KVM::CreateFavoriteMenu(&bar.favorite);
    EXPECT_EQ(Texts(bar.favorite), Expected({"B1"}));
}

TEST_F(FavoriteMenuTest, AnEmptyListLeavesTheFixedItems) {
    KVM::CreateFavoriteMenu(&bar.favorite);
    EXPECT_EQ(Texts(bar.favorite), Expected({}));
}

} // namespace
} // namespace kavio
