/*
 * Tests KavioDesktopFolder, which shows the files of the Desktop directory followed by the mounted
 * volumes. The fixture builds a Desktop in the test's home folder and replaces the system's mount
 * table with a fixed one, so the volumes are the same on every machine. The tests then compare the
 * listed paths, ask which files count as children, restore a desktop from its archive, and remove
 * the directory to see what takes its place.
 */
#include "model/folder/FolderFixture.h"
#include "core/archive/ArchiveService.h"
#include "core/archive/DictionaryServices.h"
#include "model/kinds/KavioDesktopFolder.h"
#include "model/ModelClasses.h"
#include "platform/files/VolumeMng.h"
#include "support/MainThreadFsCalls.h"

#include <QtCore/QDir>

namespace kavio {
namespace {

// The trash folder kind as the Desktop knows it: by its type name.
class TrashLikeFolder : public KavioFolder {
public:
    TrashLikeFolder(const FolderItem& item, KavioFolderLoaderRef loader, bool noReload)
        : KavioFolder(item, std::move(loader), noReload) {}
    // The one thing that sets this class apart from a plain KavioFolder.
    QString FullTypeName() const override { return QStringLiteral("KavioTrashFolder"); }
};

class DesktopFolderTest : public test::FolderFixture {
protected:
    // The mount table is set after the base class has set up and is cleared before it tears down,
    // so the replacement lives strictly inside the base fixture's lifetime.
    void SetUp() override {
        FolderFixture::SetUp();
        desktop_ = FolderItem(QDir::homePath() + "/Desktop");
        ASSERT_TRUE(test::MakeFolder(desktop_));
        ASSERT_TRUE(test::WriteFile(desktop_.Child("b.jpg")));
        ASSERT_TRUE(test::WriteFile(desktop_.Child("a.jpg")));
        ASSERT_TRUE(test::WriteFile(desktop_.Child(".dot.jpg")));
        // No separate call makes the sub folder: writing this file creates it, which gives the
        // Desktop a subfolder to list and a file that is not its direct child.
        ASSERT_TRUE(test::WriteFile(FolderItem(desktop_.NativePath() + "/sub/inner.jpg")));
        // Two volumes a user would see: the root and a disk mounted in the
        // home folder.
        disk_ = FolderItem(QDir::homePath() + "/disk");
        ASSERT_TRUE(test::MakeFolder(disk_));
        const QByteArray disk = disk_.PathBytes();
        // Lines in the format of Linux's mountinfo. The /proc entry is a kernel file system and
        // must not show up as a volume, which leaves the root and the disk.
        const QByteArray mounts = "22 1 8:2 / / rw,relatime shared:1 - ext4 /dev/sda2 rw\n"
                                  "23 22 0:21 / /proc rw,nosuid shared:12 - proc proc rw\n"
                                  "30 22 8:17 / " + disk + " rw shared:8 - vfat /dev/sdb1 rw\n";
        // The text is captured by value because the local variable is gone once SetUp() returns,
        // while the source is called later.
        VolumeMng::SetMountInfoSource([mounts] { return mounts; });
    }
    void TearDown() override {
        // The source is shared by the whole process, so leaving it set would feed this table to
        // tests that run afterwards.
        VolumeMng::SetMountInfoSource(nullptr);
        FolderFixture::TearDown();
    }
    QStringList Paths(KavioFolder& folder) {
        QStringList out;
        for (int i = 1; i <= folder.Count(); ++i) out << folder.GetContentsAtNum(i)->TrueFolderItem().NativePath();
        return out;
    }
    FolderItem desktop_;
    FolderItem disk_;
};

TEST_F(DesktopFolderTest, ListsTheDesktopsItemsThenTheVolumesLastFirst) {
    auto desktop = KavioDesktopFolder::New();
    EXPECT_EQ(desktop->TrueFolderItem(), desktop_);
    // Two pictures, the sub folder and two volumes; .dot.jpg is filtered out. The table names the
    // root first, so last-first order puts the disk ahead of it.
    EXPECT_EQ(desktop->Count(), 5);
    EXPECT_EQ(Paths(*desktop), (QStringList{desktop_.Child("a.jpg").NativePath(), desktop_.Child("b.jpg").NativePath(),
                                            desktop_.Child("sub").NativePath(), disk_.NativePath(), "/"}));
    EXPECT_EQ(desktop->DisplayName(), QStringLiteral("Desktop"));
    EXPECT_TRUE(desktop->UpdateOnChange());
}

TEST_F(DesktopFolderTest, TakesACopyOfTheGivenLoadersFilters) {
    KavioFolderLoader loader;
    loader.IsRidDotFile = false;
    loader.IsRidInvisible = false;
    loader.IsRidFolder = true;
    auto desktop = KavioDesktopFolder::New(&loader);
    loader.IsRidDotFile = true; // changing it afterwards changes nothing
    loader.IsRidInvisible = true;
    // The desktop holds its own loader object, of its own loader class, so the caller's local one
    // may change or go away.
    EXPECT_NE(desktop->Loader().get(), &loader);
    EXPECT_TRUE(dynamic_cast<KavioDesktopFolderLoader*>(desktop->Loader().get()));
    // The dot file now appears and sub is gone because folders are filtered. The volumes stay
    // although they are folders too: that filter covers the Desktop's own items only.
    EXPECT_EQ(Paths(*desktop), (QStringList{desktop_.Child(".dot.jpg").NativePath(), desktop_.Child("a.jpg").NativePath(),
                                            desktop_.Child("b.jpg").NativePath(), disk_.NativePath(), "/"}));
}

TEST_F(DesktopFolderTest, ChildrenAreItsFilesTheVolumesAndTheTrash) {
    auto desktop = KavioDesktopFolder::New();
    EXPECT_TRUE(desktop->IsChild(*KavioFile::New(desktop_.Child("a.jpg"))));
    EXPECT_TRUE(desktop->IsChild(*KavioFile::New(FolderItem("/"))));
    EXPECT_TRUE(desktop->IsChild(*KavioFile::New(disk_))); // a volume's mount point
    // The type name alone is not enough: without a path, the trash is no child.
    EXPECT_TRUE(desktop->IsChild(*KavioFile::Make<TrashLikeFolder>(FolderItem(), nullptr, false)) == false);
    ASSERT_TRUE(test::MakeFolder(At("trash")));
    EXPECT_TRUE(desktop->IsChild(*KavioFile::Make<TrashLikeFolder>(At("trash"), nullptr, false)));
    EXPECT_FALSE(desktop->IsChild(*KavioFile::New(FolderItem(desktop_.NativePath() + "/sub/inner.jpg"))));
    // The same path as the trash accepted above, but as a plain file object, so it is the kind of
    // object that decides and not the location.
    EXPECT_FALSE(desktop->IsChild(*KavioFile::New(At("trash"))));
    auto gone = KavioFile::New(desktop_.Child("b.jpg"));
    ASSERT_EQ(desktop_.Child("b.jpg").Delete(), 0);
    ASSERT_TRUE(gone->Update()); // the main thread takes it as last seen
    EXPECT_FALSE(desktop->IsChild(*gone));
    // The main thread asks the files' disks nothing.
    if (!test::FsGuardWatching()) return;
    const KavioFileRef root = KavioFile::New(FolderItem("/")), inner = KavioFile::New(At("trash"));
    // Each starts at the opposite of its expected value, so a call that never ran cannot pass.
    bool rootIs = false, innerIs = true;
    const std::vector<test::FsCall> calls = test::MainThreadFsCalls([&] {
        rootIs = desktop->IsChild(*root);
        innerIs = desktop->IsChild(*inner);
    });
    EXPECT_TRUE(rootIs);
    EXPECT_FALSE(innerIs);
    std::vector<test::FsCall> onItems = test::CallsUnder(calls, {At("trash").NativePath()});
    // The root is matched exactly, because every absolute path lies under it and a prefix test
    // would pick up unrelated calls.
    for (const test::FsCall& call : calls)
        if (call.path == "/") onItems.push_back(call);
    EXPECT_TRUE(onItems.empty()) << test::Describe(onItems);
}

TEST_F(DesktopFolderTest, ArchivedAsClass1001AndListedAtOnceWhenRestored) {
    ModelClasses::RegisterArchiveClasses();
    auto desktop = KavioDesktopFolder::New();
    EXPECT_EQ(DictionaryServices::GetClassIDByObject(*desktop), 1001);
    auto dict = Dictionary::Create();
    dict->SetValue(QStringLiteral("desk"), Variant(desktop));
    const DictionaryRef back =
        DictionaryServices::Dictionary_InitDictWithArchive(DictionaryServices::Dictionary_Description(dict));
    ASSERT_TRUE(back);
    auto restored = back->Lookup(QStringLiteral("desk"), Variant()).ObjectAs<KavioDesktopFolder>();
    ASSERT_TRUE(restored);
    EXPECT_TRUE(restored->IsItemLoaded());
    // Snapshot() does not list by itself, so all five being there shows the restore did it.
    EXPECT_EQ(restored->Snapshot()->size(), 5u);
}

TEST_F(DesktopFolderTest, WithoutADesktopFolderTheHomeFolderStandsIn) {
    // Removed after SetUp() made it, so the lookup has to notice at call time that the directory
    // is gone.
    ASSERT_EQ(desktop_.DeleteTree(), 0);
    EXPECT_EQ(KavioDesktopFolder::DesktopFolderItem(), FolderItem(QDir::homePath()));
}

} // namespace
} // namespace kavio
