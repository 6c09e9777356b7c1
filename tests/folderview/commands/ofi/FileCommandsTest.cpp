// File commands: trash, duplicate, label, reveal, the source item, pick-up
// lists, favourites, renaming and custom icons.
#include "OfiFixture.h"

#include "core/prefs/SpFolders.h"
#include "export/convert/ImgFormatExchanger.h"
#include "model/ModelBackground.h"
#include "model/kinds/KavioComputerFolder.h"
#include "model/kinds/KavioDesktopFolder.h"
#include "model/kinds/KavioPickUpFolder.h"
#include "model/kinds/KavioTrashFolder.h"
#include "picture/edit/PicEditTask.h"
#include "platform/desktop/Trash.h"
#include "platform/files/BasicFileInfo.h"
#include "platform/files/NSWorkSpace.h"
#include "platform/files/VolumeMng.h"
#include "support/AsUser.h"
#include "support/FakeFileManager.h"
#include "support/FileTreeSupport.h"
#include "support/MainThreadFsCalls.h"
#include "support/PermissionTree.h"
#include "support/SlowMount.h"
#include "support/SyslogCapture.h"
#include "tasks/AppQuitLocker.h"
#include "viewers/FolderViewerMng.h"
#include "viewers/ViewerCommandHooks.h"

#include <QtCore/QDir>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>

namespace kavio::commands_test {
namespace {

class FlagTask : public Task {
public:
    std::atomic<bool> ran{false};
    Variant RunTask(const Variant&) override {
        ran = true;
        return Variant();
    }
};

class FileCommandsTest : public OfiFixture {
protected:
    void SetUp() override {
        OfiFixture::SetUp();
        CocoaLibMod::NSWorkSpace::sharedWorkspace().SetFileManagerBridge(fileManager);
    }
    void TearDown() override {
        CocoaLibMod::NSWorkSpace::sharedWorkspace().SetFileManagerBridge(nullptr);
        VolumeMng::SetMountInfoSource(nullptr);
        OfiFixture::TearDown();
    }
    bool Has(const QString& rel) const { return QFileInfo::exists(Home() + QLatin1Char('/') + rel); }
    // Files "f0000" ... in a folder.
    void FillFolder(const QString& rel, int count) {
        const QString path = Home() + QLatin1Char('/') + rel;
        QDir().mkpath(path);
        for (int i = 0; i < count; ++i) {
            QFile f(path + QStringLiteral("/f%1").arg(i, 5, 10, QLatin1Char('0')));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
    }
    static bool UserAttributesWork(const QString& dir) {
        const QByteArray probe = QFile::encodeName(dir + QStringLiteral("/.xattr-probe"));
        test::WriteAll(QString::fromLocal8Bit(probe));
        const bool ok = setxattr(probe.constData(), "user.kavio.probe", "1", 1, 0) == 0;
        QFile::remove(QString::fromLocal8Bit(probe));
        return ok;
    }

    std::shared_ptr<test::FakeFileManager> fileManager = std::make_shared<test::FakeFileManager>();
};

TEST_F(FileCommandsTest, TrashSkipsTheSpecialFolderObjectsAndVolumeRoots) {
    MakeDir(QStringLiteral("tr/vol"));
    const QByteArray volume = QFile::encodeName(Home() + QStringLiteral("/tr/vol"));
    VolumeMng::SetMountInfoSource([volume] { return "40 22 8:1 / " + volume + " rw - ext4 /dev/x rw\n"; });
    ASSERT_TRUE(VolumeMng::Volumes().contains(FolderItem(Home() + QStringLiteral("/tr/vol"))));
    const KavioFolderRef folder = MakeFolder(QStringLiteral("tr"), {QStringLiteral("a.txt")});
    const ViewerInterfaceRef viewer = ViewerOn(folder);
    KavioFolder::Contents contents = folder->GetContentsCopy();
    const KavioFileRef trash = KavioTrashFolder::New();
    const KavioFileRef computer = KavioComputerFolder::New();
    KavioDesktopFolder::DesktopFolderItem(); // asked at start-up
    const KavioFileRef desktop = KavioDesktopFolder::New(); // the home folder here: it must stay
    const KavioFileRef root = KavioFile::New(FolderItem(QStringLiteral("/")));
    const KavioFileRef volumeRoot = KavioFile::New(FolderItem(Home() + QStringLiteral("/tr/vol")));
    contents.insert(contents.begin(), {trash, computer, desktop, root, volumeRoot});
    folder->SetContents(contents, false);
    folder->SelectAll();

    EXPECT_TRUE(TrashAll(viewer));

    EXPECT_FALSE(Has(QStringLiteral("tr/a.txt")));
    EXPECT_TRUE(Has(QStringLiteral("tr/vol")));
    EXPECT_TRUE(QFileInfo::exists(Home()));
    EXPECT_TRUE(QFileInfo::exists(desktop::HomeTrashFolder().NativePath() + QStringLiteral("/files/a.txt")));
    EXPECT_TRUE(Messages().empty());

    // Only such items: nothing to do.
    folder->SetContents({trash, computer, desktop, root, volumeRoot}, false);
    folder->SelectAll();
    EXPECT_FALSE(TrashAll(viewer));
    folder->SelectNone();
    EXPECT_FALSE(TrashAll(viewer));
}

TEST_F(FileCommandsTest, ATrashThatRefusesTellsTheUserWhichItemsStayed) {
    const KavioFolderRef folder = MakeFolder(QStringLiteral("refuse"), {QStringLiteral("a.txt"), QStringLiteral("b.txt")});
    const ViewerInterfaceRef viewer = ViewerOn(folder);
    Select(folder, {QStringLiteral("a.txt"), QStringLiteral("b.txt")});
    // The home trash cannot be made: a file stands where it would go.
    test::WriteAll(desktop::HomeTrashFolder().NativePath());
    test::SyslogCapture log;

    EXPECT_TRUE(TrashAll(viewer));

    EXPECT_TRUE(Has(QStringLiteral("refuse/a.txt")));
    EXPECT_TRUE(log.Contains(QStringLiteral("sender=ViewerOFI,msg=ERR@TrashAll,ErrCode=2")));
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0].message, MC::FillMsg(MC::Msg_Fail(), MC::Act_MoveToTrash()));
    // Each item that stayed, with why: the disk has no trash to take it.
    const auto line = [](const QString& name) {
        return MC::FillMsg(MC::Msg_LeftOutLine(), {MC::FillMsg(MC::QuotedName(), name), MC::TrashWhy_NoTrash()});
    };
    EXPECT_EQ(Messages()[0].explanation, line(QStringLiteral("a.txt")) + QLatin1Char('\n') + line(QStringLiteral("b.txt")));
    EXPECT_EQ(Messages()[0].kind, 3);
}

// Items in the trash are there already: the command leaves them, says no
// failure, and moves the others.
TEST_F(FileCommandsTest, TrashLeavesItemsThatAreInTheTrashAlready) {
    const KavioFolderRef pics = MakeFolder(QStringLiteral("pics"), {QStringLiteral("a.txt"), QStringLiteral("b.txt")});
    const desktop::TrashResult a = desktop::MoveToTrash(pics->TrueFolderItem().Child(QStringLiteral("a.txt")));
    ASSERT_EQ(a.error, 0);
    const KavioFolderRef trash = KavioTrashFolder::New();
    const ViewerInterfaceRef viewer = ViewerOn(trash);
    Select(trash, {QStringLiteral("a.txt")});
    test::SyslogCapture log;

    EXPECT_FALSE(TrashAll(viewer));

    EXPECT_TRUE(a.trashedItem.Exists());
    EXPECT_TRUE(a.infoFile.Exists());
    EXPECT_TRUE(Messages().empty());
    EXPECT_FALSE(log.Contains(QStringLiteral("ERR@TrashAll")));

    // With an item from elsewhere among them, that one goes.
    KavioFolder::Contents contents = trash->GetContentsCopy();
    contents.push_back(KavioFile::New(pics->TrueFolderItem().Child(QStringLiteral("b.txt"))));
    trash->SetContents(contents, false);
    trash->SelectAll();
    EXPECT_TRUE(TrashAll(viewer));
    EXPECT_FALSE(Has(QStringLiteral("pics/b.txt")));
    EXPECT_TRUE(a.trashedItem.Exists());
    EXPECT_TRUE(Messages().empty());
}

// The command returns before the move: the main thread names the selection
// as last seen and asks its disk nothing, also when an item stays and is
// told (the look at what stayed is the worker's too).
TEST_F(FileCommandsTest, TrashAsksTheItemsDiskNothingOnTheMainThread) {
    if (!test::FsGuardWatching()) GTEST_SKIP() << "a build without the main thread's file-system guard";
    const KavioFolderRef folder = MakeFolder(QStringLiteral("quiet"), {QStringLiteral("a.txt"), QStringLiteral("b.txt")});
    const ViewerInterfaceRef viewer = ViewerOn(folder);
    const QString home = Home();
    const auto onTheDisk = [&home](const std::vector<test::FsCall>& calls) {
        std::vector<test::FsCall> mine;
        for (const test::FsCall& call : calls)
            if (QString::fromStdString(call.path).startsWith(home)) mine.push_back(call);
        return mine;
    };
    const KavioFileRef shown = folder->GetContentsAtNum(folder->GetItemNum(QStringLiteral("a.txt"), 1));
    ASSERT_TRUE(shown);
    for (const bool refused : {true, false}) {
        SCOPED_TRACE(refused ? "the trash cannot be made: the item stays and is told" : "the item goes");
        // The home trash cannot be made while a file stands where it would go.
        if (refused)
            ASSERT_TRUE(test::WriteAll(desktop::HomeTrashFolder().NativePath()));
        else
            ASSERT_TRUE(QFile::remove(desktop::HomeTrashFolder().NativePath()));
        const size_t told = Messages().size();
        Select(folder, {QStringLiteral("a.txt")});
        bool started = false;
        const std::vector<test::FsCall> calls = test::MainThreadFsCalls([&] {
            started = OFI::ViewerOFI_TrashAll(viewer);
            ASSERT_TRUE(test::WaitUntil([] { return OFI::TrashesUnderWay() == 0; }));
        });
        EXPECT_TRUE(started);
        EXPECT_TRUE(onTheDisk(calls).empty()) << test::Describe(onTheDisk(calls));
        EXPECT_EQ(Has(QStringLiteral("quiet/a.txt")), refused);
        EXPECT_EQ(Messages().size(), told + (refused ? 1 : 0));
        // The window stops showing an item that went as soon as the worker
        // answers, before the folder's next listing.
        EXPECT_EQ(shown->LastKnownExists(), refused);
    }
}

// Move to Trash on a disk that does not answer returns at once and the
// window keeps answering; the item goes once the disk answers.
TEST_F(FileCommandsTest, TrashOnADiskThatDoesNotAnswerHoldsNoWindow) {
    test::SlowMount disk(test::SlowMount::Hang::All);
    if (!disk.Mounted()) GTEST_SKIP() << disk.Why().toStdString();
    ASSERT_TRUE(test::WriteAll(disk.Source() + QStringLiteral("/a.txt")));
    const KavioFolderRef folder = KavioFolderMng::NewKavioFolderForMainView(FolderItem(disk.Path()));
    const ViewerInterfaceRef viewer = ViewerOn(folder);
    Select(folder, {QStringLiteral("a.txt")});
    disk.Hang();
    const int locks = AppQuitLocker::Count();
    {
        test::SlowMountWatchdog watchdog(disk, std::chrono::seconds(5));
        EXPECT_TRUE(OFI::ViewerOFI_TrashAll(viewer));
        viewer->Redraw(true);
        QCoreApplication::processEvents();
        EXPECT_EQ(OFI::TrashesUnderWay(), 1) << "the move waits for the disk, not the window";
        EXPECT_EQ(AppQuitLocker::Count(), locks + 1) << "a quit now would cut the move off";
        EXPECT_TRUE(watchdog.Returned()) << "the main thread waited for the disk";
    }
    disk.Release();
    ASSERT_TRUE(test::WaitUntil([] { return OFI::TrashesUnderWay() == 0; }));
    EXPECT_EQ(AppQuitLocker::Count(), locks);
    // Gone from the disk, or still there and told why.
    EXPECT_NE(QFileInfo::exists(disk.Source() + QStringLiteral("/a.txt")), Messages().empty());
}

// An edit step that changes nothing.
class KeepEdit : public PicEditTask {
protected:
    Picture RunPictureTask(const Picture& picture) override { return picture; }
};

// In the Trash every item keeps its own entry: the commands that would make
// an item there without one (a copy, a new folder, a pasted or dropped
// picture, a converted or edited one) do nothing, even when run without
// their menu (a script, a toolbar button); the trash holds what it held,
// each item with its entry. Exporting does not offer the trash as the place
// for the copies.
TEST_F(FileCommandsTest, CommandsThatWouldMakeItemsWithoutEntriesDoNothingInTheTrash) {
    const KavioFolderRef pics = MakeFolder(QStringLiteral("pics"));
    const FolderItem photo = pics->TrueFolderItem().Child(QStringLiteral("a.jpg"));
    ASSERT_TRUE(test::WriteAll(photo.NativePath(), test::SolidImageFile(8, 8, 0x3366cc)));
    const desktop::TrashResult a = desktop::MoveToTrash(photo);
    ASSERT_EQ(a.error, 0);
    const KavioFolderRef trash = KavioTrashFolder::New();
    const ViewerInterfaceRef viewer = ViewerOn(trash);
    Select(trash, {QStringLiteral("a.jpg")});
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    QGuiApplication::clipboard()->setImage(image);
    const auto listing = [&] {
        const QString base = desktop::HomeTrashFolder().NativePath();
        const auto names = [](const QString& dir) {
            return QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        };
        return names(base + QStringLiteral("/files")) + names(base + QStringLiteral("/info"));
    };
    const QStringList before = listing();
    ASSERT_EQ(before, (QStringList{QStringLiteral("a.jpg"), QStringLiteral("a.jpg.trashinfo")}));

    EXPECT_FALSE(OFI::ViewerOFI_Duplicate(viewer));
    EXPECT_FALSE(OFI::ViewerOFI_CreateFolder(viewer));
    EXPECT_FALSE(OFI::ViewerOFI_PasteImg(viewer, false));
    EXPECT_FALSE(OFI::ViewerOFI_CreateImgFile(viewer, PictureObject::FromImage(image)));
    EXPECT_FALSE(OFI::ViewerOFI_ExchangeTo(viewer, QStringLiteral("PNGf")));
    EXPECT_FALSE(OFI::ViewerOFI_PostPicEditTask(viewer, std::make_shared<KeepEdit>(), false));
    EXPECT_EQ(listing(), before);
    EXPECT_TRUE(Messages().empty());

    ImgFormatExchanger job;
    job.AddFile(a.trashedItem);
    EXPECT_EQ(job.Count(), 1);
    EXPECT_TRUE(job.GetLocation().IsNull()) << job.GetLocation().NativePath().toStdString();
    job.SetLocation(a.trashedItem.Parent());
    EXPECT_TRUE(job.GetLocation().IsNull());
}

TEST_F(FileCommandsTest, DuplicateCopiesBesideTheItemUnderFreeCopyNames) {
    const KavioFolderRef folder = MakeFolder(QStringLiteral("dup"), {QStringLiteral("photo.jpg"), QStringLiteral("Trip/in.txt")});
    const ViewerInterfaceRef viewer = ViewerOn(folder);
    Select(folder, {QStringLiteral("photo.jpg"), QStringLiteral("Trip")});

    EXPECT_TRUE(Duplicate(viewer));
    EXPECT_TRUE(Duplicate(viewer));

    EXPECT_TRUE(Has(QStringLiteral("dup/photoのコピー.jpg")));
    EXPECT_TRUE(Has(QStringLiteral("dup/photoのコピー_2.jpg")));
    EXPECT_TRUE(Has(QStringLiteral("dup/Tripのコピー/in.txt")));
    EXPECT_TRUE(Has(QStringLiteral("dup/Tripのコピー_2/in.txt")));
    EXPECT_TRUE(Messages().empty());
    folder->SelectNone();
    EXPECT_FALSE(Duplicate(viewer));
}

// A name that is not UTF-8 (a lone 0xFF, a Latin-1 "é") keeps its bytes in
// its copy's name; nothing appears under its decoded name.
TEST_F(FileCommandsTest, DuplicateKeepsTheBytesOfANameThatIsNotUtf8) {
    const QByteArray path = QFile::encodeName(Home()) + "/dupb";
    ASSERT_EQ(::mkdir(path.constData(), 0700), 0);
    const test::ScopedTreeRemoval removal(path);
    for (const QByteArray& name : {QByteArray("p\xff.jpg"), QByteArray("l\xe9")})
        ASSERT_TRUE(test::WriteBytes(path + '/' + name, "x"));
    const KavioFolderRef folder = KavioFolderMng::NewKavioFolderForMainView(FolderItem::FromNativeBytes(path));
    const ViewerInterfaceRef viewer = ViewerOn(folder);
    folder->SelectAll();
    EXPECT_TRUE(Duplicate(viewer));
    const QByteArray copyOf = QStringLiteral("のコピー").toUtf8();
    EXPECT_EQ(test::NamesUnder(path),
              (QList<QByteArray>{"l\xe9", "l\xe9" + copyOf, "p\xff.jpg", "p\xff" + copyOf + ".jpg"}));
}

TEST_F(FileCommandsTest, DuplicateCopies9999CountedItemsAndRefuses10000) {
    FillFolder(QStringLiteral("big/A"), 5000);
    FillFolder(QStringLiteral("big/B"), 4999);
    const KavioFolderRef folder = MakeFolder(QStringLiteral("big"));
    const ViewerInterfaceRef viewer = ViewerOn(folder);
    Select(folder, {QStringLiteral("A"), QStringLiteral("B")});

    EXPECT_TRUE(Duplicate(viewer));
    EXPECT_EQ(QDir(Home() + QStringLiteral("/big/Bのコピー")).count(), 4999u + 2u);

    test::WriteAll(Home() + QStringLiteral("/big/B/one-more"));
    EXPECT_TRUE(Duplicate(viewer)) << "counted on the worker, refused there";
    EXPECT_FALSE(Has(QStringLiteral("big/Aのコピー_2")));
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0].message, QStringLiteral("複製を実行できません"));
    EXPECT_EQ(Messages()[0].explanation, MC::Msg_FileAction_TooManyFile());
    EXPECT_EQ(Messages()[0].kind, 3);
}

TEST_F(FileCommandsTest, DuplicatingAPickupEntryCopiesBesideItsSource) {
    MakeDir(QStringLiteral("src"), {QStringLiteral("a.txt")});
    MakeDir(QStringLiteral("lists"));
    const auto list = KavioPickUpFolder::New(FolderItem(Home() + QStringLiteral("/lists/l.pickup")));
    list->MoveFInto({FolderItem(Home() + QStringLiteral("/src/a.txt"))});
    const ViewerInterfaceRef viewer = ViewerOn(list);
    list->SelectAll();

    EXPECT_TRUE(Duplicate(viewer));

    EXPECT_TRUE(Has(QStringLiteral("src/aのコピー.txt")));
    EXPECT_FALSE(Has(QStringLiteral("lists/aのコピー.txt")));
}

// The command returns before anything is copied: the main thread names the
// selection as last seen and asks the folder's disk nothing, neither for the
// count and the free names nor for the copies; they are there once the
// worker is done.
TEST_F(FileCommandsTest, DuplicateAsksTheItemsDiskNothingOnTheMainThread) {
    if (!test::FsGuardWatching()) GTEST_SKIP() << "a build without the main thread's file-system guard";
    const KavioFolderRef folder = MakeFolder(QStringLiteral("dupq"), {QStringLiteral("a.jpg"), QStringLiteral("b.txt")});
    const ViewerInterfaceRef viewer = ViewerOn(folder);
    Select(folder, {QStringLiteral("a.jpg"), QStringLiteral("b.txt")});
    const QString home = Home();
    bool started = false;
    std::vector<test::FsCall> calls = test::MainThreadFsCalls([&] { started = Duplicate(viewer); });
    std::erase_if(calls, [&home](const test::FsCall& call) { return !QString::fromStdString(call.path).startsWith(home); });
    EXPECT_TRUE(started);
    EXPECT_TRUE(calls.empty()) << test::Describe(calls);
    EXPECT_TRUE(Has(QStringLiteral("dupq/aのコピー.jpg")));
    EXPECT_TRUE(Has(QStringLiteral("dupq/bのコピー.txt")));
    EXPECT_TRUE(Messages().empty());
}

// Duplicate on a disk that does not answer returns at once and the window
// keeps answering; the copy is made once the disk answers.
TEST_F(FileCommandsTest, DuplicateOnADiskThatDoesNotAnswerHoldsNoWindow) {
    test::SlowMount disk(test::SlowMount::Hang::All);
    if (!disk.Mounted()) GTEST_SKIP() << disk.Why().toStdString();
    ASSERT_TRUE(test::WriteAll(disk.Source() + QStringLiteral("/a.txt"), "a"));
    test::SyslogCapture log;
    const KavioFolderRef folder = KavioFolderMng::NewKavioFolderForMainView(FolderItem(disk.Path()));
    const ViewerInterfaceRef viewer = ViewerOn(folder);
    Select(folder, {QStringLiteral("a.txt")});
    disk.Hang();
    const int locks = AppQuitLocker::Count();
    {
        test::SlowMountWatchdog watchdog(disk, std::chrono::seconds(5));
        EXPECT_TRUE(OFI::ViewerOFI_Duplicate(viewer));
        viewer->Redraw(true);
        QCoreApplication::processEvents();
        EXPECT_EQ(OFI::DuplicatesUnderWay(), 1) << "the copy waits for the disk, not the window";
        EXPECT_EQ(AppQuitLocker::Count(), locks + 1) << "a quit now would cut the copy off";
        EXPECT_TRUE(watchdog.Returned()) << "the main thread waited for the disk";
    }
    disk.Release();
    ASSERT_TRUE(test::WaitUntil([] { return OFI::DuplicatesUnderWay() == 0; }));
    EXPECT_EQ(AppQuitLocker::Count(), locks);
    // Copied, or (where the file system takes no new file, as this test's
    // may not) logged, with no half-written copy left.
    const QStringList names = QDir(disk.Source()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    EXPECT_TRUE(names == (QStringList{QStringLiteral("a.txt"), QStringLiteral("aのコピー.txt")}) ||
                (names == QStringList{QStringLiteral("a.txt")} && log.Contains(QStringLiteral("ERR@Duplicate"))))
        << names.join(QLatin1Char(' ')).toStdString();
}

TEST_F(FileCommandsTest, LabelsAreSetWithDatesUnchangedAndOneFullRedraw) {
    const KavioFolderRef folder = MakeFolder(QStringLiteral("lab"), {QStringLiteral("a.txt"), QStringLiteral("b.txt"),
                                                                     QStringLiteral("gone.txt")});
    if (!UserAttributesWork(Home() + QStringLiteral("/lab"))) GTEST_SKIP() << "no user extended attributes here";
    const ViewerInterfaceRef viewer = ViewerOn(folder);
    Select(folder, {QStringLiteral("a.txt"), QStringLiteral("b.txt"), QStringLiteral("gone.txt")});
    QFile::remove(Home() + QStringLiteral("/lab/gone.txt"));
    const QDateTime old = QDateTime::currentDateTimeUtc().addDays(-400);
    for (const QString& rel : {QStringLiteral("lab/a.txt"), QStringLiteral("lab")}) {
        const struct timespec times[2] = {{old.toSecsSinceEpoch(), 0}, {old.toSecsSinceEpoch(), 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, QFile::encodeName(Home() + QLatin1Char('/') + rel).constData(), times, 0), 0);
    }
    const int fullBefore = calls->fullRedraws;

    OFI::ViewerOFI_SetLabel(viewer, 2);
    ASSERT_TRUE(test::WaitUntil([] { return OFI::LabelsUnderWay() == 0; }));

    EXPECT_EQ(BasicFileInfo::FInfo_GetFileLabel(FolderItem(Home() + QStringLiteral("/lab/a.txt"))), 2);
    EXPECT_EQ(BasicFileInfo::FInfo_GetFileLabel(FolderItem(Home() + QStringLiteral("/lab/b.txt"))), 2);
    EXPECT_EQ(QFileInfo(Home() + QStringLiteral("/lab/a.txt")).lastModified().toSecsSinceEpoch(), old.toSecsSinceEpoch());
    EXPECT_EQ(QFileInfo(Home() + QStringLiteral("/lab")).lastModified().toSecsSinceEpoch(), old.toSecsSinceEpoch());
    EXPECT_EQ(calls->fullRedraws, fullBefore + 1);

    folder->SelectNone();
    OFI::ViewerOFI_SetLabel(viewer, 3);
    ASSERT_TRUE(test::WaitUntil([] { return OFI::LabelsUnderWay() == 0; }));
    EXPECT_EQ(calls->fullRedraws, fullBefore + 1);
}

// The cells show a new label at once; the main thread asks the files' disk
// nothing: a worker writes the labels.
TEST_F(FileCommandsTest, ALabelIsShownAtOnceAndWrittenOnAWorker) {
    if (!test::FsGuardWatching()) GTEST_SKIP() << "a build without the main thread's file-system guard";
    const KavioFolderRef folder = MakeFolder(QStringLiteral("labw"), {QStringLiteral("a.txt"), QStringLiteral("b.txt")});
    if (!UserAttributesWork(Home() + QStringLiteral("/labw"))) GTEST_SKIP() << "no user extended attributes here";
    const ViewerInterfaceRef viewer = ViewerOn(folder);
    Select(folder, {QStringLiteral("a.txt"), QStringLiteral("b.txt")});
    const FolderItem a(Home() + QStringLiteral("/labw/a.txt")), b(Home() + QStringLiteral("/labw/b.txt"));
    const std::vector<test::FsCall> calls = test::MainThreadFsCalls([&] {
        OFI::ViewerOFI_SetLabel(viewer, 5);
        EXPECT_EQ(BasicFileInfo::FInfo_KnownFileLabel(a), 5);
        EXPECT_EQ(BasicFileInfo::FInfo_KnownFileLabel(b), 5);
        ASSERT_TRUE(test::WaitUntil([] { return OFI::LabelsUnderWay() == 0; }));
    });
    for (const test::FsCall& call : calls)
        EXPECT_EQ(call.path.find("/labw"), std::string::npos) << test::Describe({call});
    EXPECT_EQ(BasicFileInfo::FInfo_GetFileLabel(a), 5);
    EXPECT_EQ(BasicFileInfo::FInfo_GetFileLabel(b), 5);
}

// A label the system refuses (another user's file the user may not write, a
// link, which carries no user attributes) is told once for the selection,
// naming each item with why; the others take it. Run as the test user in a
// folder of its own.
TEST_F(FileCommandsTest, LabelsTheSystemRefusesAreToldOnceNamingEachItem) {
    test::PermissionTree tree;
    if (!tree.Ready()) GTEST_SKIP() << tree.Why().toStdString();
    const FolderItem dir = tree.Folder(QStringLiteral("me"), 0755, test::kTestUid, test::kTestGid);
    if (!UserAttributesWork(dir.NativePath())) GTEST_SKIP() << "no user extended attributes here";
    const FolderItem own = tree.File(QStringLiteral("me/own.jpg"), 0644, test::kTestUid, test::kTestGid);
    const FolderItem given = tree.File(QStringLiteral("me/given.jpg"), 0644, test::kOtherUid, test::kOtherGid);
    const FolderItem link = tree.Link(QStringLiteral("me/link.jpg"), "own.jpg", test::kTestUid, test::kTestGid);
    ASSERT_TRUE(tree.Ready());
    const KavioFolderRef folder = KavioFolderMng::NewKavioFolderForMainView(dir);
    const ViewerInterfaceRef viewer = ViewerOn(folder);
    Select(folder, {QStringLiteral("given.jpg"), QStringLiteral("link.jpg"), QStringLiteral("own.jpg")});

    test::AsUser user;
    if (!user.RunWithEvents([&] { OFI::ViewerOFI_SetLabel(viewer, 2); })) GTEST_SKIP() << user.Why().toStdString();
    ASSERT_TRUE(test::WaitUntil([] { return OFI::LabelsUnderWay() == 0; }));

    // Shown with the new label at once, those refused with their own again.
    EXPECT_EQ(BasicFileInfo::FInfo_KnownFileLabel(given), 0);
    EXPECT_EQ(BasicFileInfo::FInfo_KnownFileLabel(own), 2);
    EXPECT_EQ(BasicFileInfo::FInfo_GetFileLabel(own), 2);
    EXPECT_EQ(BasicFileInfo::FInfo_GetFileLabel(given), 0);
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0].message, MC::FillMsg(MC::Msg_Fail(), MC::Act_SetLabel()));
    const auto line = [](const FolderItem& item, const QString& why) {
        return MC::FillMsg(MC::Msg_LeftOutLine(), {MC::FillMsg(MC::QuotedName(), item.DisplayName()), why});
    };
    EXPECT_EQ(Messages()[0].explanation,
              line(given, MC::Why_ItemLocked()) + QLatin1Char('\n') + line(link, MC::Why_LinkNoAttributes()));
    EXPECT_EQ(Messages()[0].kind, 3);
}

// A label changes the drawn cell, not the picture: the file's thumbnail
// stays (dropped, the cell showed the file's icon until the folder was
// entered again).
TEST_F(FileCommandsTest, ALabelKeepsThePicturesThumbnail) {
    const KavioFolderRef folder = MakeFolder(QStringLiteral("labpic"), {QStringLiteral("p.png")});
    if (!UserAttributesWork(Home() + QStringLiteral("/labpic"))) GTEST_SKIP() << "no user extended attributes here";
    WritePicture(Home() + QStringLiteral("/labpic/p.png"), 64, 48);
    const ViewerInterfaceRef viewer = ViewerOn(folder);
    Select(folder, {QStringLiteral("p.png")});
    const KavioFileRef file = folder->GetContentsAtNum(folder->GetItemNum(QStringLiteral("p.png"), 1));
    ASSERT_TRUE(file);
    ASSERT_TRUE(file->Preview(true, false, 1.0));
    ASSERT_TRUE(file->IsPreviewLoaded());

    const int locks = AppQuitLocker::Count();
    OFI::ViewerOFI_SetLabel(viewer, 4);
    // A Ctrl+Q now waits for the label to be written.
    EXPECT_EQ(AppQuitLocker::Count(), locks + 1) << "the label's write does not hold the quit";
    ASSERT_TRUE(test::WaitUntil([] { return OFI::LabelsUnderWay() == 0; }));
    EXPECT_EQ(AppQuitLocker::Count(), locks);

    EXPECT_EQ(BasicFileInfo::FInfo_GetFileLabel(file->GetFolderItem()), 4);
    EXPECT_TRUE(file->IsPreviewLoaded()) << "the thumbnail was dropped for a label";
}

// A picture saved through a link in a folder window's folder: the listing
// sees no change there (the file written is elsewhere), so the save tells
// the windows, and the link's item forgets its old thumbnail. An item that
// leads elsewhere keeps its own.
TEST_F(FileCommandsTest, AFileWrittenThroughALinkIsShownAnew) {
    const KavioFolderRef folder = MakeFolder(QStringLiteral("links"), {QStringLiteral("own.png")});
    MakeDir(QStringLiteral("real"));
    const QString target = Home() + QStringLiteral("/real/p.png");
    WritePicture(target, 64, 48);
    WritePicture(Home() + QStringLiteral("/links/own.png"), 64, 48);
    ASSERT_TRUE(QFile::link(target, Home() + QStringLiteral("/links/l.png")));
    const ViewerInterfaceRef viewer = ViewerOn(folder);
    const auto item = [&](const QString& name) { return folder->GetContentsAtNum(folder->GetItemNum(name, 1)); };
    const KavioFileRef link = item(QStringLiteral("l.png")), own = item(QStringLiteral("own.png"));
    ASSERT_TRUE(link && own);
    ASSERT_TRUE(link->Preview(true, false, 1.0) && own->Preview(true, false, 1.0));
    const int fullBefore = calls->fullRedraws;

    // A save: a new file put in place of the target.
    WritePicture(Home() + QStringLiteral("/real/new.png"), 48, 64);
    ASSERT_TRUE(QFile::remove(target));
    ASSERT_TRUE(QFile::rename(Home() + QStringLiteral("/real/new.png"), target));
    FolderViewerMng::FileWritten(FolderItem(Home() + QStringLiteral("/links/l.png")));
    // Where the items lead is read on a worker; the windows are told after.
    ASSERT_TRUE(test::WaitUntil([&] { return calls->fullRedraws > fullBefore; }));

    EXPECT_FALSE(link->IsPreviewLoaded()) << "the old thumbnail of the file written stays";
    EXPECT_TRUE(own->IsPreviewLoaded());
    EXPECT_EQ(calls->fullRedraws, fullBefore + 1);
}

TEST_F(FileCommandsTest, RevealShowsEachItemOrTheFolderBesideTheCurrentOne) {
    const KavioFolderRef folder = MakeFolder(QStringLiteral("rev"), {QStringLiteral("a.txt"), QStringLiteral("b c.txt")});
    const ViewerInterfaceRef viewer = ViewerOn(folder);
    Select(folder, {QStringLiteral("a.txt"), QStringLiteral("b c.txt")});

    // Where the items are is read on a worker: the main thread asks their
    // disk nothing.
    const std::vector<test::FsCall> calls = test::MainThreadFsCalls([&] {
        OFI::ViewerOFI_ShowInFinder(viewer);
        folder->SelectNone();
        OFI::ViewerOFI_ShowInFinder(viewer);
    });
    for (const test::FsCall& call : calls)
        EXPECT_NE(call.path.rfind(Home().toStdString(), 0), 0u) << test::Describe({call});

    EXPECT_EQ(fileManager->calls,
              (QStringList{QStringLiteral("ShowItems ") + FolderItem(Home() + QStringLiteral("/rev/a.txt")).URLPath(),
                           QStringLiteral("ShowItems ") + FolderItem(Home() + QStringLiteral("/rev/b c.txt")).URLPath(),
                           QStringLiteral("ShowFolders ") + FolderItem(Home()).URLPath()}));
}

TEST_F(FileCommandsTest, TheSourceCommandOpensOneWindowOnTheFirstSourceAndSelectsIt) {
    MakeDir(QStringLiteral("one"), {QStringLiteral("x.txt"), QStringLiteral("y.txt")});
    MakeDir(QStringLiteral("two"), {QStringLiteral("z.txt")});
    MakeDir(QStringLiteral("lists"));
    const auto list = KavioPickUpFolder::New(FolderItem(Home() + QStringLiteral("/lists/s.pickup")));
    list->MoveFInto({FolderItem(Home() + QStringLiteral("/one/y.txt")), FolderItem(Home() + QStringLiteral("/two/z.txt"))});
    const ViewerInterfaceRef viewer = ViewerOn(list);
    list->SelectAll();
    const int64_t before = FolderViewerMng::ViewerMng_CountViewer();

    // The source is found, and the new window's item selected, asking the
    // disk nothing on the main thread.
    std::vector<test::FsCall> calls = test::MainThreadFsCalls([&] { OFI::ViewerOFI_ShowRoot(viewer); });
    ASSERT_EQ(FolderViewerMng::ViewerMng_CountViewer(), before + 1);
    const ViewerRef opened = FolderViewerMng::ViewerMng_GetViewerAtIndex(before);
    EXPECT_EQ(PathOf(opened->Folder()), Home() + QStringLiteral("/one"));
    const std::vector<test::FsCall> more = test::MainThreadFsCalls(
        [&] { ASSERT_TRUE(test::WaitUntil([&] { return !opened->Folder()->IsOpening(); })); }); // listed on a worker
    calls.insert(calls.end(), more.begin(), more.end());
    for (const test::FsCall& call : calls)
        EXPECT_NE(call.path.rfind(Home().toStdString(), 0), 0u) << test::Describe({call});
    const KFListRef selected = opened->Folder()->Selection();
    ASSERT_EQ(selected->Count(), 1);
    EXPECT_EQ(selected->GetFileAtIndex(0)->GetFolderItem().Name(), QStringLiteral("y.txt"));

    // In an ordinary folder only a link has a source: its target's folder.
    QFile::link(Home() + QStringLiteral("/two/z.txt"), Home() + QStringLiteral("/one/link"));
    const KavioFolderRef plain = MakeFolder(QStringLiteral("one"));
    const ViewerInterfaceRef plainViewer = ViewerOn(plain);
    Select(plain, {QStringLiteral("x.txt")});
    const int64_t count = FolderViewerMng::ViewerMng_CountViewer();
    OFI::ViewerOFI_ShowRoot(plainViewer);
    EXPECT_EQ(FolderViewerMng::ViewerMng_CountViewer(), count) << "no source";
    Select(plain, {QStringLiteral("link"), QStringLiteral("x.txt")});
    OFI::ViewerOFI_ShowRoot(plainViewer);
    ASSERT_EQ(FolderViewerMng::ViewerMng_CountViewer(), count + 1);
    EXPECT_EQ(PathOf(FolderViewerMng::ViewerMng_GetViewerAtIndex(count)->Folder()), Home() + QStringLiteral("/two"));
}

TEST_F(FileCommandsTest, PickupRemovalAndFavouritesWorkOnListsOnly) {
    MakeDir(QStringLiteral("fav"), {QStringLiteral("a.txt"), QStringLiteral("b.txt"), QStringLiteral("c.txt")});
    const KavioFolderRef folder = MakeFolder(QStringLiteral("fav"));
    const ViewerInterfaceRef viewer = ViewerOn(folder);
    folder->SelectAll();
    EXPECT_FALSE(OFI::ViewerOFI_DelFromPickup(viewer));
    EXPECT_TRUE(Has(QStringLiteral("fav/a.txt")));

    const auto favorites = std::dynamic_pointer_cast<KavioPickUpFolder>(SpFolders::Favorite());
    ASSERT_TRUE(favorites);
    ASSERT_TRUE(test::WaitUntil([&] { return !favorites->IsOpening(); })); // read on its open's worker
    // An item listed already stays once. The items are looked at on a
    // worker: the main thread asks them nothing, up to the list's save.
    ASSERT_EQ(favorites->MoveFInto({FolderItem(Home() + "/fav/b.txt")}), 0);
    const int before = favorites->Count();
    const std::vector<test::FsCall> calls = test::MainThreadFsCalls([&] {
        OFI::ViewerOFI_AddtoFavorite(viewer);
        EXPECT_TRUE(test::WaitUntil([&] { return favorites->Count() == before + 2; }));
    });
    const std::vector<test::FsCall> onItems = test::CallsUnder(calls, {Home() + "/fav"});
    EXPECT_TRUE(onItems.empty()) << test::Describe(onItems);
    QStringList added;
    for (int i = before; i <= favorites->Count(); ++i) added << favorites->GetContentsAtNum(i)->LastKnownItem().Name();
    EXPECT_EQ(added, QStringList({"b.txt", "a.txt", "c.txt"}));

    const ViewerInterfaceRef listViewer = ViewerOn(favorites);
    favorites->SelectNone();
    favorites->SetSelect(before + 1, true);
    EXPECT_TRUE(OFI::ViewerOFI_DelFromPickup(listViewer));
    EXPECT_EQ(favorites->Count(), before + 1);
    EXPECT_TRUE(Has(QStringLiteral("fav/a.txt"))) << "the item itself stays";
    // The list is written on its save worker.
    EXPECT_TRUE(test::WaitUntil([&] { return !favorites->PickUpFile()->IsSaving(); }));
}

TEST_F(FileCommandsTest, RenameAndIconMakerGoThroughTheirHooks) {
    const KavioFolderRef folder = MakeFolder(QStringLiteral("ico"), {QStringLiteral("a.png")});
    const ViewerInterfaceRef viewer = ViewerOn(folder);
    folder->SelectAll();
    // No icon maker yet: not done.
    EXPECT_FALSE(OFI::ViewerOFI_CreateIcon(viewer));

    std::vector<std::vector<KavioFileRef>> asked;
    TaskRef answer;
    ViewerOFIHooks::SetIconMakerHook([&](QWidget* window, const std::vector<KavioFileRef>& files) {
        EXPECT_EQ(window, viewer->ViewerWindow());
        asked.push_back(files);
        return answer;
    });
    const auto background = TaskMng::Create(1, 5);
    ModelBackground::SetBackGround(background);
    EXPECT_TRUE(OFI::ViewerOFI_CreateIcon(viewer)) << "a cancelled dialog is done";
    EXPECT_EQ(background->TaskCount(), 0);
    const auto task = std::make_shared<FlagTask>();
    answer = task;
    EXPECT_TRUE(OFI::ViewerOFI_CreateIcon(viewer));
    EXPECT_TRUE(test::WaitUntil([&] { return task->ran.load(); }));
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].size(), 1u);
    folder->SelectNone();
    EXPECT_FALSE(OFI::ViewerOFI_CreateIcon(viewer));
    ModelBackground::SetBackGround(nullptr);

    std::vector<QString> renamed;
    ViewerOFIHooks::SetRenameSheetHook([&](QWidget*, const KavioFileRef& file, const QString& text) {
        renamed.push_back(file->GetFolderItem().Name() + QLatin1Char('|') + text);
    });
    OFI::RegisterHooks(); // the panels rename through the viewer side's hook
    ViewerCommandHooks::ViewerOFI_EditName(viewer, folder->GetContentsAtNum(1), QStringLiteral("start"));
    OFI::ViewerOFI_EditName(viewer, nullptr, QStringLiteral("no file"));
    ViewerCommandHooks::SetOpenHook(nullptr);
    ViewerCommandHooks::SetEditNameHook(nullptr);
    EXPECT_EQ(renamed, (std::vector<QString>{QStringLiteral("a.png|start")}));
}

} // namespace
} // namespace kavio::commands_test
