#include "model/kinds/KavioTrashFolder.h"

#include "core/archive/ArchiveService.h"
#include "model/kinds/KavioTrashPlaces.h"
#include "model/KavioFolderMng.h"
#include "model/ModelClasses.h"
#include "platform/desktop/Trash.h"
#include "platform/files/VolumeMng.h"
#include "support/AsUser.h"
#include "support/MainThreadFsCalls.h"
#include "support/TestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <gtest/gtest.h>
#include <thread>
#include <sys/time.h>
#include <unistd.h>

using namespace kavio;

namespace {

QStringList KavioTrashFolderTestNames(KavioFolder& folder) {
    QStringList out;
    for (int i = 1; i <= folder.Count(); ++i) out << folder.GetContentsAtNum(i)->DisplayName();
    return out;
}

// The home trash and a fixture volume's trash make one numbered list under
// the items' original names; a drop trashes the items.
TEST(KavioTrashFolder, ListsEveryTrashUnderOriginalNamesAndTrashesDrops) {
    test::ScopedXdgHome xdg;
    const QString disk = QDir::homePath() + "/disk";
    const QString volumeTrash = disk + "/.Trash-" + QString::number(::getuid());
    ASSERT_TRUE(test::WriteAll(volumeTrash + "/files/holiday.2.jpg"));
    ASSERT_TRUE(test::WriteAll(volumeTrash + "/info/holiday.2.jpg.trashinfo",
                      "[Trash Info]\nPath=photos/holiday%20one.jpg\nDeletionDate=2026-01-01T10:00:00\n"));
    // A folder merely named ".Trash" elsewhere is no trash.
    ASSERT_TRUE(test::WriteAll(disk + "/photos/.Trash/files/not-trash.jpg"));
    const QByteArray mounts = "22 1 8:2 / / rw,relatime shared:1 - ext4 /dev/sda2 rw\n"
                              "30 22 8:17 / " + QFile::encodeName(disk) + " rw shared:8 - vfat /dev/sdb1 rw\n";
    VolumeMng::SetMountInfoSource([mounts] { return mounts; });
    struct Reset {
        ~Reset() { VolumeMng::SetMountInfoSource(nullptr); }
    } reset;

    ASSERT_TRUE(test::WriteAll(xdg.Root() + "/a/photo.jpg"));
    ASSERT_EQ(desktop::MoveToTrash(FolderItem(xdg.Root() + "/a/photo.jpg")).error, 0);
    ASSERT_TRUE(test::WriteAll(xdg.Root() + "/b/photo.jpg"));
    ASSERT_EQ(desktop::MoveToTrash(FolderItem(xdg.Root() + "/b/photo.jpg")).error, 0);

    KavioTrashFolderRef trash = KavioTrashFolder::New();
    EXPECT_EQ(trash->FullTypeName(), "KavioTrashFolder");
    EXPECT_EQ(KavioTrashFolderTestNames(*trash), (QStringList{"photo.jpg", "photo.jpg", "holiday one.jpg"}));
    EXPECT_TRUE(trash->IsChild(*trash->GetContentsAtNum(3)));
    EXPECT_EQ(trash->GetContentsAtNum(4), nullptr);
    if (test::FsGuardWatching()) {
        // On the main thread as last seen, asking the entries' disks nothing.
        const KavioFileRef first = trash->GetContentsAtNum(1), outside = KavioFile::New(FolderItem(disk + "/photos"));
        bool firstIs = false, outsideIs = true;
        const std::vector<test::FsCall> calls = test::MainThreadFsCalls([&] {
            firstIs = trash->IsChild(*first);
            outsideIs = trash->IsChild(*outside);
        });
        EXPECT_TRUE(firstIs);
        EXPECT_FALSE(outsideIs);
        const std::vector<test::FsCall> onItems = test::CallsUnder(calls, {xdg.Root()});
        EXPECT_TRUE(onItems.empty()) << test::Describe(onItems);
    }

    // A drop goes to the trash; the next listing shows it.
    ASSERT_TRUE(test::WriteAll(xdg.Root() + "/c/dropped.jpg"));
    EXPECT_EQ(trash->MoveFInto({FolderItem(xdg.Root() + "/c/dropped.jpg")}), 0);
    EXPECT_FALSE(FolderItem(xdg.Root() + "/c/dropped.jpg").Exists());
    KavioTrashFolderRef again = KavioTrashFolder::New();
    EXPECT_EQ(again->Count(), 4);
    EXPECT_TRUE(KavioTrashFolderTestNames(*again).contains("dropped.jpg"));
    EXPECT_FALSE(KavioTrashFolderTestNames(*again).contains("not-trash.jpg"));

    // Archived as its own kind and restored as one.
    ModelClasses::RegisterArchiveClasses();
    const ObjectRef restored = ArchiveService::ObjByArchive(ArchiveService::ArchiveObj(*trash));
    const auto* asTrash = dynamic_cast<KavioTrashFolder*>(restored.get());
    ASSERT_NE(asTrash, nullptr);
    EXPECT_EQ(const_cast<KavioTrashFolder*>(asTrash)->Count(), 4);
}

// The home trash is made where the user's data folder is, by its bytes: a
// name that is not UTF-8 is no other folder.
TEST(KavioTrashFolder, MakesTheHomeTrashByTheBytesOfItsPath) {
    test::ScopedXdgHome xdg;
    const QByteArray data = QFile::encodeName(xdg.Root()) + "/d\xe9j\xe0";
    qputenv("XDG_DATA_HOME", data); // put back by xdg
    KavioTrashFolderRef trash = KavioTrashFolder::New();
    EXPECT_TRUE(FolderItem::FromNativeBytes(data + "/Trash/files").IsFolder());
    EXPECT_EQ(trash->TrueFolderItem(), FolderItem::FromNativeBytes(data + "/Trash/files"));
}

// A fixture volume mounted at ~/disk, its trash not made yet.
class TrashVolumeTest : public ::testing::Test {
protected:
    void SetUp() override {
        disk = QDir::homePath() + "/disk";
        QDir().mkpath(disk);
        volumeFiles = disk + "/.Trash-" + QString::number(::getuid()) + "/files";
        const QByteArray mounts = "22 1 8:2 / / rw,relatime shared:1 - ext4 /dev/sda2 rw\n"
                                  "30 22 8:17 / " + QFile::encodeName(disk) + " rw shared:8 - vfat /dev/sdb1 rw\n";
        VolumeMng::SetMountInfoSource([mounts] { return mounts; });
    }
    void TearDown() override { VolumeMng::SetMountInfoSource(nullptr); }
    // Dates the folder in the past, so that any change of its entries shows.
    static void Age(const QString& folder) {
        const struct timeval past[2] = {{1000000, 0}, {1000000, 0}};
        ASSERT_EQ(::utimes(QFile::encodeName(folder).constData(), past), 0);
    }

    test::ScopedXdgHome xdg;
    QString disk;
    QString volumeFiles;
};

// A volume's trash made after the folder became a member at the next
// update; a change inside a member lists the trash again.
TEST_F(TrashVolumeTest, UpdateFollowsTheVolumesTrashes) {
    ASSERT_TRUE(test::WriteAll(xdg.Root() + "/a/home.jpg"));
    ASSERT_EQ(desktop::MoveToTrash(FolderItem(xdg.Root() + "/a/home.jpg")).error, 0);
    Age(KavioTrashPlaces::UserTrashFiles().NativePath());
    KavioTrashFolderRef trash = KavioTrashFolder::New();
    EXPECT_TRUE(trash->Members().isEmpty());
    EXPECT_EQ(trash->Count(), 1);
    EXPECT_FALSE(trash->Update());

    ASSERT_TRUE(test::WriteAll(volumeFiles + "/one.jpg"));
    Age(volumeFiles);
    EXPECT_TRUE(trash->Update());
    EXPECT_EQ(trash->Members(), QList<FolderItem>{FolderItem(volumeFiles)});
    ASSERT_TRUE(test::WaitUntil([&] { return trash->Count() == 2; }, 10000));
    EXPECT_EQ(KavioTrashFolderTestNames(*trash), (QStringList{"home.jpg", "one.jpg"}));
    EXPECT_FALSE(trash->Update());

    ASSERT_TRUE(test::WriteAll(volumeFiles + "/two.jpg"));
    EXPECT_TRUE(trash->Update());
    ASSERT_TRUE(test::WaitUntil([&] { return trash->Count() == 3; }, 10000));
    EXPECT_EQ(KavioTrashFolderTestNames(*trash).last(), "two.jpg");

    // The home trash's folder removed: made again, the members still listed.
    ASSERT_TRUE(QDir(KavioTrashPlaces::UserTrashFiles().NativePath()).removeRecursively());
    EXPECT_TRUE(trash->Update());
    EXPECT_TRUE(KavioTrashPlaces::UserTrashFiles().IsFolder());
    ASSERT_TRUE(test::WaitUntil([&] { return KavioTrashFolderTestNames(*trash) == QStringList({"one.jpg", "two.jpg"}); }, 10000));

    // The volume's trash gone: no member any more, and its items leave.
    ASSERT_TRUE(QDir(disk + "/.Trash-" + QString::number(::getuid())).removeRecursively());
    EXPECT_TRUE(trash->Update());
    EXPECT_TRUE(trash->Members().isEmpty());
    ASSERT_TRUE(test::WaitUntil([&] { return trash->Count() == 0; }, 10000));
}

TEST_F(TrashVolumeTest, EmptyDropsAndTheTrashPicture) {
    KavioTrashFolderRef trash = KavioTrashFolder::New();
    EXPECT_EQ(trash->MoveFInto({}), 2);
    EXPECT_EQ(trash->MoveFInto({FolderItem()}), 2);

    // The picture: 64 at first, sizes rounded down to 16s, at least 12.
    const Picture empty = trash->Icon();
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->Width(), 64);
    EXPECT_EQ(empty->Height(), 64);
    EXPECT_EQ(trash->Icon(), empty); // kept while nothing changes
    // Seen through its mask: the can opaque, the corner around it clear.
    EXPECT_EQ(qAlpha(empty->Image().pixel(32, 45)), 255);
    EXPECT_EQ(qAlpha(empty->Image().pixel(1, 1)), 0);
    for (auto [asked, made] : {std::pair{100, 96}, {20, 16}, {15, 12}, {3, 12}}) {
        trash->IconSize.store(asked);
        EXPECT_EQ(trash->Icon()->Width(), made) << asked;
        EXPECT_EQ(trash->IconSize.load(), made) << asked;
    }
    trash->IconSize.store(64);

    // Something in a volume's trash alone makes it full.
    ASSERT_TRUE(test::WriteAll(volumeFiles + "/photo.jpg"));
    EXPECT_TRUE(trash->Update());
    ASSERT_TRUE(test::WaitUntil([&] { return trash->Count() == 1; }, 10000));
    const Picture full = trash->Icon();
    EXPECT_EQ(full->Width(), 64);
    EXPECT_NE(full->Image(), empty->Image());
    EXPECT_TRUE(trash->IsChild(*trash->GetContentsAtNum(1)));
}

// The Trash a window opens asks no disk on the main thread: made, counted,
// drawn and its rows named while a worker makes the home trash, finds the
// volumes' trashes and lists them with each entry's original name; the rows
// then draw those names from what the listing read.
TEST_F(TrashVolumeTest, TheTrashOfAWindowIsFoundListedAndNamedOnAWorker) {
    if (!test::FsGuardWatching()) GTEST_SKIP() << "a build without the main thread's file-system guard";
    ASSERT_TRUE(test::WriteAll(volumeFiles + "/holiday.2.jpg"));
    ASSERT_TRUE(test::WriteAll(volumeFiles + "/../info/holiday.2.jpg.trashinfo",
                               "[Trash Info]\nPath=photos/holiday%20one.jpg\nDeletionDate=2026-01-01T10:00:00\n"));
    const FolderItem homeFiles = KavioTrashPlaces::UserTrashFiles();
    ASSERT_FALSE(homeFiles.Exists());
    const auto userPaths = [&](const std::vector<test::FsCall>& calls) {
        std::vector<test::FsCall> theirs;
        for (const test::FsCall& call : calls)
            if (call.path.rfind(xdg.Root().toStdString(), 0) == 0 || call.path.rfind(disk.toStdString(), 0) == 0)
                theirs.push_back(call);
        return theirs;
    };

    KavioFolderRef trash;
    std::vector<test::FsCall> calls = test::MainThreadFsCalls([&] {
        trash = KavioFolderMng::NewKavioFolderForWindow(desktop::HomeTrashFolder());
        (void)trash->Count();
        (void)std::static_pointer_cast<KavioTrashFolder>(trash)->Icon();
        (void)trash->LastKnownDisplayName();
    });
    EXPECT_TRUE(userPaths(calls).empty()) << test::Describe(userPaths(calls));
    ASSERT_TRUE(KavioTrashFolder::IsTrash(trash.get()));
    ASSERT_TRUE(test::WaitUntil([&] { return !trash->IsOpening(); }));
    EXPECT_TRUE(homeFiles.IsFolder()) << "the home trash is made by the open";
    EXPECT_EQ(std::static_pointer_cast<KavioTrashFolder>(trash)->Members(), QList<FolderItem>{FolderItem(volumeFiles)});

    QStringList names;
    calls = test::MainThreadFsCalls([&] {
        for (const KavioFileRef& item : *trash->Snapshot()) names << item->LastKnownDisplayName();
    });
    EXPECT_TRUE(userPaths(calls).empty()) << test::Describe(userPaths(calls));
    EXPECT_EQ(names, QStringList{"holiday one.jpg"});
    EXPECT_EQ(KavioTrashFolderTestNames(*trash), QStringList{"holiday one.jpg"});

    // The entry now names it otherwise (renamed in the trash, its entry went
    // with it): the next listing, which keeps the item's object, takes the
    // name it gives.
    ASSERT_TRUE(test::WriteAll(volumeFiles + "/../info/holiday.2.jpg.trashinfo",
                               "[Trash Info]\nPath=photos/evening.jpg\nDeletionDate=2026-01-01T10:00:00\n"));
    const KavioFileRef item = trash->GetContentsAtNum(1);
    std::vector<KavioFileRef> again;
    std::thread([&] { again = trash->Loader()->ReloadAsKavioFile(trash->LastKnownItem(), {item}); }).join();
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0], item);
    EXPECT_EQ(item->LastKnownDisplayName(), QStringLiteral("evening.jpg"));

    // Renamed in the trash (its entry goes with it, and it goes back under
    // its new name): named as it is now, before any listing reads the entry.
    item->CreateAlias();
    ASSERT_EQ(::rename(QFile::encodeName(volumeFiles + "/holiday.2.jpg").constData(),
                       QFile::encodeName(volumeFiles + "/dusk.jpg").constData()),
              0);
    std::thread([&] { (void)item->TrueFolderItem(); }).join(); // a worker follows it
    EXPECT_EQ(item->LastKnownDisplayName(), QStringLiteral("dusk.jpg"));
}

// A stored window's Trash read for its item alone (as a window's status is
// restored) makes no trash and looks at no volume's: the window's own Trash
// does both on its open's worker.
TEST_F(TrashVolumeTest, AStoredWindowsTrashIsReadAskingNoDisk) {
    if (!test::FsGuardWatching()) GTEST_SKIP() << "a build without the main thread's file-system guard";
    ASSERT_TRUE(QDir().mkpath(volumeFiles));
    ModelClasses::RegisterArchiveClasses();
    const QByteArray archive = ArchiveService::ArchiveObj(*KavioTrashFolder::New());
    QDir(KavioTrashPlaces::UserTrashFiles().NativePath()).removeRecursively();
    ObjectRef restored;
    const std::vector<test::FsCall> calls = test::MainThreadFsCalls([&] {
        const KavioFolder::ListingDeferred deferred;
        restored = ArchiveService::ObjByArchive(archive);
    });
    std::vector<test::FsCall> theirs;
    for (const test::FsCall& call : calls)
        if (call.path.rfind(xdg.Root().toStdString(), 0) == 0 || call.path.rfind(disk.toStdString(), 0) == 0)
            theirs.push_back(call);
    EXPECT_TRUE(theirs.empty()) << test::Describe(theirs);
    auto* again = dynamic_cast<KavioTrashFolder*>(restored.get());
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->LastKnownItem(), KavioTrashPlaces::UserTrashFiles());
    EXPECT_FALSE(again->IsItemLoaded());
    EXPECT_FALSE(KavioTrashPlaces::UserTrashFiles().Exists()) << "no trash made by a read";
}

// What another user put where our trash would be is not ours: a
// "$uid" of theirs in the disk's shared ".Trash", or a home trash of theirs,
// lists nothing and is no trash folder; our own ".Trash-$uid" is listed in
// place of their "$uid".
TEST_F(TrashVolumeTest, ListsNoTrashAnotherUserMade) {
    const QString uid = QString::number(::getuid());
    const QString shared = disk + "/.Trash";
    ASSERT_TRUE(QDir().mkpath(shared));
    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 01777), 0);
    const QString theirs = shared + '/' + uid;
    ASSERT_TRUE(test::WriteAll(theirs + "/files/bait.jpg"));
    ASSERT_TRUE(test::WriteAll(theirs + "/info/bait.jpg.trashinfo", "[Trash Info]\nPath=bait.jpg\n"));
    for (const QString& path : {theirs, theirs + "/files", theirs + "/info"}) {
        ASSERT_EQ(::chown(QFile::encodeName(path).constData(), test::kOtherUid, test::kOtherGid), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0777), 0);
    }
    ASSERT_TRUE(test::WriteAll(volumeFiles + "/mine.jpg"));
    ASSERT_TRUE(test::WriteAll(xdg.Root() + "/a/home.jpg"));
    ASSERT_EQ(desktop::MoveToTrash(FolderItem(xdg.Root() + "/a/home.jpg")).error, 0);

    KavioTrashFolderRef trash = KavioTrashFolder::New();
    EXPECT_EQ(KavioTrashFolderTestNames(*trash).join(' ').toStdString(), "home.jpg mine.jpg");
    EXPECT_EQ(trash->Members(), QList<FolderItem>{FolderItem(volumeFiles)});
    EXPECT_FALSE(KavioTrashPlaces::IsTrashFolder(FolderItem(theirs + "/files")));
    EXPECT_FALSE(KavioTrashPlaces::IsTrashFolder(FolderItem(theirs)));

    // The home trash another user's: it lists nothing either.
    const QByteArray home = KavioTrashPlaces::UserTrashFiles().Parent().PathBytes();
    for (const QByteArray& path : {home, home + "/files", home + "/info"})
        ASSERT_EQ(::chown(path.constData(), test::kOtherUid, test::kOtherGid), 0);
    KavioTrashFolderRef again = KavioTrashFolder::New();
    EXPECT_EQ(KavioTrashFolderTestNames(*again).join(' ').toStdString(), "mine.jpg");
}

// The file systems of the fixture's mount table lie on other devices than
// the home trash (as far as the trash can tell); the mount points are those
// the table gives.
class OtherDevices : public desktop::TrashVolumes {
public:
    explicit OtherDevices(QList<QByteArray> tops) : tops_(std::move(tops)) {}
    bool DeviceOf(const QByteArray& path, uint64_t* device) const override {
        if (!desktop::TrashVolumes::DeviceOf(path, device)) return false;
        for (qsizetype i = 0; i < tops_.size(); ++i)
            if (path == tops_[i] || path.startsWith(tops_[i] + '/')) *device = 1000 + uint64_t(i);
        return true;
    }

private:
    QList<QByteArray> tops_;
};

// Every trash the program fills is one its Trash lists, and a file system
// it lists none of is given no trash: a tmpfs and a disk mounted out of
// sight (no volume of the volume list) take trashed items and list them, a
// read-only image and a kernel file system give the item no trash and are
// left as they were.
TEST(KavioTrashFolder, ListsEveryTrashTheProgramWritesTo) {
    test::ScopedXdgHome xdg;
    const QByteArray home = QFile::encodeName(QDir(QDir::homePath()).canonicalPath());
    const QByteArray uid = QByteArray::number(::getuid());
    const struct {
        const char* dir;
        const char* fsType;
        bool keepsTrash;
    } cases[] = {
        {"ram", "tmpfs", true},
        {".hidden/disk", "ext4", true},
        {"image", "squashfs", false},
        {"kernel", "proc", false},
    };
    // No root in the table: a trash a real run left there stays out of it.
    QByteArray mounts;
    QList<QByteArray> tops;
    int id = 40;
    for (const auto& c : cases) {
        tops << home + '/' + c.dir;
        ASSERT_TRUE(QDir().mkpath(QFile::decodeName(tops.last())));
        ++id;
        mounts += QByteArray::number(id) + " 22 0:" + QByteArray::number(id) + " / " + tops.last() +
                  " rw shared:9 - " + c.fsType + " none rw\n";
    }
    VolumeMng::SetMountInfoSource([mounts] { return mounts; });
    desktop::SetTrashVolumes(std::make_shared<OtherDevices>(tops));
    struct Reset {
        ~Reset() {
            VolumeMng::SetMountInfoSource(nullptr);
            desktop::SetTrashVolumes(nullptr);
        }
    } reset;
    // None of them is a volume the volume list shows.
    for (const QByteArray& top : tops) EXPECT_FALSE(VolumeMng::Volumes().contains(FolderItem::FromNativeBytes(top)));

    QStringList trashedNames;
    for (qsizetype i = 0; i < tops.size(); ++i) {
        const QString name = QStringLiteral("on-%1.jpg").arg(QString::fromLatin1(cases[i].fsType));
        const QString file = QFile::decodeName(tops[i]) + "/pics/" + name;
        ASSERT_TRUE(test::WriteAll(file));
        const desktop::TrashResult r = desktop::MoveToTrash(FolderItem(file));
        const FolderItem files = FolderItem::FromNativeBytes(tops[i] + "/.Trash-" + uid + "/files");
        if (cases[i].keepsTrash) {
            EXPECT_EQ(r.error, 0) << cases[i].fsType;
            EXPECT_EQ(r.trashedItem, files.Child(name)) << cases[i].fsType;
            EXPECT_TRUE(KavioTrashPlaces::IsTrashFolder(files)) << cases[i].fsType;
            trashedNames << name;
        } else {
            EXPECT_NE(r.error, 0) << cases[i].fsType;
            EXPECT_TRUE(FolderItem(file).Exists()) << cases[i].fsType;
            EXPECT_FALSE(files.Parent().Exists()) << cases[i].fsType;
            EXPECT_NE(desktop::PrepareTrashFor(FolderItem(file)), 0) << cases[i].fsType;
        }
    }

    KavioTrashFolderRef trash = KavioTrashFolder::New();
    EXPECT_EQ(KavioTrashFolderTestNames(*trash), trashedNames);
    for (int n = 1; n <= trash->Count(); ++n) EXPECT_TRUE(trash->IsChild(*trash->GetContentsAtNum(n))) << n;
    EXPECT_EQ(trash->Members().size(), 2);
}

} // namespace
