#include "model/kinds/KavioPickUpFolder.h"

#include "core/archive/ArchiveService.h"
#include "core/errors/LogMng.h"
#include "core/errors/ModMessage.h"
#include "core/errors/ScriptedPrompter.h"
#include "core/prefs/DictionaryFile.h"
#include "core/prefs/ItemFile.h"
#include "core/prefs/SettingsSaveRound.h"
#include "core/prefs/SpFolders.h"
#include "messages/MC.h"
#include "model/KavioFolderMng.h"
#include "model/ModelClasses.h"
#include "RestoredWhileHung.h"
#include "support/FileTreeSupport.h"
#include "support/MainThreadFsCalls.h"
#include "support/ScopedLanguage.h"
#include "support/SlowMount.h"
#include "support/SmallDisk.h"
#include "support/TestSupport.h"
#include "runtime/DetachedThread.h"
#include "runtime/RuntimeException.h"
#include "tasks/AppQuitLocker.h"
#include "tasks/MivoEventQue.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace kavio;

namespace {

class PickUpFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ModelClasses::RegisterArchiveClasses();
        dir_ = xdg_.Root() + "/p";
        QDir().mkpath(dir_);
    }
    void TearDown() override { SpFolders::ResetForTesting(); }

    FolderItem Touch(const QString& name) {
        QFile f(dir_ + "/" + name);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        return FolderItem(dir_ + "/" + name);
    }
    static QByteArray Bytes(const FolderItem& file) {
        QFile f(file.NativePath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The names of the items the file lists, in key order.
    static QStringList FileNames(const FolderItem& file) {
        QStringList names;
        const DictionaryRef dict = DictionaryFile::ParseFileContents(Bytes(file));
        if (!dict) return {"<unreadable>"};
        for (int64_t n = 1; dict->HasKey(Variant(n)); ++n)
            names << dict->Value(Variant(n)).ObjectAs<KavioFile>()->LastKnownItem().Name();
        return names;
    }
    static QStringList Names(KavioFolder& folder) {
        QStringList names;
        for (int i = 1; i <= folder.Count(); ++i) names << folder.GetContentsAtNum(i)->TrueFolderItem().Name();
        return names;
    }
    FolderItem PickupItem(const QString& name) const { return FolderItem(xdg_.Root() + "/" + name); }
    // The calls among these on the test's items or on a ".pickup" file.
    std::vector<test::FsCall> OnTheUsersFiles(const std::vector<test::FsCall>& calls) const {
        std::vector<test::FsCall> out;
        for (const test::FsCall& call : calls)
            if (call.path.rfind(dir_.toStdString(), 0) == 0 || QString::fromStdString(call.path).endsWith(".pickup"))
                out.push_back(call);
        return out;
    }
    // The favourites made at the first menu pass while `disk` holds every
    // call, `meanwhile` run on them under the guard: the main thread waits
    // for no disk and asks neither the disk nor the test's folder anything.
    KavioPickUpFolderRef FavouritesWhileHung(test::SlowMount& disk,
                                             const std::function<void(const KavioPickUpFolderRef&)>& meanwhile) {
        disk.Hang();
        test::SlowMountWatchdog watchdog(disk, std::chrono::seconds(5));
        KavioPickUpFolderRef favorites;
        const std::vector<test::FsCall> calls = test::MainThreadFsCalls([&] {
            favorites = std::dynamic_pointer_cast<KavioPickUpFolder>(SpFolders::Favorite());
            if (favorites) meanwhile(favorites);
        });
        EXPECT_TRUE(favorites);
        EXPECT_TRUE(watchdog.Returned()) << "the main thread waited for an entry's disk";
        const std::vector<test::FsCall> onItems = test::CallsUnder(calls, {disk.Path(), dir_});
        EXPECT_TRUE(onItems.empty()) << test::Describe(onItems);
        return favorites;
    }
    // A removal writes the list on its save worker: until it has answered.
    static void WaitForSaves(const KavioPickupFileRef& list) {
        ASSERT_TRUE(list);
        ASSERT_TRUE(test::WaitUntil([&] { return !list->IsSaving(); }));
    }

    test::ScopedXdgHome xdg_;
    QString dir_;
};

TEST_F(PickUpFolderTest, ANewListIsCreatedEmptyAndNamedWithoutItsExtension) {
    const FolderItem file = PickupItem("Trip.2024.pickup");
    ASSERT_FALSE(file.Exists());
    KavioPickUpFolderRef folder = KavioPickUpFolder::New(file);
    EXPECT_TRUE(folder->IsInited());
    EXPECT_TRUE(file.Exists());
    EXPECT_TRUE(FileNames(file).isEmpty());
    EXPECT_EQ(folder->Count(), 0);
    EXPECT_EQ(folder->DisplayName(), "Trip.2024");
    EXPECT_FALSE(folder->UpdateOnChange());

    // The same file in the working pick-ups folder is marked temporary.
    const QString pickups = SpFolders::Pickups();
    KavioPickUpFolderRef working = KavioPickUpFolder::New(FolderItem(pickups + "/Trip.2024.pickup"));
    EXPECT_EQ(working->DisplayName(), "Trip.2024[" + MC::PreSaved() + "]");

    // A list that cannot be created is a clear error, not an empty folder.
    const FolderItem notAFolder = Touch("plain.jpg");
    EXPECT_THROW(KavioPickUpFolder::New(FolderItem(notAFolder.NativePath() + "/New.pickup")), NilObjectException);
}

// A list whose name is not UTF-8 (a Latin-1 "é", a lone 0xFF), as another
// program left it, opens with its entries, takes a drop and is written under
// its own name: nothing appears at its decoded name.
TEST_F(PickUpFolderTest, AListWhoseNameIsNotUtf8IsReadAndWrittenAsItself) {
    const QByteArray lists = QFile::encodeName(xdg_.Root()) + "/lists";
    ASSERT_EQ(::mkdir(lists.constData(), 0700), 0);
    const test::ScopedTreeRemoval removal(lists);
    const FolderItem a = Touch("a.jpg"), b = Touch("b.jpg");
    const DictionaryRef one = Dictionary::Create();
    one->SetValue(Variant(int64_t(1)), Variant(KavioFile::New(a)));
    for (const QByteArray& name : {QByteArray("l\xe9.pickup"), QByteArray("p\xff.pickup")}) {
        SCOPED_TRACE(name.toHex().toStdString());
        const FolderItem file = FolderItem::FromNativeBytes(lists + '/' + name);
        ASSERT_TRUE(test::WriteBytes(file.PathBytes(), DictionaryFile::FileContents(one)));
        {
            KavioPickUpFolderRef folder = KavioPickUpFolder::New(file);
            EXPECT_EQ(Names(*folder), QStringList{"a.jpg"});
            EXPECT_EQ(folder->MoveFInto({b}), 0);
            EXPECT_EQ(test::NamesUnder(lists), QList<QByteArray>{name});
        }
        QByteArray written;
        ASSERT_EQ(ItemFile::Read(file, &written), 0);
        EXPECT_EQ(written, [&] {
            const DictionaryRef two = Dictionary::Create();
            two->SetValue(Variant(int64_t(1)), Variant(KavioFile::New(a)));
            two->SetValue(Variant(int64_t(2)), Variant(KavioFile::New(b)));
            return DictionaryFile::FileContents(two);
        }());
        EXPECT_EQ(test::NamesUnder(lists), QList<QByteArray>{name});
        ASSERT_EQ(file.Delete(), 0);
    }
}

// Both forms of a drop: MoveFInto, and MoveFIntoLater (Add to Favorites),
// whose look at the items and their duplicates asks the main thread nothing
// about them.
TEST_F(PickUpFolderTest, DropsAddReferencesKeepTheOlderDuplicateAndAreSavedAtOnce) {
    const FolderItem a = Touch("a.jpg"), b = Touch("b.jpg"), upperA = Touch("A.jpg");
    const struct {
        QList<FolderItem> drop;
        int result;
        QStringList listed;
    } steps[] = {
        {{}, 2, {}},
        {{FolderItem(dir_ + "/gone.jpg"), FolderItem()}, 0, {}},
        {{a, b, a}, 0, {"a.jpg", "b.jpg"}},
        {{b, upperA}, 0, {"a.jpg", "b.jpg", "A.jpg"}}, // paths compare exactly
    };
    for (const bool later : {true, false}) {
        SCOPED_TRACE(later ? "MoveFIntoLater" : "MoveFInto");
        const FolderItem file = PickupItem(later ? "Later.pickup" : "List.pickup");
        const KavioPickUpFolderRef folder = KavioPickUpFolder::New(file);
        for (const auto& step : steps) {
            if (!later) {
                EXPECT_EQ(folder->MoveFInto(step.drop), step.result);
            } else {
                int result = -1;
                const std::vector<test::FsCall> calls = test::MainThreadFsCalls([&] {
                    folder->MoveFIntoLater(step.drop, [&](int code) { result = code; });
                    EXPECT_TRUE(test::WaitUntil([&] { return result != -1; }));
                });
                // Nor on the list's file: it is written on its save worker.
                EXPECT_TRUE(OnTheUsersFiles(calls).empty()) << test::Describe(OnTheUsersFiles(calls));
                EXPECT_EQ(result, step.result);
            }
            EXPECT_EQ(Names(*folder), step.listed);
            EXPECT_EQ(FileNames(file), step.listed);
        }
    }
    EXPECT_TRUE(a.Exists()); // a drop refers to the item, it never moves it
    EXPECT_TRUE(FolderItem(dir_ + "/a.jpg").Exists());

    // An item gone while the list was closed stays listed under its path,
    // also through later saves.
    const FolderItem file = PickupItem("List.pickup");
    ASSERT_TRUE(QFile::remove(b.NativePath()));
    KavioPickUpFolderRef again = KavioPickUpFolder::New(file);
    ASSERT_EQ(again->Count(), 3);
    EXPECT_EQ(again->GetContentsAtNum(2)->LastKnownItem(), b);
    EXPECT_EQ(again->MoveFInto({Touch("c.jpg")}), 0);
    EXPECT_EQ(FileNames(file), QStringList({"a.jpg", "b.jpg", "A.jpg", "c.jpg"}));
}

// A window's pick-up list reads its file on the open's worker: made,
// counted and named on the main thread without a look at the file or its
// items, "Loading..." meanwhile; a new list is written there, a list of a
// file already open is the one shown, and the rows are the file's entries.
TEST_F(PickUpFolderTest, AWindowsListIsReadOnTheOpensWorker) {
    if (!test::FsGuardWatching()) GTEST_SKIP() << "a build without the main thread's file-system guard";
    const FolderItem a = Touch("a.jpg"), b = Touch("b.jpg");
    const FolderItem closed = PickupItem("Closed.pickup"), open = PickupItem("Open.pickup"),
                     fresh = PickupItem("New.pickup");
    KavioPickUpFolder::New(closed)->MoveFInto({a, b});
    const KavioPickUpFolderRef already = KavioPickUpFolder::New(open);
    ASSERT_EQ(already->MoveFInto({b}), 0);
    const struct {
        FolderItem file;
        QStringList listed;
    } cases[] = {{closed, {"a.jpg", "b.jpg"}}, {open, {"b.jpg"}}, {fresh, {}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.Name().toStdString());
        KavioFolderRef folder;
        QString name;
        const std::vector<test::FsCall> calls = test::MainThreadFsCalls([&] {
            folder = KavioFolderMng::NewKavioFolderForWindow(c.file);
            EXPECT_EQ(folder->Count(), 0);
            name = folder->LastKnownDisplayName();
        });
        EXPECT_TRUE(OnTheUsersFiles(calls).empty()) << test::Describe(OnTheUsersFiles(calls));
        ASSERT_NE(dynamic_cast<KavioPickUpFolder*>(folder.get()), nullptr);
        EXPECT_EQ(name, c.file.Name().chopped(7));
        ASSERT_TRUE(test::WaitUntil([&] { return !folder->IsOpening(); }));
        QStringList names;
        for (const KavioFileRef& entry : *folder->Snapshot()) names << entry->LastKnownItem().Name();
        EXPECT_EQ(names, c.listed);
        EXPECT_EQ(FileNames(c.file), c.listed) << "the file is there, holding the list";
    }
    // The window's list of the open file is that file's one list.
    const KavioPickUpFolderRef window =
        std::dynamic_pointer_cast<KavioPickUpFolder>(KavioFolderMng::NewKavioFolderForWindow(open));
    ASSERT_TRUE(test::WaitUntil([&] { return !window->IsOpening(); }));
    EXPECT_EQ(window->PickUpFile(), already->PickUpFile());
    ASSERT_EQ(window->MoveFInto({a}), 0);
    EXPECT_EQ(Names(*already), QStringList({"b.jpg", "a.jpg"}));
}

// Items handed to a window's list while it is still being read (an entry
// of it on a disk that does not answer yet) are kept, without a wait, and
// join the list once it is in: a drop's and a worker's hand-over alike, in
// the order they came, an item listed already staying once.
TEST_F(PickUpFolderTest, ItemsHandedToAListStillBeingReadJoinItOnceItIsIn) {
    test::SlowMount disk(test::SlowMount::Hang::All);
    if (!disk.Mounted()) GTEST_SKIP() << disk.Why().toStdString();
    ASSERT_TRUE(test::WriteAll(disk.Source() + "/far.jpg", "picture"));
    const FolderItem a = Touch("a.jpg"), b = Touch("b.jpg"), c = Touch("c.jpg"), far(disk.FilePath("far.jpg"));
    const FolderItem file = PickupItem("Held.pickup");
    ASSERT_EQ(KavioPickUpFolder::New(file)->MoveFInto({a, far}), 0);
    disk.Hang();
    test::SlowMountWatchdog watchdog(disk, std::chrono::seconds(5));

    KavioFolderRef folder;
    int later = -1;
    const std::vector<test::FsCall> calls = test::MainThreadFsCalls([&] {
        folder = KavioFolderMng::NewKavioFolderForWindow(file);
        auto* list = dynamic_cast<KavioPickUpFolder*>(folder.get());
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->MoveFInto({b}), 0);
        list->MoveFIntoLater({c, a}, [&](int code) { later = code; });
        QCoreApplication::processEvents();
        EXPECT_TRUE(list->IsOpening()) << "the list was read without its far entry";
    });
    EXPECT_TRUE(watchdog.Returned()) << "the hand-over waited for the disk";
    const std::vector<test::FsCall> onItems = test::CallsUnder(calls, {disk.Path(), dir_});
    EXPECT_TRUE(onItems.empty()) << test::Describe(onItems);
    EXPECT_EQ(later, -1) << "answered before the list was read";

    disk.Release();
    ASSERT_TRUE(test::WaitUntil([&] { return later != -1; }));
    EXPECT_EQ(later, 0);
    const QStringList all{"a.jpg", "far.jpg", "b.jpg", "c.jpg"};
    EXPECT_EQ(Names(*folder), all);
    EXPECT_EQ(FileNames(file), all);
}

// The favourites list is made at the first menu pass, on the main thread:
// reading its file bookmarks every entry, and the entries' items are the
// user's, on any disk. It is read on its open's worker, the later entry of
// an item listed twice going there; the main thread waits for none of them.
TEST_F(PickUpFolderTest, TheFavouritesAreReadWithoutAskingTheEntriesDisks) {
    test::SlowMount disk(test::SlowMount::Hang::All);
    if (!disk.Mounted()) GTEST_SKIP() << disk.Why().toStdString();
    ModelClasses::RegisterFolderObjectMaker();
    ASSERT_TRUE(test::WriteAll(disk.Source() + "/far.jpg", "picture"));
    const FolderItem a = Touch("a.jpg"), far(disk.FilePath("far.jpg"));
    const FolderItem file(SpFolders::AppPrefFolder() + "/Favorites.pickup");
    {
        const KavioPickUpFolderRef earlier = KavioPickUpFolder::New(file);
        ASSERT_EQ(earlier->MoveFInto({a, far}), 0);
        earlier->PickUpFile()->AddInMemory({KavioFile::New(a)});
        ASSERT_TRUE(earlier->PickUpFile()->Save());
    }
    ASSERT_EQ(FileNames(file), QStringList({"a.jpg", "far.jpg", "a.jpg"}));
    KavioPickUpFolderRef favorites = FavouritesWhileHung(disk, [](const KavioPickUpFolderRef& read) {
        QCoreApplication::processEvents();
        EXPECT_TRUE(read->IsOpening()) << "read without its far entry";
        EXPECT_EQ(read->Count(), 0);
    });
    ASSERT_TRUE(favorites);

    disk.Release();
    ASSERT_TRUE(test::WaitUntil([&] { return !favorites->IsOpening(); }));
    EXPECT_EQ(Names(*favorites), QStringList({"a.jpg", "far.jpg"}));
    EXPECT_EQ(FileNames(file), QStringList({"a.jpg", "far.jpg"}));
    // A list opened otherwise (off a window) loses its duplicates the same
    // way, once a worker has found its entries' paths.
    favorites->PickUpFile()->AddInMemory({KavioFile::New(far)});
    ASSERT_TRUE(favorites->SavePickup());
    favorites.reset();
    SpFolders::ResetForTesting();
    const KavioPickUpFolderRef plain = KavioPickUpFolder::New(file);
    EXPECT_EQ(plain->Count(), 3);
    ASSERT_TRUE(test::WaitUntil([&] { return plain->Count() == 2; }));
    WaitForSaves(plain->PickUpFile());
    EXPECT_EQ(FileNames(file), QStringList({"a.jpg", "far.jpg"}));
}

// A stored window whose folder is a pick-up list is read for its item alone
// (as a window's status is restored): its file, the user's, on a disk that
// does not answer, is not read then; the window's own list reads it on its
// open's worker.
TEST_F(PickUpFolderTest, AStoredWindowsListIsReadAskingNoDisk) {
    test::SlowMount disk(test::SlowMount::Hang::All, test::SlowMount::Writes::Taken);
    if (!disk.Mounted()) GTEST_SKIP() << disk.Why().toStdString();
    const FolderItem a = Touch("a.jpg"), file(disk.FilePath("Far.pickup"));
    QByteArray archive;
    {
        const KavioPickUpFolderRef folder = KavioPickUpFolder::New(file);
        ASSERT_EQ(folder->MoveFInto({a}), 0);
        archive = ArchiveService::ArchiveObj(*folder);
    }
    const ObjectRef restored = test::RestoredWhileHung(disk, archive);
    auto* again = dynamic_cast<KavioPickUpFolder*>(restored.get());
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->IsInited());
    EXPECT_EQ(again->LastKnownItem(), file);
    EXPECT_FALSE(again->IsItemLoaded());

    disk.Release();
    EXPECT_EQ(Names(*again), QStringList({"a.jpg"})) << "read on first access";
}

TEST_F(PickUpFolderTest, EntriesAreHandedOutInThePickupLook) {
    const FolderItem a = Touch("a.jpg");
    ASSERT_TRUE(QFile::link(a.NativePath(), dir_ + "/link.jpg"));
    KavioPickUpFolderRef folder = KavioPickUpFolder::New(PickupItem("Look.pickup"));
    ASSERT_EQ(folder->MoveFInto({FolderItem(dir_ + "/link.jpg")}), 0);
    EXPECT_EQ(folder->GetContentsAtNum(0), nullptr);
    EXPECT_EQ(folder->GetContentsAtNum(2), nullptr);
    const KavioFileRef entry = folder->GetContentsAtNum(1);
    ASSERT_TRUE(entry);
    EXPECT_TRUE(entry->ShouldResolveAlias.load());
    EXPECT_EQ(entry->GetFolderItem().Name(), "a.jpg"); // the link's target
    EXPECT_TRUE(entry->FileView()->ShouldUseMask.load());
    EXPECT_TRUE(entry->FileView()->ShouldDrawAsPickup.load());
    // A link and its target are one item: dropping the target adds nothing.
    EXPECT_EQ(folder->MoveFInto({a}), 0);
    EXPECT_EQ(folder->Count(), 1);
}

TEST_F(PickUpFolderTest, RemovingTakesEntriesOutOfTheListOnly) {
    const FolderItem a = Touch("a.jpg"), b = Touch("b.jpg"), c = Touch("c.jpg"), d = Touch("d.jpg");
    const FolderItem file = PickupItem("Remove.pickup");
    KavioPickUpFolderRef folder = KavioPickUpFolder::New(file);
    ASSERT_EQ(folder->MoveFInto({a, b, c, d}), 0);

    folder->RemoveFromPickupByNum(5);
    EXPECT_EQ(LogMng::LastErrLog(), "KavioPickUpFolder,Error on RemoveFromPickupByNum : Num=5 , LastIndex=4");
    folder->RemoveFromPickupByNum(0);
    EXPECT_FALSE(folder->PickUpFile()->IsSaving()) << "nothing to save";
    EXPECT_EQ(FileNames(file), QStringList({"a.jpg", "b.jpg", "c.jpg", "d.jpg"}));

    folder->RemoveFromPickupByNum(2);
    EXPECT_EQ(Names(*folder), QStringList({"a.jpg", "c.jpg", "d.jpg"})) << "shown at once";
    WaitForSaves(folder->PickUpFile());
    EXPECT_EQ(FileNames(file), QStringList({"a.jpg", "c.jpg", "d.jpg"}));

    // A sorted view: the selection is removed by item, not by number.
    folder->Sort(KavioFolderMng::KavioFolderSortKey::Name, KavioFolderMng::KavioFolderSortOrder::Desc);
    ASSERT_EQ(Names(*folder), QStringList({"d.jpg", "c.jpg", "a.jpg"}));
    folder->SetSelect(1, true); // d
    folder->SetSelect(3, true); // a
    folder->RemoveSelectionFromPickup();
    EXPECT_EQ(Names(*folder), QStringList({"c.jpg"}));
    WaitForSaves(folder->PickUpFile());
    EXPECT_EQ(FileNames(file), QStringList({"c.jpg"}));
    for (const FolderItem& item : {a, b, c, d}) EXPECT_TRUE(item.Exists());
}

// Removals from a list kept on a disk that does not answer: each one shows
// at once and the main thread asks that disk nothing; the saves wait for
// the disk on the list's save worker, and once it answers again the file
// holds the last state (saves land in order, a state still waiting gives
// way to a newer one).
TEST_F(PickUpFolderTest, RemovalsFromAListOnAHeldDiskAnswerAtOnceAndTheLastStateIsWritten) {
    test::SlowMount disk(test::SlowMount::Hang::All, test::SlowMount::Writes::Taken);
    if (!disk.Mounted()) GTEST_SKIP() << disk.Why().toStdString();
    const FolderItem a = Touch("a.jpg"), b = Touch("b.jpg"), c = Touch("c.jpg"), d = Touch("d.jpg");
    const FolderItem file(disk.FilePath("Held.pickup"));
    const KavioPickUpFolderRef folder = KavioPickUpFolder::New(file);
    ASSERT_EQ(folder->MoveFInto({a, b, c, d}), 0);
    ASSERT_EQ(FileNames(file), QStringList({"a.jpg", "b.jpg", "c.jpg", "d.jpg"}));
    const KavioPickupFileRef list = folder->PickUpFile();
    disk.Hang();
    test::SlowMountWatchdog watchdog(disk, std::chrono::seconds(5));

    const std::vector<test::FsCall> calls = test::MainThreadFsCalls([&] {
        folder->RemoveFromPickupByNum(1); // written first: held by the disk
        EXPECT_EQ(Names(*folder), QStringList({"b.jpg", "c.jpg", "d.jpg"}));
        folder->SetSelect(2, true);
        folder->RemoveSelectionFromPickup(); // waits
        EXPECT_EQ(Names(*folder), QStringList({"b.jpg", "d.jpg"}));
        folder->RemoveFromPickupByNum(2); // takes the waiting one's place
        EXPECT_EQ(Names(*folder), QStringList({"b.jpg"}));
        QCoreApplication::processEvents();
        EXPECT_TRUE(list->IsSaving()) << "written while the disk holds every call";
    });
    EXPECT_EQ(AppQuitLocker::Count(), 1) << "a quit now writes what waits, within its time limit";
    EXPECT_TRUE(watchdog.Returned()) << "a removal waited for the disk";
    std::vector<test::FsCall> onDisk;
    for (const test::FsCall& call : calls)
        if (call.path.rfind(disk.Path().toStdString(), 0) == 0) onDisk.push_back(call);
    EXPECT_TRUE(onDisk.empty()) << test::Describe(onDisk);

    disk.Release();
    WaitForSaves(list);
    EXPECT_EQ(FileNames(file), QStringList{"b.jpg"});
    EXPECT_FALSE(list->HasUnsavedChanges());
    EXPECT_EQ(Names(*folder), QStringList{"b.jpg"});
    EXPECT_EQ(AppQuitLocker::Count(), 0);
}

TEST_F(PickUpFolderTest, FoldersOnOneFileSeeEachOthersChangesAtOnce) {
    const FolderItem a = Touch("a.jpg"), b = Touch("b.jpg");
    const FolderItem file = PickupItem("Shared.pickup");
    KavioPickUpFolderRef first = KavioPickUpFolder::New(file);
    KavioPickUpFolderRef second = KavioPickUpFolder::New(file);
    EXPECT_EQ(second->Count(), 0);
    int heard = 0;
    auto listener = std::make_shared<EventListener>([&heard] { ++heard; });
    second->AddEventListener(listener, KavioFolder::kContentsChanged);

    ASSERT_EQ(first->MoveFInto({a, b}), 0);
    EXPECT_GE(heard, 1);
    EXPECT_EQ(Names(*second), QStringList({"a.jpg", "b.jpg"}));
    second->RemoveFromPickupByNum(1);
    EXPECT_EQ(Names(*first), QStringList({"b.jpg"}));
    WaitForSaves(first->PickUpFile());
    // A third folder opened meanwhile starts from the same list.
    EXPECT_EQ(Names(*KavioPickUpFolder::New(file)), QStringList({"b.jpg"}));
}

TEST_F(PickUpFolderTest, AnUnreadableFileIsShownEmptyAndNeverWritten) {
    const FolderItem a = Touch("a.jpg");
    const FolderItem file = PickupItem("Damaged.pickup");
    const QByteArray bytes = "not a pick-up list";
    {
        QFile f(file.NativePath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    {
        KavioPickUpFolderRef folder = KavioPickUpFolder::New(file);
        EXPECT_EQ(folder->Count(), 0);
        EXPECT_EQ(folder->MoveFInto({a}), 1000);
        EXPECT_EQ(folder->Count(), 0);
        folder->AddItem(std::make_shared<KFList>());
        EXPECT_FALSE(folder->SavePickup());
    }
    EXPECT_EQ(Bytes(file), bytes);
}

// A change made now to a list on a full disk (a drop, Add to Favorites, a
// removal): the file stays as it was, a drop is taken back, and the user is
// told once why, by the change itself or, inside the quit's round, by the
// round at its end.
TEST_F(PickUpFolderTest, AChangeThatCannotBeWrittenIsToldOnceAndLeavesTheFile) {
    const test::SmallDisk disk(64);
    if (!disk.Mounted()) GTEST_SKIP() << disk.Why().toStdString();
    const FolderItem a = Touch("a.jpg"), b = Touch("b.jpg");
    const FolderItem file(disk.FilePath(QStringLiteral("Favorites.pickup")));
    KavioPickUpFolderRef folder = KavioPickUpFolder::New(file);
    ASSERT_EQ(folder->MoveFInto({a}), 0);
    const QByteArray before = Bytes(file);
    disk.FillUp();

    const auto prompter = std::make_shared<ScriptedPrompter>();
    const ModMessage::ScopedPrompter scope(prompter);
    const QString told = MC::FillMsg(MC::Msg_FileAction_VolumeFull(), QDir(disk.Path()).dirName()) + QChar(13) +
                         MC::FillMsg(MC::Msg_Settings_NotSavedDet(), QStringLiteral("Favorites.pickup"));
    const auto toldOnceMore = [&](size_t earlier) {
        ASSERT_EQ(prompter->Messages().size(), earlier + 1);
        EXPECT_EQ(prompter->Messages().back().message, MC::Msg_Settings_NotSaved());
        EXPECT_EQ(prompter->Messages().back().explanation, told);
        EXPECT_EQ(Bytes(file), before);
    };

    prompter->AnswerMessage(MessageButton::Action);
    EXPECT_EQ(folder->MoveFInto({b}), 1000);
    toldOnceMore(0);
    EXPECT_EQ(Names(*folder), QStringList{"a.jpg"}) << "the drop taken back";

    // A window's drop: the answer comes from the save worker, and so does
    // the take-back.
    prompter->AnswerMessage(MessageButton::Action);
    int later = -1;
    folder->MoveFIntoLater({b}, [&](int code) { later = code; });
    ASSERT_TRUE(test::WaitUntil([&] { return later != -1 && prompter->Messages().size() >= 2; }));
    toldOnceMore(1);
    EXPECT_EQ(later, 1000);
    EXPECT_EQ(Names(*folder), QStringList{"a.jpg"}) << "the drop taken back";
    EXPECT_FALSE(folder->PickUpFile()->HasUnsavedChanges()) << "the list matches its file again";

    // Inside the quit's round: nothing until the round ends, then once.
    prompter->AnswerMessage(MessageButton::Action);
    {
        const SettingsSaveRound quit;
        EXPECT_EQ(folder->MoveFInto({b}), 1000);
        EXPECT_EQ(prompter->Messages().size(), 2u);
    }
    toldOnceMore(2);

    prompter->AnswerMessage(MessageButton::Action);
    folder->SetSelect(1, true);
    folder->RemoveSelectionFromPickup();
    const KavioPickupFileRef list = folder->PickUpFile();
    WaitForSaves(list);
    toldOnceMore(3);
    EXPECT_EQ(FileNames(file), QStringList{"a.jpg"});
    EXPECT_TRUE(Names(*folder).isEmpty()) << "the removal stays in memory";
    EXPECT_TRUE(list->HasUnsavedChanges());

    // Closed, the list tries once more to write the removal, and that write
    // is told too.
    prompter->AnswerMessage(MessageButton::Action);
    folder.reset();
    WaitForSaves(list);
    toldOnceMore(4);
}

// A list read from its file is not written again unchanged: opened, it
// keeps its file (the same one), and on a read-only disk opening and closing
// it asks nothing of the disk and tells nothing.
TEST_F(PickUpFolderTest, AListThatHasNotChangedIsNotWrittenAgain) {
    const FolderItem a = Touch("a.jpg");
    const FolderItem file = PickupItem("Kept.pickup");
    ASSERT_EQ(KavioPickUpFolder::New(file)->MoveFInto({a}), 0);
    const FileStat before = file.Stat();
    {
        KavioPickUpFolderRef again = KavioPickUpFolder::New(file);
        EXPECT_EQ(Names(*again), QStringList{"a.jpg"});
    }
    EXPECT_EQ(file.Stat().inode, before.inode) << "the file was written again";

    const test::SmallDisk disk(64);
    if (!disk.Mounted()) GTEST_SKIP() << disk.Why().toStdString();
    const FolderItem onDisk(disk.FilePath(QStringLiteral("Favorites.pickup")));
    ASSERT_EQ(KavioPickUpFolder::New(onDisk)->MoveFInto({a}), 0);
    const QByteArray bytes = Bytes(onDisk);
    ASSERT_TRUE(disk.MakeReadOnly());
    const auto prompter = std::make_shared<ScriptedPrompter>();
    const ModMessage::ScopedPrompter scope(prompter);
    {
        KavioPickUpFolderRef shown = KavioPickUpFolder::New(onDisk);
        EXPECT_EQ(Names(*shown), QStringList{"a.jpg"});
        shown->Update();
    }
    EXPECT_TRUE(prompter->Messages().empty()) << prompter->MessageTexts().join(" / ").toStdString();
    EXPECT_EQ(Bytes(onDisk), bytes);
}

// The favourites an earlier run kept under the name of another language
// ("お気に入り.pickup" for Japanese) are taken over by the list of now,
// whatever the language of this run: their entries join after its own (one
// entry per item), and the earlier file goes once the list is written. One
// that cannot be read is kept as it is. The list shows in the language of
// now.
TEST_F(PickUpFolderTest, FavouritesKeptUnderAnotherLanguagesNameAreTakenOver) {
    ModelClasses::RegisterFolderObjectMaker();
    const FolderItem a = Touch("a.jpg"), b = Touch("b.jpg"), c = Touch("c.jpg");
    for (const char* language : {"ja", "en"}) {
        SCOPED_TRACE(language);
        const test::ScopedLanguage shown{QString::fromLatin1(language)};
        SpFolders::ResetForTesting();
        const QString settings = SpFolders::AppPrefFolder();
        const FolderItem earlier(settings + "/" + MC::Favorite("ja") + ".pickup");
        const FolderItem now(settings + "/Favorites.pickup");
        ASSERT_EQ(KavioPickUpFolder::New(earlier)->MoveFInto({a, b}), 0);
        ASSERT_EQ(KavioPickUpFolder::New(now)->MoveFInto({c, a}), 0);

        const auto favorites = std::dynamic_pointer_cast<KavioPickUpFolder>(SpFolders::Favorite());
        ASSERT_TRUE(favorites);
        // Read, then taken over, on workers.
        ASSERT_TRUE(test::WaitUntil([&] { return !favorites->IsOpening() && !earlier.Exists(); }));
        WaitForSaves(favorites->PickUpFile());
        EXPECT_EQ(favorites->GetFolderItem(), now);
        EXPECT_EQ(Names(*favorites), (QStringList{"c.jpg", "a.jpg", "b.jpg"}));
        EXPECT_EQ(FileNames(now), (QStringList{"c.jpg", "a.jpg", "b.jpg"}));
        EXPECT_FALSE(earlier.Exists());
        EXPECT_EQ(favorites->DisplayName(), MC::Favorite());

        // An earlier list that cannot be read stays, byte for byte.
        SpFolders::ResetForTesting();
        ASSERT_TRUE(test::WriteAll(earlier.NativePath(), "not a list"));
        const auto again = std::dynamic_pointer_cast<KavioPickUpFolder>(SpFolders::Favorite());
        ASSERT_TRUE(again);
        ASSERT_TRUE(test::WaitUntil([&] { return !again->IsOpening() && BackgroundThreadsRunning() == 0; }));
        QCoreApplication::processEvents();
        EXPECT_EQ(again->Count(), 3);
        EXPECT_EQ(FileNames(now), (QStringList{"c.jpg", "a.jpg", "b.jpg"}));
        EXPECT_EQ(Bytes(earlier), "not a list");
        ASSERT_TRUE(QFile::remove(earlier.NativePath()));
        ASSERT_TRUE(QFile::remove(now.NativePath()));
        SpFolders::ResetForTesting();
    }
}

// The favourites of an earlier run under another language's name are taken
// over without the main thread asking their entries' disks: the other file
// is read, and the entries' paths found, on a worker.
TEST_F(PickUpFolderTest, TakingOverEarlierFavouritesAsksTheEntriesDisksNothingOnTheMainThread) {
    test::SlowMount disk(test::SlowMount::Hang::All);
    if (!disk.Mounted()) GTEST_SKIP() << disk.Why().toStdString();
    ModelClasses::RegisterFolderObjectMaker();
    const test::ScopedLanguage shown{QStringLiteral("en")};
    SpFolders::ResetForTesting();
    ASSERT_TRUE(test::WriteAll(disk.Source() + "/far.jpg", "picture"));
    const FolderItem a = Touch("a.jpg"), far(disk.FilePath("far.jpg"));
    const QString settings = SpFolders::AppPrefFolder();
    const FolderItem earlier(settings + "/" + MC::Favorite("ja") + ".pickup");
    const FolderItem now(settings + "/Favorites.pickup");
    ASSERT_EQ(KavioPickUpFolder::New(earlier)->MoveFInto({far, a}), 0);
    ASSERT_EQ(KavioPickUpFolder::New(now)->MoveFInto({a}), 0);
    KavioPickUpFolderRef favorites = FavouritesWhileHung(disk, [](const KavioPickUpFolderRef& read) {
        // Its own list is in; the earlier one waits for its far entry.
        EXPECT_TRUE(test::WaitUntil([&] { return !read->IsOpening(); }));
        QCoreApplication::processEvents();
    });
    ASSERT_TRUE(favorites);
    EXPECT_EQ(Names(*favorites), QStringList({"a.jpg"}));
    EXPECT_TRUE(earlier.Exists()) << "kept until taken over";

    disk.Release();
    ASSERT_TRUE(test::WaitUntil([&] { return !earlier.Exists(); }));
    WaitForSaves(favorites->PickUpFile());
    EXPECT_EQ(Names(*favorites), QStringList({"a.jpg", "far.jpg"}));
    EXPECT_EQ(FileNames(now), QStringList({"a.jpg", "far.jpg"}));
    favorites.reset();
    SpFolders::ResetForTesting();
}

TEST_F(PickUpFolderTest, AnUnboundFolderRefusesItsListOperations) {
    KavioPickUpFolderRef folder = KavioPickUpFolder::New();
    EXPECT_FALSE(folder->IsInited());
    const QString sender = "KavioPickupFolder,";
    const struct {
        std::function<bool()> call; // true when the answer is the neutral one
        const char* message;
    } cases[] = {
        {[&] { return folder->GetFolderItem().IsNull(); }, "未初期化状態でのFolderItemメソッドは受け付けられません"},
        {[&] { return folder->Archive().isEmpty(); }, "未初期化状態でのArchiveは受け付けられません"},
        {[&] { return folder->MoveFInto({Touch("a.jpg")}) == 1000; }, "未初期化状態でのMoveFIntoメソッドは受け付けられません"},
        {[&] { folder->RemoveFromPickupByNum(1); return true; }, "未初期化状態でのRemoveFromメソッドは受け付けられません"},
        {[&] { folder->RemoveSelectionFromPickup(); return true; },
         "未初期化状態でのRemoveSelectionメソッドは受け付けられません"},
        {[&] { return !folder->Update(); }, "未初期化状態でのUpdateメソッドは受け付けられません"},
        {[&] { return folder->GetContentsAtNum(1) == nullptr; }, "未初期化状態でのGetContentsメソッドは受け付けられません"},
        {[&] { folder->AddItem(std::make_shared<KFList>()); return true; }, "未初期化状態でのAddItemは受け付けられません"},
        {[&] { return folder->DisplayName().isEmpty(); }, "未初期化状態でのDisplayNameは受け付けられません"},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(c.call()) << c.message;
        EXPECT_EQ(LogMng::LastErrLog(), sender + QString::fromUtf8(c.message));
    }
    EXPECT_EQ(folder->Count(), 0);
    EXPECT_FALSE(folder->SavePickup());
    EXPECT_EQ(LogMng::LastErrLog(), "KavioPickUpFolder,SavePickup:err: PickupFile is Nil.");
}

TEST_F(PickUpFolderTest, ComesBackFromItsArchiveBound) {
    const FolderItem a = Touch("a.jpg"), b = Touch("b.jpg");
    const FolderItem file = PickupItem("Archived.pickup");
    QByteArray archive;
    {
        KavioPickUpFolderRef folder = KavioPickUpFolder::New(file);
        ASSERT_EQ(folder->MoveFInto({a, b}), 0);
        archive = ArchiveService::ArchiveObj(*folder);
    }
    const ObjectRef restored = ArchiveService::ObjByArchive(archive);
    auto* again = dynamic_cast<KavioPickUpFolder*>(restored.get());
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->IsInited());
    EXPECT_EQ(Names(*again), QStringList({"a.jpg", "b.jpg"}));
    EXPECT_EQ(again->Archive(), file.PathBytes());
    // Bound by its archive, it keeps the file current like any other.
    again->RemoveFromPickupByNum(1);
    WaitForSaves(again->PickUpFile());
    EXPECT_EQ(FileNames(file), QStringList({"b.jpg"}));
}

TEST_F(PickUpFolderTest, ClosingWritesPendingEntriesOrDeletesTheFileWhenAsked) {
    const FolderItem a = Touch("a.jpg"), b = Touch("b.jpg");
    const FolderItem file = PickupItem("Close.pickup");
    KavioPickupFileRef list;
    {
        KavioPickUpFolderRef folder = KavioPickUpFolder::New(file);
        list = folder->PickUpFile();
        ASSERT_EQ(folder->MoveFInto({a}), 0);
        KFListRef more = std::make_shared<KFList>();
        more->AddFile(KavioFile::New(b));
        folder->AddItem(more); // in memory only, with a note
        EXPECT_TRUE(LogMng::LastErrLog().startsWith("KavioPickupFolder,メソッドAddItemは"));
        EXPECT_EQ(Names(*folder), QStringList({"a.jpg", "b.jpg"}));
        EXPECT_EQ(FileNames(file), QStringList({"a.jpg"}));
    }
    WaitForSaves(list);
    list.reset();
    EXPECT_EQ(FileNames(file), QStringList({"a.jpg", "b.jpg"}));

    {
        // A list without pending changes is not written again at close: a
        // file deleted meanwhile stays deleted.
        KavioPickUpFolderRef folder = KavioPickUpFolder::New(file);
        ASSERT_TRUE(QFile::remove(file.NativePath()));
    }
    EXPECT_FALSE(file.Exists());

    {
        KavioPickUpFolderRef folder = KavioPickUpFolder::New(file);
        ASSERT_TRUE(file.Exists());
        folder->ShouldDeleteWhenClose = true;
        // Let go on the main thread, it asks the file's disk nothing there:
        // a worker deletes it.
        const std::vector<test::FsCall> calls = test::MainThreadFsCalls([&] { folder.reset(); });
        const std::vector<test::FsCall> onIt = test::CallsUnder(calls, {file.NativePath()});
        EXPECT_TRUE(onIt.empty()) << test::Describe(onIt);
    }
    EXPECT_TRUE(test::WaitUntil([&] { return !file.Exists(); }));
}

TEST_F(PickUpFolderTest, SavingFollowsTheListFileWhenItIsRenamed) {
    const FolderItem a = Touch("a.jpg"), b = Touch("b.jpg");
    const FolderItem file = PickupItem("Old.pickup");
    KavioPickUpFolderRef folder = KavioPickUpFolder::New(file);
    ASSERT_EQ(folder->MoveFInto({a}), 0);
    const FolderItem renamed = PickupItem("New.pickup");
    ASSERT_TRUE(QFile::rename(file.NativePath(), renamed.NativePath()));
    ASSERT_EQ(folder->MoveFInto({b}), 0);
    EXPECT_FALSE(file.Exists());
    EXPECT_EQ(FileNames(renamed), QStringList({"a.jpg", "b.jpg"}));
    EXPECT_EQ(folder->DisplayName(), "New");
}

TEST_F(PickUpFolderTest, TheFixedLocationsHandOutTheModelsFolders) {
    ModelClasses::RegisterFolderObjectMaker();
    SpFolders::ResetForTesting();
    const ObjectRef favorite = SpFolders::Favorite();
    auto* list = dynamic_cast<KavioPickUpFolder*>(favorite.get());
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(test::WaitUntil([&] { return !list->IsOpening(); })); // read on its open's worker
    const FolderItem file(SpFolders::AppPrefFolder() + "/Favorites.pickup");
    EXPECT_TRUE(file.Exists()); // written when the object is made
    EXPECT_EQ(list->GetFolderItem(), file);
    EXPECT_EQ(SpFolders::Favorite(), favorite);
    ASSERT_EQ(list->MoveFInto({Touch("a.jpg")}), 0);
    EXPECT_EQ(FileNames(file), QStringList({"a.jpg"}));

    const ObjectRef toolBar = SpFolders::ToolBar();
    auto* folder = dynamic_cast<KavioFolder*>(toolBar.get());
    ASSERT_NE(folder, nullptr);
    EXPECT_EQ(folder->FullTypeName(), "KavioFolder");
    EXPECT_EQ(folder->GetFolderItem().NativePath(), SpFolders::AppPrefFolder() + "/FolderViewerToolBar");
    EXPECT_EQ(folder->Count(), 0);
    // Asked again, the same object notices what changed in its folder.
    QFile item(folder->GetFolderItem().NativePath() + "/Home");
    ASSERT_TRUE(item.open(QIODevice::WriteOnly));
    item.close();
    EXPECT_EQ(SpFolders::ToolBar(), toolBar);
    EXPECT_TRUE(test::WaitUntil([&] { return folder->Count() == 1; }));
}

} // namespace
