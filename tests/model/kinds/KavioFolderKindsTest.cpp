/*
 * Pins how the model's special folders behave from the outside: which kind the factory makes for a
 * given item, which item a finished folder answers, and what the computer folder lists. The
 * fixture replaces the system's mount table with fixed text and works inside a temporary home, so
 * results don't depend on the machine. Two of the tests run the code under a recorder of
 * main-thread file-system calls and then judge the calls it returned. Loader type and mount source
 * are process-wide settings, which is why they are put back after use.
 */
#include "core/archive/ArchiveService.h"
#include "model/kinds/KavioComputerFolder.h"
#include "model/kinds/KavioDesktopFolder.h"
#include "model/kinds/KavioSpotlightFolderMng.h"
#include "model/KavioFolderMng.h"
#include "model/kinds/KavioTrashPlaces.h"
#include "model/ModelClasses.h"
#include "platform/desktop/Trash.h"
#include "platform/files/VolumeMng.h"
#include "support/MainThreadFsCalls.h"
#include "support/TestSupport.h"
#include "runtime/RuntimeException.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <gtest/gtest.h>

using namespace kavio;

namespace {

// Positions in a folder count from 1, so the loop runs up to and including Count().
QStringList Names(KavioFolder& folder) {
    QStringList out;
    for (int i = 1; i <= folder.Count(); ++i) out << folder.GetContentsAtNum(i)->TrueFolderItem().Name();
    return out;
}

class FolderKindsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ModelClasses::RegisterArchiveClasses();
        disk_ = QDir::homePath() + "/disk";
        QDir().mkpath(disk_);
        // Rows follow the Linux mountinfo layout, with the mount point in the fifth field. The
        // computer folder must show the first and third rows and drop /proc, which gives the count
        // of 2 expected below.
        const QByteArray mounts = "22 1 8:2 / / rw,relatime shared:1 - ext4 /dev/sda2 rw\n"
                                  "23 22 0:21 / /proc rw,nosuid shared:12 - proc proc rw\n"
                                  "30 22 8:17 / " + QFile::encodeName(disk_) + " rw shared:8 - vfat /dev/sdb1 rw\n";
        // The text is captured by value because the source is called long after SetUp has
        // returned.
        VolumeMng::SetMountInfoSource([mounts] { return mounts; });
    }
    void TearDown() override { VolumeMng::SetMountInfoSource(nullptr); }
    test::ScopedXdgHome xdg_;
    QString disk_;
};

TEST_F(FolderKindsTest, FactoryChoosesTheKindPerItem) {
    ASSERT_TRUE(test::WriteAll(xdg_.Root() + "/photos/a.jpg"));
    // The two list names differ in where the extension stands: "Mine.PICKUP" ends in it, in
    // another case, and is a pick-up list, while "Mine.pickup.bak" merely contains it and stays a
    // plain folder.
    ASSERT_TRUE(test::WriteAll(xdg_.Root() + "/lists/Mine.PICKUP", ""));
    ASSERT_TRUE(test::WriteAll(xdg_.Root() + "/lists/Mine.pickup.bak", ""));
    QDir().mkpath(xdg_.Root() + "/photos/.Trash");
    // Must exist before the cases run, since the factory throws for an item that is not on disk,
    // as the last check of this test shows.
    QDir().mkpath(KavioTrashPlaces::UserTrashFiles().NativePath());
    const struct {
        FolderItem item;
        const char* kind;
    } cases[] = {
        {FolderItem(), "KavioFolder"},
        {KavioTrashPlaces::UserTrashFiles(), "KavioTrashFolder"},
        {desktop::HomeTrashFolder(), "KavioTrashFolder"},
        {FolderItem(xdg_.Root() + "/photos/.Trash"), "KavioFolder"}, // merely named so
        {KavioComputerFolder::AnchorItem(), "KavioComputerFolder"},
        {KavioDesktopFolder::DesktopFolderItem(), "KavioDesktopFolder"},
        {FolderItem(xdg_.Root() + "/lists/Mine.PICKUP"), "KavioPickUpFolder"},
        {FolderItem(xdg_.Root() + "/lists/Mine.pickup.bak"), "KavioFolder"},
        {FolderItem(xdg_.Root() + "/photos"), "KavioFolder"},
    };
    for (const auto& c : cases) {
        // Both entry points have to agree on the kind; they may differ in the loader they attach,
        // which is checked further down.
        EXPECT_EQ(KavioFolderMng::NewKavioFolder(c.item)->FullTypeName(), c.kind) << c.item.NativePath().toStdString();
        EXPECT_EQ(KavioFolderMng::NewKavioFolderForMainView(c.item)->FullTypeName(), c.kind);
    }
    // The main view's loader follows the setting; the Desktop copies its
    // filters, the Computer folder and the trash keep their own listing.
    KavioFolderMng::SetLoaderType("recursive");
    EXPECT_TRUE(KavioFolderMng::NewKavioFolderForMainView(FolderItem(xdg_.Root() + "/photos"))->Loader()->IsRecursive);
    KavioFolderMng::SetLoaderType("img");
    EXPECT_TRUE(KavioFolderMng::NewKavioFolderForMainView(KavioDesktopFolder::DesktopFolderItem())->Loader()->IsRidNoImgFile);
    // "img" would filter folders out, so still counting both mounts shows that the setting did not
    // reach this listing.
    EXPECT_EQ(KavioFolderMng::NewKavioFolderForMainView(KavioComputerFolder::AnchorItem())->Count(), 2);
    // A text file is chosen on purpose: under the "img" filter it would vanish and the count would
    // be 0.
    ASSERT_TRUE(test::WriteAll(KavioTrashPlaces::UserTrashFiles().NativePath() + "/notes.txt"));
    EXPECT_EQ(KavioFolderMng::NewKavioFolderForMainView(KavioTrashPlaces::UserTrashFiles())->Count(), 1);
    KavioFolderMng::SetLoaderType("");
    EXPECT_THROW(KavioFolderMng::NewKavioFolder(FolderItem(xdg_.Root() + "/none")), NilObjectException);
}

// What a window opens a folder by (a new window, a new tab) is the item each
// kind answers, as last seen: the search folder its own place, a pick-up
// list its file, a plain folder its path; the main thread asks no disk.
TEST_F(FolderKindsTest, EachKindsLastKnownFolderItemIsItsFolderItemAskingNothing) {
    ASSERT_TRUE(test::WriteAll(xdg_.Root() + "/photos/a.jpg"));
    ASSERT_TRUE(test::WriteAll(xdg_.Root() + "/lists/Mine.pickup", ""));
    QDir().mkpath(KavioTrashPlaces::UserTrashFiles().NativePath());
    // Built ahead of the recording, so that disk access during construction is not counted against
    // LastKnownFolderItem().
    const std::vector<KavioFolderRef> folders = {
        KavioFolderMng::NewKavioFolder(FolderItem(xdg_.Root() + "/photos")),
        KavioFolderMng::NewKavioFolder(FolderItem(xdg_.Root() + "/lists/Mine.pickup")),
        KavioFolderMng::NewKavioFolder(KavioTrashPlaces::UserTrashFiles()),
        KavioFolderMng::NewKavioFolder(KavioComputerFolder::AnchorItem()),
        KavioFolderMng::NewKavioFolder(KavioDesktopFolder::DesktopFolderItem()),
        KavioSpotlightFolderMng::KavioSpotlightFolder::New("cat"),
    };
    std::vector<FolderItem> seen;
    const std::vector<test::FsCall> calls = test::MainThreadFsCalls([&] {
        for (const KavioFolderRef& folder : folders) seen.push_back(folder->LastKnownFolderItem());
    });
    EXPECT_TRUE(calls.empty()) << test::Describe(calls);
    for (size_t i = 0; i < folders.size(); ++i) {
        SCOPED_TRACE(folders[i]->FullTypeName().toStdString());
        EXPECT_FALSE(seen[i].IsNull());
        // GetFolderItem() is called outside the recorded block, so it is free to ask the disk
        // while serving as the reference value.
        EXPECT_EQ(seen[i].NativePath().toStdString(), folders[i]->GetFolderItem().NativePath().toStdString());
    }
}

TEST_F(FolderKindsTest, FactoryAsksTheDiskAboutTheDesktopOnlyForItsCandidates) {
    // With nothing recorded, the loop over the calls would pass without checking anything, hence
    // the skip.
    if (!test::FsGuardWatching()) GTEST_SKIP() << "a build without the main thread's file-system guard";
    const QString photosPath = xdg_.Root() + "/photos";
    QDir().mkpath(photosPath);
    QDir().mkpath(QDir::homePath() + "/Desktop");
    const std::string desktop = KavioDesktopFolder::DesktopFolderItem().NativePath().toStdString();
    // Confirms the premise of the test: the desktop is a different directory from photos, so a
    // stray call on it can be told apart by path.
    ASSERT_EQ(desktop, (QDir::homePath() + "/Desktop").toStdString());
    // Each folder window asks the factory for its folder's kind: a folder
    // elsewhere is no Desktop by its path, and the only calls are on it.
    const std::vector<test::FsCall> calls = test::MainThreadFsCalls(
        [&] { EXPECT_EQ(KavioFolderMng::NewKavioFolder(FolderItem(photosPath))->FullTypeName(), "KavioFolder"); });
    // (Where the desktop's folders are, Qt reads from the desktop's own
    // settings file, which the program's guard lets pass.)
    for (const test::FsCall& call : calls) {
        const QString path = QString::fromStdString(call.path);
        if (!path.endsWith(QStringLiteral("/user-dirs.dirs"))) {
            // Compares by prefix, so calls on the folder or below it pass. With photosPath
            // "/r/photos" (9 characters), "/r/photos/a" is cut to "/r/photos" and matches, while
            // "/r/Desktop" is cut to "/r/Deskto" and fails.
            EXPECT_EQ(path.left(photosPath.size()), photosPath) << test::Describe({call});
        }
    }
    // The counterpart: an item built from the bare path, not taken from DesktopFolderItem(), is
    // still recognised as the desktop.
    EXPECT_EQ(KavioFolderMng::NewKavioFolder(FolderItem(QString::fromStdString(desktop)))->FullTypeName(),
              "KavioDesktopFolder");
}

TEST_F(FolderKindsTest, ComputerFolderListsTheFixtureMountsAndComesBackFromItsArchive) {
    KavioComputerFolderRef computer = KavioComputerFolder::New();
    EXPECT_EQ(Names(*computer).size(), 2);
    ASSERT_EQ(computer->Count(), 2);
    EXPECT_EQ(computer->GetContentsAtNum(1)->TrueFolderItem().NativePath(), "/");
    EXPECT_EQ(computer->GetContentsAtNum(2)->TrueFolderItem().NativePath(), disk_);
    EXPECT_TRUE(computer->IsChild(*computer->GetContentsAtNum(2)));
    // The root of the test's home lies somewhere below "/" but is no mount point, so being inside
    // a listed volume does not make an item a child.
    EXPECT_FALSE(computer->IsChild(*KavioFile::New(FolderItem(xdg_.Root()))));
    const ObjectRef restored = ArchiveService::ObjByArchive(ArchiveService::ArchiveObj(*computer));
    // A borrowed pointer: restored owns the object and has to stay in scope while again is used.
    auto* again = dynamic_cast<KavioComputerFolder*>(restored.get());
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->Count(), 2);
}

} // namespace
