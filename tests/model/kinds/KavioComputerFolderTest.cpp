#include "RestoredWhileHung.h"
#include "core/archive/ArchiveService.h"
#include "messages/MC.h"
#include "model/kinds/KavioComputerFolder.h"
#include "model/KavioFolderMng.h"
#include "model/ModelClasses.h"
#include "platform/files/VolumeMng.h"
#include "support/MainThreadFsCalls.h"
#include "support/SlowMount.h"
#include "support/TestSupport.h"
#include "tasks/MivoEventQue.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <gtest/gtest.h>

using namespace kavio;

namespace {

// Two visible volumes ("/" and a disk in the home folder) and the kernel's
// own file systems, which are no volumes.
class ComputerFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ModelClasses::RegisterArchiveClasses();
        disk_ = QDir::homePath() + "/disk";
        later_ = QDir::homePath() + "/later";
        QDir().mkpath(disk_);
        QDir().mkpath(later_);
        QDir().mkpath(QDir::homePath() + "/.hidden");
        Mount({});
    }
    void TearDown() override { VolumeMng::SetMountInfoSource(nullptr); }

    void Mount(const QByteArray& extra) {
        const QByteArray mounts = "22 1 8:2 / / rw,relatime shared:1 - ext4 /dev/sda2 rw\n"
                                  "23 22 0:21 / /proc rw,nosuid shared:12 - proc proc rw\n"
                                  "30 22 8:17 / " + QFile::encodeName(disk_) + " rw shared:8 - vfat /dev/sdb1 rw\n" +
                                  extra;
        VolumeMng::SetMountInfoSource([mounts] { return mounts; });
    }
    static QStringList Paths(KavioFolder& folder) {
        QStringList out;
        for (int i = 1; i <= folder.Count(); ++i) out << folder.GetContentsAtNum(i)->TrueFolderItem().NativePath();
        return out;
    }

    test::ScopedXdgHome xdg_;
    QString disk_, later_;
};

// The protected icon, reached as a subclass would.
struct IconProbe : KavioComputerFolder {
    Picture TheIcon() { return Icon(); }
};

TEST_F(ComputerFolderTest, StandsOnTheBootVolumeHereAndListsOnlyTheVolumes) {
    KavioComputerFolderRef computer = KavioComputerFolder::New();
    // No "/Volumes" here: the boot volume stands in; its own children are never listed.
    ASSERT_FALSE(QFileInfo::exists("/Volumes"));
    EXPECT_EQ(computer->TrueFolderItem().NativePath(), "/");
    EXPECT_EQ(Paths(*computer), QStringList({"/", disk_}));
    const QString language0 = MC::ActiveLanguage();
    for (const char* language : {"en", "ja"}) {
        MC::SetLanguage(language);
        EXPECT_EQ(computer->DisplayName(), MC::Computer());
        EXPECT_NE(computer->DisplayName(), "Volumes");
    }
    MC::SetLanguage(language0);
    EXPECT_TRUE(computer->UpdateOnChange());
    KavioFolderLoader recursive;
    recursive.IsRecursive = true;
    EXPECT_FALSE(KavioComputerFolder::New(&recursive)->UpdateOnChange());

    const Picture icon = std::make_shared<IconProbe>()->TheIcon();
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon, KavioFilePicComputer());
    EXPECT_GT(icon->Width(), 0);
}

TEST_F(ComputerFolderTest, DropsMoveNothing) {
    KavioComputerFolderRef computer = KavioComputerFolder::New();
    const QString path = QDir::homePath() + "/photo.jpg";
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    EXPECT_EQ(computer->MoveFInto({FolderItem(path)}), 3);
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_TRUE(QDir(disk_).isEmpty());
}

TEST_F(ComputerFolderTest, AReplacedListIsReadAgainFromTheVolumes) {
    KavioComputerFolderRef computer = KavioComputerFolder::New();
    ASSERT_EQ(computer->Count(), 2);
    const KavioFileRef before = computer->GetContentsAtNum(2);
    int fired = 0;
    computer->AddEventListener(MivoEventQue::NewListener([&] {
                                   ++fired;
                                   EXPECT_EQ(Paths(*computer), QStringList({"/", disk_})); // already re-read
                               }),
                               KavioFolder::kContentsChanged);
    computer->Sort(KavioFolderMng::KavioFolderSortKey::Name, KavioFolderMng::KavioFolderSortOrder::Desc);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(Paths(*computer), QStringList({"/", disk_})); // volume order, not sorted
    EXPECT_NE(computer->GetContentsAtNum(2), before);        // new objects

    // A volume mounted since appears at the next re-read; a hidden one never does.
    Mount("31 22 8:33 / " + QFile::encodeName(later_) + " rw - ext4 /dev/sdc1 rw\n" +
          "32 22 8:49 / " + QFile::encodeName(QDir::homePath() + "/.hidden") + " rw - ext4 /dev/sdd1 rw\n");
    EXPECT_EQ(computer->Count(), 2);
    computer->SetContents({}, false);
    EXPECT_EQ(Paths(*computer), QStringList({"/", disk_, later_}));
}

// A window's Computer with a volume that does not answer among its volumes:
// made, opened, listed, counted, sorted, read again after a replacement and
// named while the volume hangs, the main thread asking no volume anything;
// the hung volume has its row like the others.
TEST_F(ComputerFolderTest, AWindowsComputerWithAHungVolumeAnswers) {
    test::SlowMount hung(test::SlowMount::Hang::All);
    if (!hung.Mounted()) GTEST_SKIP() << hung.Why().toStdString();
    // Shown as a volume of the home folder (the table names it there).
    const QString shown = QDir::homePath() + "/hung";
    ASSERT_TRUE(QFile::link(hung.Path(), shown));
    Mount("31 22 0:40 / " + QFile::encodeName(shown) + " rw - fuse.hungfs hungfs rw\n");
    hung.Hang();
    test::SlowMountWatchdog watchdog(hung, std::chrono::seconds(5));
    const auto volumesAsked = [&](const std::vector<test::FsCall>& calls) {
        std::vector<test::FsCall> theirs;
        for (const test::FsCall& call : calls)
            if (call.path.rfind(QDir::homePath().toStdString(), 0) == 0) theirs.push_back(call);
        return theirs;
    };

    KavioFolderRef computer;
    std::vector<test::FsCall> calls = test::MainThreadFsCalls([&] {
        computer = KavioFolderMng::NewKavioFolderForWindow(KavioComputerFolder::AnchorItem());
        (void)computer->Count();
        (void)computer->LastKnownDisplayName();
    });
    EXPECT_TRUE(volumesAsked(calls).empty()) << test::Describe(volumesAsked(calls));
    ASSERT_NE(dynamic_cast<KavioComputerFolder*>(computer.get()), nullptr);
    ASSERT_TRUE(test::WaitUntil([&] { return !computer->IsOpening(); }));
    EXPECT_EQ(Paths(*computer), QStringList({"/", disk_, shown}));

    QStringList names;
    calls = test::MainThreadFsCalls([&] {
        computer->Sort(KavioFolderMng::KavioFolderSortKey::Name, KavioFolderMng::KavioFolderSortOrder::Desc);
        computer->SetContents({}, false);
        for (const KavioFileRef& volume : *computer->Snapshot()) names << volume->LastKnownDisplayName();
    });
    EXPECT_TRUE(volumesAsked(calls).empty()) << test::Describe(volumesAsked(calls));
    ASSERT_EQ(names.size(), 3); // in volume order
    EXPECT_EQ(names.mid(1), QStringList({"disk", "hung"}));
    EXPECT_TRUE(watchdog.Returned()) << "the Computer waited for the hung volume";
}

TEST_F(ComputerFolderTest, ComesBackFromItsArchiveAsAComputerFolder) {
    KavioComputerFolderRef computer = KavioComputerFolder::New();
    const QByteArray archive = ArchiveService::ArchiveObj(*computer);
    const struct {
        QByteArray text;
        const char* why;
    } cases[] = {
        {archive, "its own archive"},
        {"KavioComputerFolder:/Volumes", "the folder of volumes of another machine"},
        {"KavioComputerFolder:", "an empty path"},
    };
    for (const auto& c : cases) {
        const ObjectRef restored = ArchiveService::ObjByArchive(c.text);
        auto* again = dynamic_cast<KavioComputerFolder*>(restored.get());
        ASSERT_NE(again, nullptr) << c.why;
        EXPECT_TRUE(again->IsItemLoaded()) << c.why;
        EXPECT_EQ(Paths(*again), QStringList({"/", disk_})) << c.why;
    }
}

// A stored window's Computer read for its item alone (as a window's status
// is restored) asks no disk, not even the archived path's: one that names a
// disk that does not answer comes back at once, standing on that path (the
// window's own Computer looks on its open's worker).
TEST_F(ComputerFolderTest, AStoredWindowsComputerIsReadAskingNoDisk) {
    test::SlowMount hung(test::SlowMount::Hang::All);
    if (!hung.Mounted()) GTEST_SKIP() << hung.Why().toStdString();
    const QByteArray archive = "KavioComputerFolder:" + QFile::encodeName(hung.Path());
    const ObjectRef restored = test::RestoredWhileHung(hung, archive);
    auto* again = dynamic_cast<KavioComputerFolder*>(restored.get());
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->LastKnownItem().PathBytes(), QFile::encodeName(hung.Path()));
    EXPECT_FALSE(again->IsItemLoaded());
}

} // namespace
