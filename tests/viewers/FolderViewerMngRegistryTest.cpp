// The registry of folder windows: registration, lookups by position, folder,
// window, tab status and front window, the folders it opens and the shared
// toolbar store, with fake controllers.
#include "ViewerFakes.h"

#include "model/kinds/KavioComputerFolder.h"
#include "model/kinds/KavioDesktopFolder.h"
#include "model/kinds/KavioPickUpFolder.h"
#include "support/DevLogCapture.h"
#include "support/MainThreadFsCalls.h"
#include "support/SlowMount.h"
#include "support/SyslogCapture.h"
#include "widgets/windows/WindowList.h"

#include <QtCore/QFile>
#include <QtWidgets/QApplication>
#include <thread>

namespace kavio {
namespace {

using namespace viewer_test;
namespace FVM = FolderViewerMng;

// Fake viewers and a fake toolbar store from the fixture stand behind the FolderViewerMng
// functions under test. FakeViewer::New puts a viewer into the registry itself, while viewers
// opened through the registry come from the factory and are collected in made, in order. Each
// viewer's opened list holds the folders it was given. Folders open on a worker, so a test waits
// until IsOpening is false before it reads what was found, and before its home directory goes
// away.
class RegistryTest : public ViewerMngFixture {};

TEST_F(RegistryTest, PositionsAndRegistration) {
    const FakeViewerRef a = FakeViewer::New();
    const FakeViewerRef b = FakeViewer::New();
    // New has already registered a and b at 0 and 1, so this adds a again at 2. The null below
    // adds nothing, which leaves three entries.
    FVM::ViewerMng_ViewerRegisterSelf(a); // twice: two entries
    FVM::ViewerMng_ViewerRegisterSelf(nullptr);
    ASSERT_EQ(FVM::ViewerMng_CountViewer(), 3);
    EXPECT_EQ(FVM::ViewerMng_GetViewerAtIndex(0), a);
    EXPECT_EQ(FVM::ViewerMng_GetViewerAtIndex(1), b);
    EXPECT_EQ(FVM::ViewerMng_GetViewerAtIndex(2), a);
    // Both ends are checked: -1 and the count itself give null.
    EXPECT_EQ(FVM::ViewerMng_GetViewerAtIndex(-1), nullptr);
    EXPECT_EQ(FVM::ViewerMng_GetViewerAtIndex(3), nullptr);

    // Entries a, b, a become b, a: the first match is removed and the later ones move down by one.
    FVM::ViewerMng_UnRegisterViewerSelf(a.get()); // only the first entry goes
    ASSERT_EQ(FVM::ViewerMng_CountViewer(), 2);
    EXPECT_EQ(FVM::ViewerMng_GetViewerAtIndex(0), b);
    EXPECT_EQ(FVM::ViewerMng_GetViewerAtIndex(1), a);

    // Made without New, so it is not registered; removing it or null must leave the list alone.
    const FakeViewerRef stranger = std::make_shared<FakeViewer>();
    FVM::ViewerMng_UnRegisterViewerSelf(stranger.get());
    FVM::ViewerMng_UnRegisterViewerSelf(nullptr);
    EXPECT_EQ(FVM::ViewerMng_CountViewer(), 2);
}

TEST_F(RegistryTest, FoldersAreFoundByTheirExactPathWhileTheyExist) {
    const FakeViewerRef a = FakeViewer::New();
    const FakeViewerRef b = FakeViewer::New();
    ASSERT_TRUE(a->Open(KavioFolderMng::NewKavioFolderForMainView(MakeFolder("Photos"))));
    ASSERT_TRUE(b->Open(KavioFolderMng::NewKavioFolderForMainView(MakeFolder("Gone"))));
    const FakeViewerRef computer = FakeViewer::New();
    ASSERT_TRUE(computer->Open(KavioFolderMng::NewKavioFolderForMainView(FVM::ViewerMng_Computerfolder())));

    EXPECT_EQ(FVM::ViewerMng_GetViewerFromFolder(FolderItem(Home() + "/Photos")), a);
    EXPECT_EQ(FVM::ViewerMng_GetViewerFromFolder(FolderItem(Home() + "/Photos/")), a) << "the same path";
    EXPECT_EQ(FVM::ViewerMng_GetViewerFromFolder(FolderItem(Home() + "/photos")), nullptr) << "case counts";
    EXPECT_EQ(FVM::ViewerMng_GetViewerFromFolder(FolderItem(Home() + "/Gone")), b);
    ASSERT_TRUE(QDir(Home() + "/Gone").removeRecursively());
    // The lookup answers from what the window's folder last saw, so the removal on disk has to be
    // taken in here before the null below can be expected.
    ASSERT_TRUE(b->Folder()->Update()) << "the window's watch sees it gone (on its worker)";
    EXPECT_EQ(FVM::ViewerMng_GetViewerFromFolder(FolderItem(Home() + "/Gone")), nullptr) << "a deleted folder";
    EXPECT_EQ(FVM::ViewerMng_GetViewerFromFolder(FVM::ViewerMng_Computerfolder()), computer);
    // Where /Volumes is missing, the Computer folder lists from /, and a lookup by the listed path
    // alone would wrongly match it.
    if (!FolderItem(QStringLiteral("/Volumes")).Exists()) {
        EXPECT_EQ(FVM::ViewerMng_GetViewerFromFolder(FolderItem(QStringLiteral("/"))), nullptr)
            << "the Computer folder lists from / but is no viewer of /";
    }
    EXPECT_EQ(FVM::ViewerMng_GetViewerFromFolder(FolderItem()), nullptr);
}

TEST_F(RegistryTest, WindowsAndTabStatuses) {
    // These fakes are given a real window, which the lookups by window need.
    const FakeViewerRef a = FakeViewer::New(true);
    const FakeViewerRef b = FakeViewer::New(true);
    EXPECT_EQ(FVM::ViewerMng_GetViewerFromWindow(b->window.get()), b);
    EXPECT_EQ(FVM::ViewerMng_GetViewerFromWindow(nullptr), nullptr);
    QWidget other;
    EXPECT_EQ(FVM::ViewerMng_GetViewerFromWindow(&other), nullptr);

    // b has two tabs; the second's history holds an older and a current entry.
    const ItemStatusTableRef table = b->Status()->StatusTable();
    // The new tab lands at index 1 without being selected; the current index is still 0 further
    // down.
    table->InsertNewStack(false, -1);
    const ItemStatusStackRef second = table->GetAt(1);
    // Must be taken before NewStatus, which makes another entry the current one and leaves this
    // one in the history.
    const ItemStatusRef older = second->CrStatus();
    second->NewStatus();
    const ItemStatusRef current = second->CrStatus();

    // The second tab is not the selected one, yet its current entry is found: the lookup covers
    // the tabs in the background, but not their older history entries.
    EXPECT_EQ(FVM::GetViewerFromStatus(current), b);
    EXPECT_EQ(FVM::GetViewerFromStatus(a->Status()->GetStatus()), a);
    EXPECT_EQ(FVM::GetViewerFromStatus(older), nullptr);
    EXPECT_EQ(FVM::GetViewerFromStatus(nullptr), nullptr);

    ASSERT_EQ(table->CrIndex(), 0);
    // Activating does three things: it selects the tab holding the status, shows the window once
    // and asks for a single redraw.
    EXPECT_TRUE(FVM::ActivateViewerForStatus(current));
    EXPECT_EQ(table->CrIndex(), 1);
    EXPECT_EQ(b->showCalls, 1);
    EXPECT_EQ(b->redraws, std::vector<bool>{false}) << "the status only, not the panels";

    test::SyslogCapture syslog;
    // A status that is not current is refused with a log entry, and the selected tab stays at 1,
    // as the last check confirms.
    EXPECT_FALSE(FVM::ActivateViewerForStatus(older)) << "in a history but not current";
    EXPECT_TRUE(syslog.Contains(QStringLiteral("[err] sender=ViewerMng,msg=fail for ActivateViewerForStatus: st=")));
    EXPECT_FALSE(FVM::ActivateViewerForStatus(nullptr));
    EXPECT_EQ(table->CrIndex(), 1);
}

TEST_F(RegistryTest, TheFrontViewerFollowsTheWindowOrder) {
    WindowList::Install();
    // Windows left open by earlier tests would otherwise count in the window order.
    for (QWidget* w : WindowList::FrontToBack()) w->hide();
    EXPECT_EQ(FVM::GetFrontViewer(), nullptr) << "no folder window";

    const FakeViewerRef lower = FakeViewer::New(true);
    const FakeViewerRef upper = FakeViewer::New(true);
    lower->Show();
    upper->Show();
    QWidget picture; // a window of another kind in front of both
    picture.resize(100, 100);
    picture.show();
    // Confirms that the picture window really is in front; otherwise the next check would not
    // prove that windows of other kinds are skipped.
    ASSERT_EQ(WindowList::FrontWindow(), &picture);
    EXPECT_EQ(FVM::GetFrontViewer(), upper);

    lower->window->activateWindow();
    // Activation is a request to the window system and takes effect later, so the order may be
    // read only once Qt reports the window as active.
    ASSERT_TRUE(test::WaitUntil([&] { return QApplication::activeWindow() == lower->window.get(); }, 2000));
    EXPECT_EQ(FVM::GetFrontViewer(), lower);

    // One viewer is closed and the other only hidden; neither may be returned as the front viewer.
    lower->Close();
    upper->window->hide();
    EXPECT_EQ(FVM::GetFrontViewer(), nullptr) << "only the picture window is open";
}

TEST_F(RegistryTest, WhichItemsAFolderWindowShows) {
    const FolderItem folder = MakeFolder("Photos", {"a.jpg"});
    // QFile::link takes the target first and the link's own path second.
    ASSERT_TRUE(QFile::link(folder.NativePath(), Home() + "/link"));
    struct Case {
        const char* label;
        FolderItem item;
        bool can;
    } const cases[] = {
        {"nothing", FolderItem(), false},
        {"a folder", folder, true},
        {"a link to a folder", FolderItem(Home() + "/link"), true},
        {"a plain file", FolderItem(Home() + "/Photos/a.jpg"), false},
        {"a missing folder", FolderItem(Home() + "/Missing"), false},
        {"a missing pick-up list in capitals", FolderItem(Home() + "/List.PICKUP"), true},
        {"the Computer folder's item", FVM::ViewerMng_Computerfolder(), true},
    };
    // A missing folder is refused, but a missing pick-up list is accepted because opening one
    // creates it. The name in capitals shows that the extension is matched without regard to case.
    for (const Case& c : cases) EXPECT_EQ(FVM::ViewerMng_IsFolderCanOpenViewer(c.item), c.can) << c.label;
}

TEST_F(RegistryTest, OpeningNewFolderWindows) {
    const FolderItem photos = MakeFolder("Photos", {"a.jpg"});
    const ViewerRef viewer = FVM::OpenNewFolderViewer(photos);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(viewer, made[0]);
    ASSERT_EQ(made[0]->opened.size(), 1u);
    EXPECT_EQ(made[0]->opened[0]->TrueFolderItem(), photos);
    EXPECT_EQ(FVM::ViewerMng_GetViewerAtIndex(0), viewer);

    // An empty item is turned down before the factory is asked, so made does not grow.
    EXPECT_EQ(FVM::OpenNewFolderViewer(FolderItem()), nullptr);
    EXPECT_EQ(made.size(), 1u) << "nothing to show makes no window";

    // The file does not exist yet; the extension alone selects the pick-up kind of folder.
    const ViewerRef list = FVM::OpenNewFolderViewer(FolderItem(Home() + "/New.pickup"));
    ASSERT_TRUE(list);
    EXPECT_TRUE(std::dynamic_pointer_cast<KavioPickUpFolder>(made[1]->opened[0]));
    // The new list's file is written by its open's worker: this test's home
    // must outlive that write, or its failure is told in a later test.
    EXPECT_TRUE(test::WaitUntil([&] { return !made[1]->opened[0]->IsOpening(); }));

    const ViewerRef computer = FVM::OpenNewFolderViewer(FVM::ViewerMng_Computerfolder());
    ASSERT_TRUE(computer);
    EXPECT_TRUE(std::dynamic_pointer_cast<KavioComputerFolder>(made[2]->opened[0]))
        << "the list of volumes, not / as a plain folder";

    // Open refuses: the new viewer is closed and leaves the registry.
    configure = [](FakeViewer& v) { v.refuseOpen = true; };
    // The factory does make a fourth viewer, but after the refusal it is closed once and only the
    // three earlier ones remain registered.
    EXPECT_EQ(FVM::OpenNewFolderViewer(photos), nullptr);
    ASSERT_EQ(made.size(), 4u);
    EXPECT_EQ(made[3]->closeCalls, 1);
    EXPECT_EQ(FVM::ViewerMng_CountViewer(), 3);

    ViewerFactory::SetMaker(nullptr);
    test::SyslogCapture syslog;
    // With no maker set the call gives null and logs the reason. This comes last because no window
    // can be made afterwards.
    EXPECT_EQ(FVM::OpenNewFolderViewer(photos), nullptr);
    EXPECT_TRUE(syslog.Contains(QStringLiteral("No folder viewer can be made")));
}

// A new window is made at once on its item as given, its folder opening on
// a worker ("Loading..." meanwhile); what that worker finds decides what it
// shows: an item that is no folder gives the home folder (the user's own
// when the chosen one is what is missing).
TEST_F(RegistryTest, ANewWindowShowsWhatItsFoldersWorkerFinds) {
    const FolderItem photos = MakeFolder("Photos", {"a.jpg"});
    const FolderItem chosen = MakeFolder("Chosen");
    ASSERT_TRUE(QFile::link(photos.NativePath(), Home() + "/link"));
    struct Case {
        const char* label;
        FolderItem item;
        QString shown; // what the window shows once its folder was looked at
    } const cases[] = {
        {"a folder", photos, photos.NativePath()},
        {"a link to a folder", FolderItem(Home() + "/link"), Home() + "/link"},
        {"a plain file", FolderItem(Home() + "/Photos/a.jpg"), chosen.NativePath()},
        {"a missing folder", FolderItem(Home() + "/Missing"), chosen.NativePath()},
        {"the chosen home, gone", chosen, Home()},
    };
    // Has to come before the loop removes the folder, since a missing folder is not accepted as
    // home.
    FVM::SetHomeFolder(chosen);
    for (const Case& c : cases) {
        // The removal waits for the last case, because the plain file and the missing folder
        // before it still need the chosen home to fall back on.
        if (c.item == chosen) {
            ASSERT_TRUE(QDir(chosen.NativePath()).removeRecursively());
        }
        const size_t before = made.size();
        const ViewerRef viewer = FVM::OpenNewFolderViewer(c.item);
        ASSERT_TRUE(viewer) << c.label;
        ASSERT_EQ(made.size(), before + 1) << c.label;
        FakeViewer& window = *made.back();
        ASSERT_EQ(window.opened.size(), 1u) << c.label;
        EXPECT_TRUE(window.opened[0]->IsOpening()) << c.label << ": made without a look";
        EXPECT_EQ(window.opened[0]->LastKnownItem(), c.item) << c.label << ": taken as given";
        // opened.back() is read anew at each poll: a fallback opens a second folder during the
        // wait, and that one has to finish too.
        ASSERT_TRUE(test::WaitUntil([&] { return !window.opened.back()->IsOpening(); })) << c.label;
        EXPECT_EQ(window.FolderPath(), c.shown) << c.label;
        // One open if the item itself is shown, two if it was replaced: for a.jpg the file is
        // tried first and the chosen home is opened second.
        EXPECT_EQ(window.opened.size(), c.shown == c.item.NativePath() ? 1u : 2u) << c.label;
    }
}

TEST_F(RegistryTest, ANewWindowAsksItsDiskNothingOnTheMainThread) {
    // A guard that is not watching records nothing, and the empty list would then pass without
    // having tested anything.
    if (!test::FsGuardWatching()) GTEST_SKIP() << "the guard does not watch (KAVIO_FS_GUARD)";
    const FolderItem photos = MakeFolder("Photos", {"a.jpg"});
    MakeFolder("Desktop");
    // Asked outside the measured block, so that its own disk access is not counted against opening
    // a window.
    SpFolders::HomeFolder(); // as the start-up asks it
    // An ASSERT inside the lambda leaves only the lambda, not the test; the check that three
    // windows were made catches an early exit.
    std::vector<test::FsCall> calls = test::MainThreadFsCalls([&] {
        ASSERT_TRUE(FVM::OpenNewFolderViewer(photos));
        // The home folder, which may be the Desktop: told by its path alone.
        ASSERT_TRUE(FVM::OpenNewFolderViewer(FVM::ViewerMng_HomeFolder()));
        ASSERT_TRUE(FVM::OpenNewFolderViewer(FolderItem(Home() + "/Desktop")));
    });
    // (Qt reads where the desktop's folders are from the desktop's own
    // settings file, which the program's guard lets pass.)
    std::erase_if(calls, [](const test::FsCall& c) { return c.path.ends_with("/user-dirs.dirs"); });
    EXPECT_TRUE(calls.empty()) << test::Describe(calls);
    ASSERT_EQ(made.size(), 3u);
    EXPECT_TRUE(std::dynamic_pointer_cast<KavioDesktopFolder>(made[2]->opened[0])) << "the Desktop's own kind";
    // The folders' workers still use the test's home, so they must be done before it is removed.
    for (const FakeViewerRef& window : made)
        EXPECT_TRUE(test::WaitUntil([&] { return !window->opened.back()->IsOpening(); }));
}

// A folder on a disk that does not answer gets its window at once, which
// shows it loading until the disk answers.
TEST_F(RegistryTest, ANewWindowOnADiskThatDoesNotAnswerIsMadeAtOnce) {
    test::SlowMount disk(test::SlowMount::Hang::All);
    if (!disk.Mounted()) GTEST_SKIP() << disk.Why().toStdString();
    // The content is made through the source directory and before the hang, while the disk still
    // answers.
    ASSERT_TRUE(QDir().mkpath(disk.Source() + "/inner"));
    test::WriteAll(disk.Source() + "/inner/a.jpg");
    const FolderItem inner(disk.FilePath("inner"));
    disk.Hang();
    // Declared outside the block so that it can be checked after the watchdog has gone.
    ViewerRef viewer;
    {
        // The limit of five seconds covers the opening and both lookups, which is why Returned is
        // asked last.
        test::SlowMountWatchdog watchdog(disk, std::chrono::seconds(5));
        viewer = FVM::OpenNewFolderViewer(inner);
        // A start on the folder again finds its window (the command line's
        // open does so first) by what was last seen of it.
        EXPECT_EQ(FVM::ViewerMng_GetViewerFromFolder(inner), viewer);
        EXPECT_EQ(FVM::ViewerMng_GetViewerFromFolder(FolderItem(disk.FilePath("other"))), nullptr);
        EXPECT_TRUE(watchdog.Returned()) << "the new window waited for the disk";
    }
    ASSERT_TRUE(viewer);
    ASSERT_EQ(made.size(), 1u);
    const KavioFolderRef folder = made[0]->opened[0];
    // Gives a finished look the chance to be delivered; if the folder is still opening afterwards,
    // it really is held by the disk.
    QCoreApplication::processEvents();
    EXPECT_TRUE(folder->IsOpening()) << "loading while the disk holds its look";
    disk.Release();
    ASSERT_TRUE(test::WaitUntil([&] { return !folder->IsOpening(); }));
    EXPECT_EQ(made[0]->FolderPath(), inner.NativePath());
    // The one entry is a.jpg, so the listing was completed after the release and not left empty.
    EXPECT_EQ(folder->Snapshot()->size(), 1) << "listed on its worker";
}

TEST_F(RegistryTest, HomeAndComputerFolders) {
    EXPECT_EQ(FVM::ViewerMng_HomeFolder(), FolderItem(Home()));
    const FolderItem chosen = MakeFolder("Chosen", {"file.txt"});
    // A file, a missing folder and an empty item are tried in turn while no choice has been made;
    // each must leave the user's home in place.
    FVM::SetHomeFolder(FolderItem(Home() + "/Chosen/file.txt"));
    FVM::SetHomeFolder(FolderItem(Home() + "/Missing"));
    FVM::SetHomeFolder(FolderItem());
    EXPECT_EQ(FVM::ViewerMng_HomeFolder(), FolderItem(Home())) << "a file or a missing folder is ignored";
    FVM::SetHomeFolder(chosen);
    EXPECT_EQ(FVM::ViewerMng_HomeFolder(), chosen);
    FVM::SetHomeFolder(FolderItem(Home() + "/Missing"));
    EXPECT_EQ(FVM::ViewerMng_HomeFolder(), chosen) << "the previous choice stays";
    // The folder was valid when chosen and disappears later, a case SetHomeFolder cannot catch.
    // The main thread does not look at the disk and still returns it; a worker looks and falls
    // back.
    ASSERT_TRUE(QDir(chosen.NativePath()).removeRecursively());
    EXPECT_EQ(FVM::ViewerMng_HomeFolder(), chosen) << "the main thread takes the choice as given";
    FolderItem onWorker;
    // The join comes before the result is read, so the plain variable needs no lock.
    std::thread([&] { onWorker = FVM::ViewerMng_HomeFolder(); }).join();
    EXPECT_EQ(onWorker, FolderItem(Home())) << "deleted later: a worker finds the user's home";

    EXPECT_EQ(FVM::ViewerMng_Computerfolder(), KavioComputerFolder::AnchorItem());
    EXPECT_TRUE(std::dynamic_pointer_cast<KavioComputerFolder>(
        KavioFolderMng::NewKavioFolderForMainView(FVM::ViewerMng_Computerfolder())));
}

TEST_F(RegistryTest, TheToolbarStoreIsMadeOnceAndSeededWhenEmpty) {
    // Just two of the usual folders exist, so the seeded list is the home, Desktop and Pictures,
    // in that order.
    MakeFolder("Desktop");
    MakeFolder("Pictures");
    const ToolBarStoreRef made1 = FVM::ToolBarDB();
    ASSERT_EQ(made1, store);
    EXPECT_EQ(storeStyle, QStringLiteral("app.folderView.tool"));
    ASSERT_TRUE(storeFolder);
    EXPECT_EQ(storeFolder->TrueFolderItem().Name(), QStringLiteral("FolderViewerToolBar"));
    EXPECT_EQ(store->items, (std::vector<FolderItem>{FolderItem(Home()), FolderItem(Home() + "/Desktop"),
                                                      FolderItem(Home() + "/Pictures")}))
        << "no Downloads folder: left out";
    // The second call returns the store already made; the maker has run once.
    EXPECT_EQ(FVM::ToolBarDB(), store);
    EXPECT_EQ(storesMade, 1);

    // A later start: Downloads exists now; a store holding one item is not seeded.
    const std::shared_ptr<FakeToolBarStore> held = store; // as a window's bar holds it
    FVM::TerminateFolderViewerMng();
    EXPECT_EQ(held->renumbered, 1) << "released at quit: the store renumbers while still held";
    // The store was already renumbered by the terminate call, so the reset must leave the count at
    // 1.
    FVM::ResetForTesting();
    EXPECT_EQ(held->renumbered, 1) << "only the quit renumbers";
    MakeFolder("Downloads");
    // The maker hands out whatever store holds at that moment, so the replacement has to be in
    // place before ToolBarDB is called.
    store = std::make_shared<FakeToolBarStore>();
    store->items = {FolderItem(Home())};
    FVM::ToolBarDB();
    // Seeding depends on the store being empty, not on which folders are missing: with one item it
    // stays at one although Downloads now exists.
    EXPECT_EQ(store->items.size(), 1u);

    FVM::TerminateFolderViewerMng();
    store = std::make_shared<FakeToolBarStore>();
    FVM::ToolBarDB();
    // An empty store again, and now all four folders exist; Downloads is added last.
    EXPECT_EQ(store->items.size(), 4u);
    EXPECT_EQ(store->items.back(), FolderItem(Home() + "/Downloads"));

    // The store in use has to be let go first, or ToolBarDB would return it without asking for a
    // maker.
    FVM::TerminateFolderViewerMng();
    ToolBarStoreMaker::SetMaker(nullptr);
    EXPECT_EQ(FVM::ToolBarDB(), nullptr) << "no store without its maker";
}

TEST_F(RegistryTest, RefreshingRebuildsEveryWindowInOrder) {
    const FakeViewerRef a = FakeViewer::New();
    const FakeViewerRef b = FakeViewer::New();
    // Capturing starts before the refresh so that its log line is not missed; the line may arrive
    // later, hence WaitFor at the end.
    test::DevLogCapture log;
    FVM::RefreshAllFolderViewer();
    EXPECT_EQ(a->refleshCalls, 1);
    EXPECT_EQ(b->refleshCalls, 1);
    EXPECT_TRUE(log.WaitFor(QStringLiteral("FolderViewersMng|全ての一覧ビューアを強制的に再描画します")));
}

} // namespace
} // namespace kavio
