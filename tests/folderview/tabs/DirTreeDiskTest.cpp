// The folder tree and its disk: opening rows, walking down to a folder,
// refreshing and painting ask the disk nothing on the main thread, and a
// disk that does not answer holds only the rows it lists.
#include "folderview/tabs/FolderViewerDirTree.h"

#include "core/threads/BackgroundThread.h"
#include "style/KavioStyleMng.h"
#include "support/MainThreadFsCalls.h"
#include "support/SlowMount.h"
#include "support/TestSupport.h"
#include "support/TreeListings.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>

using namespace kavio;

namespace {

// The style manager's state is static, so it is reset on both sides of a test, and the tree is
// hidden before the second reset.
class DirTreeDiskTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        KavioStyleMng::ResetForTesting();
    }
    void TearDown() override {
        tree_.hide();
        KavioStyleMng::ResetForTesting();
    }
    // The tree's one volume, shown under the caption "Disk".
    void ShowVolume(const QString& path) {
        // The source is a pair of functions: one lists the volumes, the other names them. The
        // fixed caption spares the tests the random name of the temporary folder.
        tree_.SetVolumeSource({[path] { return QList<FolderItem>{FolderItem(path)}; },
                               [](const FolderItem&) { return QStringLiteral("Disk"); }});
        tree_.resize(240, 300);
        tree_.show();
    }
    // The captions come out flat in display order, so the children of an open row follow it
    // directly and depth does not show.
    QStringList Captions() const {
        QStringList out;
        for (int row = 0; row < tree_.ListCount(); ++row) out << tree_.RowItem(row)->text(0);
        return out;
    }

    // Members are destroyed in reverse order, so the tree goes before the temporary folder it
    // lists.
    test::ScopedXdgHome xdg_;
    QTemporaryDir dir_;
    FolderViewerDirTree tree_;
};

} // namespace

TEST_F(DirTreeDiskTest, OpeningWalkingRefreshingAndPaintingAskTheDiskNothingOnTheMainThread) {
    // Without the guard no call would be recorded, and the check would pass without having proved
    // anything.
    if (!test::FsGuardWatching()) GTEST_SKIP() << "a build without the main thread's file-system guard";
    for (const char* name : {"vol/a/inner", "vol/b", "vol/c"}) ASSERT_TRUE(QDir().mkpath(dir_.filePath(name)));
    test::WriteAll(dir_.filePath("vol/a/picture.jpg"), "not read");
    ShowVolume(dir_.filePath("vol"));
    bool came = false;
    // Only what runs inside the lambda is recorded; the folders the test makes itself are created
    // outside it and do not count.
    std::vector<test::FsCall> calls = test::MainThreadFsCalls([&] {
        tree_.Init(false);
        tree_.SetRowExpanded(0, true);
        // The listing asked for one line earlier need not have come yet, so the rows of "a" and
        // "inner" may not exist and the walk has to continue as they arrive.
        tree_.SetFolderItem(FolderItem(dir_.filePath("vol/a/inner")));
        came = test::TreeListingsCame(tree_);
        (void)tree_.viewport()->grab(); // every row's icon
    });
    ASSERT_TRUE(came);
    // Made between the two recordings, this folder can appear in the rows only through UpdateList.
    ASSERT_TRUE(QDir().mkpath(dir_.filePath("vol/d")));
    const std::vector<test::FsCall> later = test::MainThreadFsCalls([&] {
        tree_.UpdateList();
        tree_.UpdateSelectedRow();
        came = test::TreeListingsCame(tree_);
        (void)tree_.viewport()->grab();
    });
    calls.insert(calls.end(), later.begin(), later.end());
    // rfind with position 0 gives 0 only for a path that starts with the temporary folder, so
    // calls to places outside it are allowed.
    for (const test::FsCall& call : calls)
        EXPECT_NE(call.path.rfind(dir_.path().toStdString(), 0), 0u) << test::Describe({call});
    ASSERT_TRUE(came);
    // "inner" appears because walking to the folder opened "a", although the test expanded only
    // the volume.
    EXPECT_EQ(Captions(), (QStringList{"Disk", "a", "inner", "b", "c", "d"}));
    EXPECT_EQ(tree_.GetFolderItem(), FolderItem(dir_.filePath("vol/a/inner"))) << "the walk went on as rows came";
    ASSERT_TRUE(tree_.GetItemForRow(1)->Icon) << "painted from the facts the listing knew";
}

TEST_F(DirTreeDiskTest, ADiskThatDoesNotAnswerHoldsOnlyItsOwnRows) {
    test::SlowMount disk(test::SlowMount::Hang::All);
    if (!disk.Mounted()) GTEST_SKIP() << disk.Why().toStdString();
    // The folders are made through Source() before the hang begins, while the tree is given
    // Path(), the side that stops answering.
    ASSERT_TRUE(QDir().mkpath(disk.Source() + "/sub/deeper"));
    ASSERT_TRUE(QDir().mkpath(disk.Source() + "/other"));
    ShowVolume(disk.Path());
    disk.Hang();
    {
        // Should the tree wait for the disk after all, the disk answers after
        // a while, and the test fails instead of hanging.
        test::SlowMountWatchdog watchdog(disk, std::chrono::seconds(5));
        tree_.Init(false);
        tree_.SetRowExpanded(0, true);
        tree_.SetFolderItem(FolderItem(disk.FilePath("sub/deeper")));
        tree_.UpdateList();
        (void)tree_.viewport()->grab();
        QCoreApplication::processEvents();
        EXPECT_TRUE(watchdog.Returned()) << "the tree waited for the disk";
    }
    EXPECT_EQ(Captions(), (QStringList{"Disk"})) << "no children before the disk answers";
    // The row stays open and marked as listing while it waits. Nothing is selected, since the row
    // to select does not exist yet.
    EXPECT_TRUE(tree_.RowExpanded(0));
    EXPECT_TRUE(tree_.NodeForRow(0)->IsListing());
    EXPECT_EQ(tree_.ListIndex(), -1);

    // From here on the tree gets no new request: the pending listing and the interrupted walk must
    // complete by themselves, down to "deeper".
    disk.Release();
    ASSERT_TRUE(test::TreeListingsCame(tree_));
    EXPECT_EQ(Captions(), (QStringList{"Disk", "other", "sub", "deeper"}));
    EXPECT_EQ(tree_.GetFolderItem(), FolderItem(disk.FilePath("sub/deeper")));
}

// A node let go while its listing is on its way: the late answer is dropped.
TEST_F(DirTreeDiskTest, AnAnswerForARowNoLongerShownIsDropped) {
    test::SlowMount disk(test::SlowMount::Hang::All);
    if (!disk.Mounted()) GTEST_SKIP() << disk.Why().toStdString();
    ASSERT_TRUE(QDir().mkpath(disk.Source() + "/sub"));
    ShowVolume(disk.Path());
    disk.Hang();
    {
        test::SlowMountWatchdog watchdog(disk, std::chrono::seconds(5));
        tree_.Init(false);
        tree_.SetRowExpanded(0, true);
        EXPECT_TRUE(watchdog.Returned()) << "the tree waited for the disk";
    }
    // A weak pointer does not keep the node alive, so its expiry after clear() shows that the
    // pending listing does not own the node either.
    std::weak_ptr<MivoFolderTreeListItem> node = tree_.NodeForRow(0);
    tree_.clear();
    EXPECT_TRUE(node.expired());
    disk.Release();
    QCoreApplication::processEvents();
    // The order matters: the threads must have ended, and events must run once more after that, so
    // that an answer posted at the last moment has been delivered before the rows are counted.
    // Otherwise an empty tree would prove little.
    EXPECT_TRUE(test::WaitUntil([] { return BackgroundThreadsRunning() == 0; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(tree_.ListCount(), 0);
}
