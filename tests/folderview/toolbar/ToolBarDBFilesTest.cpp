// The toolbar store's entry files: loading, seeding, adding, removing and
// the renumbering at quit; the targets found on workers.
#include "ToolBarFixture.h"

#include "core/prefs/SpFolders.h"
#include "folderview/toolbar/ToolBarSetup.h"
#include "model/ModelClasses.h"
#include "support/SlowMount.h"
#include "support/SyslogCapture.h"
#include "viewers/FolderViewerMng.h"

#include <QtCore/QFile>
#include <QtCore/QThread>
#include <atomic>
#include <chrono>

using namespace kavio;
using namespace kavio::test;

namespace {

class ToolBarFilesTest : public ToolBarFixture {};

// A bookmark record of the item padded (with slashes the path reader
// collapses) to exactly `size` bytes.
QByteArray PaddedBookmark(const FolderItem& target, int size) {
    // The arithmetic relies on a record that ends in a two-byte length followed by the path. All
    // that comes before those two bytes is kept, so the result has header + 2 + padded = size
    // bytes. `size` must not be below the record's own size: there would be no room for slashes,
    // and the length written would no longer match the path.
    const QByteArray record = AliasMng::CreateAlias(target);
    const QByteArray path = target.PathBytes();
    const int header = int(record.size() - path.size()) - 2;
    const int padded = size - header - 2;
    QByteArray out = record.left(header);
    // The length goes in low byte first and has only 16 bits: a padded path of 9900 bytes is
    // 0x26AC, written as AC 26.
    out.append(char(padded & 0xFF)).append(char(padded >> 8));
    out.append(QByteArray(padded - path.size(), '/')).append(path);
    return out;
}

} // namespace

TEST_F(ToolBarFilesTest, TheRegistrySeedsAnEmptyFolderAndTheNextLoadShowsTheSeedsInOrder) {
    struct Case {
        const char* label;
        bool downloads;
    };
    for (const Case& c : {Case{"without Downloads", false}, Case{"with Downloads", true}}) {
        SCOPED_TRACE(c.label);
        // Each case gets a fresh home, since the seeds depend on the folders found there. It is
        // declared before the stores, so they are destroyed while their folder still exists.
        ScopedXdgHome xdg;
        const QString home = xdg.Root() + QStringLiteral("/home");
        for (const char* name : {"Desktop", "Pictures"}) QDir(home).mkpath(QString::fromLatin1(name));
        if (c.downloads) QDir(home).mkpath(QStringLiteral("Downloads"));
        ModelClasses::RegisterArchiveClasses();
        // The registries outlive a pass of the loop, so they are reset here; otherwise the second
        // case could be answered from the first one's home or store. The maker must be registered
        // before ToolBarDB() is called, as that call makes the store.
        SpFolders::ResetForTesting();
        ModelClasses::RegisterFolderObjectMaker();
        FolderViewerMng::ResetForTesting();
        ToolBarSetup::RegisterToolBarDBMaker();

        const auto made = std::dynamic_pointer_cast<ToolBarDB>(FolderViewerMng::ToolBarDB());
        ASSERT_NE(made, nullptr);
        // Seeding finishes on a worker, so the files may be listed only after Settle.
        Settle(*made);
        const QString folder = xdg.Config() + QStringLiteral("/kavio/FolderViewerToolBar");
        QStringList expected{QStringLiteral("000home.alias"), QStringLiteral("001Desktop.alias"),
                             QStringLiteral("002Pictures.alias")};
        if (c.downloads) expected << QStringLiteral("003Downloads.alias");
        EXPECT_EQ(QDir(folder).entryList(QDir::Files, QDir::Name), expected);

        FolderViewerMng::ResetForTesting();
        // A second store reads the seeded files directly, without the registry. Built without the
        // Later tag, it has its items ready on return, so neither Load nor Settle is needed before
        // the labels are compared.
        const ToolBarDB reloaded(KavioFolder::New(FolderItem(folder)), QStringLiteral("app.folderView.tool"));
        QStringList labels{QStringLiteral("home"), QStringLiteral("Desktop"), QStringLiteral("Pictures")};
        if (c.downloads) labels << QStringLiteral("Downloads");
        EXPECT_EQ(Labels(reloaded), labels);
        // The maker and the special folders are process-wide and would otherwise reach into the
        // next case or test.
        ToolBarStoreMaker::SetMaker(nullptr);
        SpFolders::ResetForTesting();
    }
}

TEST_F(ToolBarFilesTest, EntriesLoadInNameOrderAndLinksAndOtherFilesLoadToo) {
    // The files are written out of order, so the expected row can only come from sorting by name:
    // 000A.alias, 001B.alias, 002Link, Notes. Digits sort before letters, which puts the entry
    // without a number last.
    Entry(QStringLiteral("001B.alias"), Target(QStringLiteral("B")));
    Entry(QStringLiteral("000A.alias"), Target(QStringLiteral("A")));
    Entry(QStringLiteral("Notes"), Target(QStringLiteral("C")));
    ASSERT_TRUE(QFile::link(Target(QStringLiteral("D")).NativePath(), Data() + QStringLiteral("/002Link")));
    Entry(QStringLiteral(".hidden.alias"), Target(QStringLiteral("E")));

    const ToolBarDBRef db = Store();
    EXPECT_EQ(Labels(*db), (QStringList{"A", "B", "D", "C"})) << "name order; a link is followed; dot names are left out";
    // Each of these short names gives the minimum width of 48 px, so an item starts 48 + 4 = 52 px
    // after the one before it.
    EXPECT_EQ(Lefts(*db), (QList<int64_t>{0, 52, 104, 156})) << "packed with 4 px gaps";
    EXPECT_TRUE(db->ShouldOrderAuto);
    EXPECT_NE(std::dynamic_pointer_cast<KavioFolder>(db->Items[0]->TargetKF), nullptr) << "a folder target is a folder object";
}

TEST_F(ToolBarFilesTest, AnUnresolvableEntryStaysAnItemNamedAfterItsFile) {
    // The bookmark is made while the target exists and the target is deleted afterwards, so the
    // record is well formed but leads nowhere. The second entry has no record at all. Neither may
    // vanish from the bar, or the user could not see or remove it.
    const FolderItem gone = Target(QStringLiteral("Gone"));
    Entry(QStringLiteral("000Gone.alias"), gone);
    ASSERT_EQ(gone.Delete(), 0);
    ASSERT_TRUE(WriteAll(Data() + QStringLiteral("/001Empty.alias"), QByteArray()));

    const ToolBarDBRef db = Store();
    ASSERT_EQ(db->Count(), 2);
    EXPECT_EQ(Labels(*db), (QStringList{"000Gone.alias", "001Empty.alias"}));
    // The flag stays set because the alias was not resolved. The item still knows its own entry
    // file, which is what a later removal or renumbering works on.
    EXPECT_TRUE(db->Items[0]->TargetKF->ShouldResolveAlias.load());
    EXPECT_EQ(db->Items[0]->GetAliasFolderItem(), DataItem(QStringLiteral("000Gone.alias")));
}

TEST_F(ToolBarFilesTest, AnEntryOfTenThousandBytesIsReadOneByteMoreIsNot) {
    const FolderItem target = Target(QStringLiteral("Far"));
    ASSERT_TRUE(WriteAll(Data() + QStringLiteral("/000Fits.alias"), PaddedBookmark(target, 10000)));
    ASSERT_TRUE(WriteAll(Data() + QStringLiteral("/001Over.alias"), PaddedBookmark(target, 10001)));
    // Checks the helper's arithmetic first: with a wrong file size, the two results below would
    // say nothing about the limit.
    ASSERT_EQ(QFileInfo(Data() + QStringLiteral("/000Fits.alias")).size(), 10000);

    const ToolBarDBRef db = Store();
    ASSERT_EQ(db->Count(), 2);
    EXPECT_EQ(db->Items[0]->TargetKF->TrueFolderItem(), target) << "10000 bytes: resolved";
    EXPECT_EQ(db->Items[1]->TargetKF->DisplayName(), QStringLiteral("001Over.alias")) << "10001 bytes: not read";
}

TEST_F(ToolBarFilesTest, ANewEntryTakesTheFirstFreeNumberFromTheFoldersCount) {
    struct Case {
        const char* label;
        QStringList before;
        QString expected;
    };
    // The starting number is the count of files in the folder, whatever their kind. In the first
    // case four files give 004, although 003 is unused. In the second, two files give
    // 002New.alias, which exists, so the number goes up to 003. A number counts as taken only when
    // the whole name, target's name included, exists.
    const Case cases[] = {
        {"three entries and another visible file", {"000A.alias", "001B.alias", "002C.alias", "readme.txt"}, "004New.alias"},
        {"the counted number taken", {"000A.alias", "002New.alias"}, "003New.alias"},
        {"empty folder", {}, "000New.alias"},
    };
    const FolderItem target = Target(QStringLiteral("New"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        QDir(Data()).removeRecursively();
        QDir().mkpath(Data());
        for (const QString& name : c.before) Entry(name, Target(QStringLiteral("Other")));
        const ToolBarDBRef db = Store();
        const int64_t count = db->Count();
        db->CreateItem(target);
        ASSERT_EQ(db->Count(), count + 1);
        EXPECT_EQ(db->Items.back()->GetAliasFolderItem(), DataItem(c.expected)) << "appended last";
        EXPECT_EQ(AliasMng::ResolveAlias(ReadAll(Data() + QLatin1Char('/') + c.expected)), target);
        db->Items.clear(); // no renumbering at the end of the case
    }
}

TEST_F(ToolBarFilesTest, RemovingThenAddingAgainNeverMeetsATakenName) {
    const ToolBarDBRef db = StoreOf({"A", "B", "C"});
    // Removal leaves a hole at 001 that is not filled. Two files remain, so the next entry starts
    // at 002; for the target C that name is in use, and 003 is taken instead.
    db->RemoveItem(db->Items[1]);
    EXPECT_FALSE(DataItem(QStringLiteral("001B.alias")).Exists());
    db->CreateItem(Target(QStringLiteral("C")));
    EXPECT_EQ(db->Count(), 3);
    EXPECT_TRUE(DataItem(QStringLiteral("003C.alias")).Exists()) << "002C.alias is taken: the next number";
    EXPECT_TRUE(DataItem(QStringLiteral("002C.alias")).Exists());
}

TEST_F(ToolBarFilesTest, CreateItemRefusals) {
    SyslogCapture log;
    const ToolBarDBRef db = StoreOf({"A"});
    // A target that does not exist and an empty item are both turned down quietly: the list stays
    // as it is and the log stays empty. Only a missing toolbar folder, below, is reported.
    db->CreateItem(FolderItem(Home() + QStringLiteral("/missing")));
    db->CreateItem(FolderItem());
    EXPECT_EQ(db->Count(), 1) << "a missing target adds nothing";
    EXPECT_EQ(log.Lines(), QStringList());

    ToolBarDB none(nullptr, QStringLiteral("app.folderView.tool"));
    none.CreateItem(Target(QStringLiteral("A")));
    EXPECT_EQ(none.Count(), 0);
    EXPECT_EQ(log.CountOf(QStringLiteral("ERROR@CreateItem --ツールバーフォルダが見つかりません")), 1);
    EXPECT_EQ(none.DataFolder()->TrueFolderItem(), FolderItem()) << "a folder object on no item";

    // The item is dropped before its folder, so the count of 0 below shows that the new item was
    // refused. The log count is cumulative: one message from the store without a folder, one from
    // this call.
    db->Items.clear();
    ASSERT_TRUE(QDir(Data()).removeRecursively());
    db->CreateItem(Target(QStringLiteral("A")));
    EXPECT_EQ(db->Count(), 0) << "the folder went";
    EXPECT_EQ(log.CountOf(QStringLiteral("ツールバーフォルダが見つかりません")), 2);
}

TEST_F(ToolBarFilesTest, ALongNameIsShortenedSoTheEntryNameFits) {
    const QString longName = QString(120, QChar(0x00E9)) + QStringLiteral("x"); // 241 bytes
    const FolderItem target = Target(longName);
    ASSERT_TRUE(target.Exists());
    const ToolBarDBRef db = Store();
    db->CreateItem(target);
    ASSERT_EQ(db->Count(), 1);
    const QByteArray name = db->Items[0]->GetAliasFolderItem().NameBytes();
    EXPECT_LE(name.size(), 255);
    EXPECT_TRUE(name.startsWith("000") && name.endsWith(".alias"));
    EXPECT_TRUE(QString::fromUtf8(name).toUtf8() == name) << "cut at a character boundary";

    // An entry name is the number in at least three digits, the target's name and ".alias", 255
    // bytes at most. With three digits that leaves 255 - 3 - 6 = 246 bytes for the name. The limit
    // is in bytes, not letters: 124 two-byte letters make 248 bytes, so 123 of them, 246 bytes,
    // are kept.
    struct Case {
        const char* label;
        int64_t number;
        QByteArray name;
        QByteArray expected;
    };
    const QByteArray e2 = QByteArray("\xC3\xA9");
    const Case cases[] = {
        {"short", 7, "Pictures", "007Pictures.alias"},
        {"four digits", 1000, "A", "1000A.alias"},
        {"exactly fits", 0, QByteArray(246, 'a'), "000" + QByteArray(246, 'a') + ".alias"},
        {"one over", 0, QByteArray(247, 'a'), "000" + QByteArray(246, 'a') + ".alias"},
        {"two-byte letters", 0, e2.repeated(124), "000" + e2.repeated(123) + ".alias"},
    };
    for (const Case& c : cases) EXPECT_EQ(ToolBarDB::EntryName(c.number, c.name), c.expected) << c.label;
}

TEST_F(ToolBarFilesTest, RemoveItemDeletesOnlyAliasEntries) {
    SyslogCapture log;
    Entry(QStringLiteral("000A.alias"), Target(QStringLiteral("A")));
    Entry(QStringLiteral("001Notes.txt"), Target(QStringLiteral("B")));
    ASSERT_TRUE(QFile::link(Target(QStringLiteral("C")).NativePath(), Data() + QStringLiteral("/002Link")));
    const ToolBarDBRef db = Store();
    ASSERT_EQ(Labels(*db), (QStringList{"A", "B", "C"}));

    // Both items are held before the first removal, because every removal shifts the indexes. Once
    // these two are gone, Items[0] is the .alias entry and the only one left.
    const ToolBarItemRef notes = db->Items[1], link = db->Items[2];
    db->RemoveItem(notes);
    db->RemoveItem(link);
    db->RemoveItem(db->Items[0]);
    EXPECT_EQ(db->Count(), 0) << "every item leaves the bar";
    EXPECT_EQ(EntryNames(), (QStringList{"001Notes.txt", "002Link"})) << "only the .alias entry is deleted";
    EXPECT_EQ(log.CountOf(QStringLiteral("RemoveItem:このファイルはツールバー項目でない可能性があります。安全のため、削除をスキップします")), 2);
    EXPECT_TRUE(Target(QStringLiteral("C")).Exists()) << "a link's target is never touched";
}

TEST_F(ToolBarFilesTest, DestroyingTheStoreNumbersTheEntriesInTheNewOrder) {
    {
        // The inner scope ends the store's life, and its destructor does the renaming. Until then
        // the files keep their old numbers, so the names are compared once inside the scope and
        // once after it.
        const ToolBarDBRef db = StoreOf({"A", "B", "C"});
        db->MoveItemAfter(db->Items[0], db->Items[2]);
        ASSERT_EQ(Labels(*db), (QStringList{"B", "C", "A"}));
        EXPECT_EQ(EntryNames(), (QStringList{"000A.alias", "001B.alias", "002C.alias"})) << "moves touch no file";
    }
    EXPECT_EQ(EntryNames(), (QStringList{"000B.alias", "001C.alias", "002A.alias"}));
    EXPECT_EQ(Labels(*Store()), (QStringList{"B", "C", "A"})) << "the next start shows the same order";
}

// The quit numbers the entries by the targets' names as the bar knows them,
// asking no target's disk (a folder on a share that no longer answers would
// hold the quit): an item whose target went meanwhile keeps its place too.
TEST_F(ToolBarFilesTest, TheQuitsNumbersAskNoTargetsDisk) {
    {
        // B is moved last and its folder deleted only after the load, when the bar already knows
        // the name. The entry must still become 002B.alias; looking at the target again would find
        // nothing to name it after.
        const ToolBarDBRef db = StoreOf({"A", "B", "C"});
        db->MoveItemAfter(db->Items[1], db->Items[2]);
        ASSERT_EQ(Labels(*db), (QStringList{"A", "C", "B"}));
        ASSERT_TRUE(QDir(Home() + QStringLiteral("/B")).removeRecursively());
    }
    EXPECT_EQ(EntryNames(), (QStringList{"000A.alias", "001C.alias", "002B.alias"}));
}

TEST_F(ToolBarFilesTest, SameNamedTargetsThatSwapPlacesBothSurvive) {
    // Both targets are called X, so after the swap each entry needs exactly the name the other one
    // still has. Renaming one straight onto the other would destroy a bookmark. The file names
    // look the same before and after, so the contents are resolved to prove the swap. The .txt
    // entry is an item as well but keeps its name.
    const FolderItem first = Target(QStringLiteral("p1/X")), second = Target(QStringLiteral("p2/X"));
    Entry(QStringLiteral("000X.alias"), first);
    Entry(QStringLiteral("001X.alias"), second);
    Entry(QStringLiteral("zzz.txt"), Target(QStringLiteral("Y")));
    {
        const ToolBarDBRef db = Store();
        db->MoveItemBefore(db->Items[1], db->Items[0]);
    }
    EXPECT_EQ(EntryNames(), (QStringList{"000X.alias", "001X.alias", "zzz.txt"})) << "no entry lost or replaced";
    EXPECT_EQ(AliasMng::ResolveAlias(ReadAll(Data() + QStringLiteral("/000X.alias"))), second);
    EXPECT_EQ(AliasMng::ResolveAlias(ReadAll(Data() + QStringLiteral("/001X.alias"))), first);
}

TEST_F(ToolBarFilesTest, AnEntryFoundAgainByQuitTakesItsOwnNameAsTheTargetName) {
    const FolderItem foo = Target(QStringLiteral("Foo"));
    Entry(QStringLiteral("000A.alias"), Target(QStringLiteral("A")));
    // The file holds no bookmark at load time, so the item takes the file's name, 005Foo.alias, as
    // its label. It gets a valid bookmark only while the store is alive, and the store does not
    // read it again.
    ASSERT_TRUE(WriteAll(Data() + QStringLiteral("/005Foo.alias"), "not a bookmark"));
    {
        const ToolBarDBRef db = Store();
        ASSERT_EQ(Labels(*db), (QStringList{"A", "005Foo.alias"}));
        ASSERT_TRUE(WriteAll(Data() + QStringLiteral("/005Foo.alias"), AliasMng::CreateAlias(foo)));
    }
    // The item is second in the row and known as 005Foo.alias, so the name is put together as 001
    // + 005Foo.alias + .alias. The next store resolves the bookmark, learns the name Foo and
    // writes 001Foo.alias when it is destroyed.
    EXPECT_EQ(EntryNames(), (QStringList{"000A.alias", "001005Foo.alias.alias"}));
    { const ToolBarDBRef db = Store(); }
    EXPECT_EQ(EntryNames(), (QStringList{"000A.alias", "001Foo.alias"})) << "the next quit gives the usual form";
}

TEST_F(ToolBarFilesTest, TheRegistrysReleaseAtQuitRenumbersWhileABarStillHoldsTheStore) {
    ModelClasses::RegisterArchiveClasses();
    SpFolders::ResetForTesting();
    ModelClasses::RegisterFolderObjectMaker();
    FolderViewerMng::ResetForTesting();
    ToolBarSetup::RegisterToolBarDBMaker();
    const QString folder = xdg_.Config() + QStringLiteral("/kavio/FolderViewerToolBar");
    QDir().mkpath(folder);
    const QStringList names{"A", "B"};
    // The entries are in place before the registry makes its store, so it finds a filled folder
    // and adds no seeds.
    for (int i = 0; i < names.size(); ++i) {
        const QString entry = folder + QLatin1Char('/') + QString::fromUtf8(ToolBarDB::EntryName(i, names[i].toUtf8()));
        ASSERT_TRUE(WriteAll(entry, AliasMng::CreateAlias(Target(names[i]))));
    }

    // With this second reference alive, the registry's release does not destroy the store. The
    // renumbering expected after Terminate therefore cannot depend on the destructor.
    const auto held = std::dynamic_pointer_cast<ToolBarDB>(FolderViewerMng::ToolBarDB()); // as a bar holds it
    ASSERT_NE(held, nullptr);
    Settle(*held);
    held->MoveItemAfter(held->Items[0], held->Items[1]);
    FolderViewerMng::TerminateFolderViewerMng();
    EXPECT_EQ(QDir(folder).entryList(QDir::Files, QDir::Name), (QStringList{"000B.alias", "001A.alias"}));

    // A's file was renamed from 000A.alias to 001A.alias by the release. Deleting it through the
    // item works only if the item took over the new name.
    held->RemoveItem(held->Items[1]);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files, QDir::Name), (QStringList{"000B.alias"}))
        << "the items follow their renamed entries";
    ToolBarStoreMaker::SetMaker(nullptr);
    FolderViewerMng::ResetForTesting();
    SpFolders::ResetForTesting();
}

TEST_F(ToolBarFilesTest, TargetsOnADiskThatDoesNotAnswerHoldNoBar) {
    // The files are created through the source folder, while the bookmarks name them by their path
    // on the mount. The bookmarks themselves lie in the ordinary data folder, so only the targets
    // can hang. Where the mount cannot be set up, the test is skipped.
    SlowMount disk(SlowMount::Hang::All);
    if (!disk.Mounted()) GTEST_SKIP() << disk.Why().toStdString();
    ASSERT_TRUE(QDir(disk.Source()).mkpath(QStringLiteral("Shelf")));
    ASSERT_TRUE(WriteAll(disk.Source() + QStringLiteral("/note.txt")));
    ASSERT_TRUE(WriteAll(disk.Source() + QStringLiteral("/late.txt")));
    Entry(QStringLiteral("000Shelf.alias"), FolderItem(disk.FilePath("Shelf")));
    Entry(QStringLiteral("001note.txt.alias"), FolderItem(disk.FilePath("note.txt")));
    // The Later tag leaves the store empty until Load, so the load can be started after the disk
    // has begun to hang.
    ToolBarDB db(KavioFolder::New(FolderItem(Data())), QStringLiteral("app.folderView.tool"), ToolBarDB::Later{});
    TestBar bar;
    bar.db = &db;
    db.RegistView(&bar);

    // The load: the bar shows nothing until the targets' disk answers.
    disk.Hang();
    {
        SlowMountWatchdog watchdog(disk, std::chrono::seconds(5));
        db.Load([] { return QList<FolderItem>(); });
        db.UpdateAll();
        EXPECT_TRUE(watchdog.Returned()) << "the load waited for the targets' disk";
    }
    // Answers from workers reach the store through the event loop. Processing it here shows that
    // none has arrived yet; the list is empty because the disk is silent, not because events were
    // left waiting.
    QCoreApplication::processEvents();
    EXPECT_TRUE(db.Items.empty());
    // The disk has to be released before Settle, which waits for the workers that are stuck on it.
    disk.Release();
    Settle(db);
    EXPECT_EQ(Labels(db), (QStringList{"Shelf", "note.txt"}));

    // The bar drawn again names its items as seen; a drop waits on its worker.
    disk.Hang();
    {
        SlowMountWatchdog watchdog(disk, std::chrono::seconds(5));
        db.UpdateAll();
        db.CreateItemsLater({FolderItem(disk.FilePath("late.txt"))});
        EXPECT_TRUE(watchdog.Returned()) << "the drawing or the drop waited for the targets' disk";
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(db.Items.size(), 2u);
    disk.Release();
    Settle(db);
    EXPECT_EQ(Labels(db), (QStringList{"Shelf", "note.txt", "late.txt"}));
    EXPECT_EQ(EntryNames(), (QStringList{"000Shelf.alias", "001note.txt.alias", "002late.txt.alias"}));
}

TEST_F(ToolBarFilesTest, WorkersAnswersAreAddedInTheOrderAskedAndDroppedWithTheStore) {
    const FolderItem first = Target(QStringLiteral("First"));
    const FolderItem second = Target(QStringLiteral("Second"));
    auto db = std::make_shared<ToolBarDB>(KavioFolder::New(FolderItem(Data())), QStringLiteral("app.folderView.tool"),
                                          ToolBarDB::Later{});
    // The seeds are asked only when the folder holds no entry, on the worker.
    std::atomic<bool> seedsOnMain{false};
    const Qt::HANDLE main = QThread::currentThreadId();
    db->Load([&] {
        seedsOnMain = QThread::currentThreadId() == main;
        QThread::msleep(200); // the drop's worker answers first
        return QList<FolderItem>{first};
    });
    // The drop is asked for second but its worker is done first, as the load sleeps for 200 ms.
    // First must still come before Second and get number 000: answers are applied in the order of
    // the calls, not of their arrival.
    db->CreateItemsLater({second});
    Settle(*db);
    EXPECT_FALSE(seedsOnMain.load());
    EXPECT_EQ(Labels(*db), (QStringList{"First", "Second"}));

    // A store gone before its worker answers takes nothing with it.
    db->CreateItemsLater({Target(QStringLiteral("Third"))});
    db.reset();
    // The main thread sleeps without handling events, so an answer from the worker can only queue
    // up. processEvents then delivers whatever came, after the store is gone; no entry for Third
    // may appear.
    QThread::msleep(100);
    QCoreApplication::processEvents();
    EXPECT_EQ(EntryNames(), (QStringList{"000First.alias", "001Second.alias"}));
}
