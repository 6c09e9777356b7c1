// The two menu items: FileMenuItem showing its folder in the front folder
// window or handing its item to the dispatcher, and
// ViewerStatusWindowMenuItem bringing its tab forward while the status lives.
#include "MenuFakes.h"

#include "support/SlowMount.h"
#include "support/SyslogCapture.h"
#include "viewers/ViewerStatusWindowMenuItem.h"
#include "widgets/windows/WindowList.h"

#include <QtCore/QDir>
#include <QtCore/QPointer>
#include <QtGui/QImage>
#include <QtWidgets/QApplication>
#include <chrono>

namespace kavio {
namespace {

using namespace viewer_test;

// A folder window whose Open, as with the Alt key held, opens the folder in
// a new window and answers false.
class NewWindowViewer : public FakeViewer {
public:
    // Records the folder first, then opens it in a window of its own. The false therefore means
    // "shown elsewhere", not "nothing happened".
    bool Open(const KavioFolderRef& folder) override {
        opened.push_back(folder);
        FolderViewerMng::OpenNewFolderViewer(folder->TrueFolderItem());
        return false;
    }
};

// A folder window whose Open runs a step of the test (as its menu enabling
// would), then shows the folder.
class StepViewer : public FakeViewer {
public:
    // May be left empty; Open then acts exactly as FakeViewer does. It runs before the folder is
    // recorded as opened, so the step sees the viewer still in its earlier state.
    std::function<void(const KavioFolderRef&)> step;
    bool Open(const KavioFolderRef& folder) override {
        if (step) step(folder);
        return FakeViewer::Open(folder);
    }
};

// Starts each test with the windows already listed hidden, so that only windows the test shows
// itself can count as the front one. Choices are carried out after the trigger returns, which is
// why the tests call Chosen() before they look at a viewer.
class MenuItemsTest : public MenusFixture {
protected:
    void SetUp() override {
        MenusFixture::SetUp();
        WindowList::Install();
        for (QWidget* w : WindowList::FrontToBack()) w->hide();
        makeWindows = true;
    }
    // Waits until the choices made have been carried out.
    static void Chosen() { EXPECT_TRUE(test::WaitUntil([] { return FileMenuItem::ChoicesUnderWay() == 0; })); }
    // A shown folder window.
    FakeViewerRef FrontViewer() {
        const FakeViewerRef viewer = FakeViewer::New(true);
        viewer->Show();
        return viewer;
    }
    // Gives an empty name when fewer than i + 1 folders were opened, so a missing open fails the
    // comparison instead of reading past the end of the vector.
    static QString OpenedName(const FakeViewerRef& viewer, size_t i) {
        return viewer->opened.size() > i ? viewer->opened[i]->TrueFolderItem().Name() : QString();
    }
};

// An item is bound when it is built: a null or missing item leaves the Tag null, and
// Event_EnableMenu then hides and disables it. Enabling goes by this binding and does not look at
// the disk again.
TEST_F(MenuItemsTest, FileItemsWithoutAnItemAreHiddenAndDisabled) {
    struct Case {
        const char* label;
        FileMenuItem* item;
    };
    // Passed as the parent of the items created below, which the test never deletes by hand. It
    // has to outlive the loop that uses them.
    QObject owner;
    const Case cases[] = {
        {"on nothing", new FileMenuItem(FolderItem(), &owner)},
        {"on a missing item", new FileMenuItem(FolderItem(Home() + "/missing"), &owner)},
    };
    for (const Case& c : cases) {
        c.item->Event_EnableMenu();
        EXPECT_FALSE(c.item->isVisible()) << c.label;
        EXPECT_TRUE(c.item->text().isEmpty()) << c.label;
        EXPECT_FALSE(c.item->isEnabled()) << c.label;
        EXPECT_TRUE(c.item->Tag().IsNull()) << c.label;
    }
    // Text alone does not enable an item: this one has a title but no bound folder.
    FileMenuItem placeholder;
    placeholder.setText(QStringLiteral("(Place)"));
    placeholder.Event_EnableMenu();
    EXPECT_FALSE(placeholder.isEnabled()) << "the empty placeholder";

    // Built while the folder exists, so it takes the folder's name. Once the folder is removed the
    // item stays enabled, whereas a new item built on the same path would end up with a null Tag,
    // as in the cases above.
    FileMenuItem bound(MakeFolder("Here"));
    EXPECT_EQ(bound.text(), "Here");
    EXPECT_TRUE(bound.isVisible());
    QDir(Home() + "/Here").removeRecursively();
    bound.Event_EnableMenu();
    EXPECT_TRUE(bound.isEnabled()) << "existence is not asked when enabling";
}

TEST_F(MenuItemsTest, AFolderIsShownInTheFrontFolderWindow) {
    const FakeViewerRef viewer = FrontViewer();
    // The item is a temporary and is destroyed at the end of this statement, before Chosen()
    // waits. The choice must therefore carry its own copy of what it needs and never reach back to
    // the item.
    FileMenuItem(MakeFolder("One")).trigger();
    Chosen();
    EXPECT_EQ(OpenedName(viewer, 0), "One");

    // With a window of another kind at the very front, the folder window behind it must still be
    // the one that gets the folder. The assertion on FrontWindow() makes sure the picture window
    // really is in front, as the case would prove nothing otherwise.
    QWidget picture; // another kind of window in front
    picture.resize(100, 100);
    picture.show();
    ASSERT_EQ(WindowList::FrontWindow(), &picture);
    FileMenuItem item(MakeFolder("Two"));
    EXPECT_TRUE(item.Event_Action());
    Chosen();
    EXPECT_EQ(OpenedName(viewer, 1), "Two");
    EXPECT_TRUE(made.empty()) << "no new window";
}

TEST_F(MenuItemsTest, WithoutFolderWindowANewOneOpens) {
    FileMenuItem(MakeFolder("One")).trigger();
    Chosen();
    // The order of the two waits matters. The open is started by the choice, so the count of opens
    // could still be 0 simply because the choice has not run yet.
    ASSERT_TRUE(test::WaitUntil([] { return KavioViewersMng::OpensUnderWay() == 0; }));
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(OpenedName(made[0], 0), "One");
}

TEST_F(MenuItemsTest, ANewWindowOpenedByTheFrontWindowIsTheOnlyOne) {
    // Built by hand because the subclass is needed, so the window and the registration have to be
    // supplied here before Show(). If the false from Open were taken as a failure, a second window
    // would be opened and made.size() would be 2.
    const auto viewer = std::make_shared<NewWindowViewer>();
    viewer->window = std::make_unique<QWidget>();
    FolderViewerMng::ViewerMng_ViewerRegisterSelf(viewer);
    viewer->Show();
    FileMenuItem(MakeFolder("One")).trigger();
    Chosen();
    EXPECT_EQ(viewer->opened.size(), 1u);
    ASSERT_EQ(made.size(), 1u) << "one choice, one window";
    EXPECT_EQ(OpenedName(made[0], 0), "One");
}

TEST_F(MenuItemsTest, AChoiceMayRebuildItsOwnMenu) {
    const auto viewer = std::make_shared<StepViewer>();
    viewer->window = std::make_unique<QWidget>();
    FolderViewerMng::ViewerMng_ViewerRegisterSelf(viewer);
    viewer->Show();
    BarMenus bar;
    // Runs inside the viewer's Open, that is, while the choice of an item of this very menu is
    // still being carried out. The rebuild takes that item out of the menu, so it must not be
    // deleted on the spot.
    viewer->step = [&bar](const KavioFolderRef& folder) {
        KavioViewersMng::CreateDirMenu(&bar.place, folder->TrueFolderItem());
    };
    MakeFolder("A/B");
    // The menu is built for A/C, which lists its sibling A/B with an indent of four spaces.
    // Choosing B then makes the step rebuild the menu for A/B, which LastDir() shows afterwards.
    KavioViewersMng::CreateDirMenu(&bar.place, MakeFolder("A/C"));
    QAction* sibling = nullptr;
    for (QAction* a : bar.place.actions())
        if (a->text() == Spaces(4) + "B") sibling = a;
    ASSERT_NE(sibling, nullptr);
    // Turns null when the action is destroyed. The raw pointer is used after the trigger only to
    // compare addresses, never to reach the object.
    QPointer<QAction> chosen(sibling);
    chosen->trigger();
    Chosen();
    EXPECT_EQ(OpenedName(viewer, 0), "B");
    EXPECT_EQ(KavioViewersMng::LastDir(), FolderItem(Home() + "/A/B"));
    EXPECT_FALSE(bar.place.actions().contains(sibling)) << "rebuilt";
    // Deferred deletions are not sure to be delivered by ordinary event processing outside a
    // running event loop, so those still posted are sent here by type.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(chosen.isNull()) << "deleted once the choice is over";
}

TEST_F(MenuItemsTest, PicturesAndMissingItemsGoToTheDispatcher) {
    const FakeViewerRef viewer = FrontViewer();
    QImage picture(4, 3, QImage::Format_RGB32); // a picture the viewer can show
    picture.fill(Qt::blue);
    ASSERT_TRUE(picture.save(Home() + "/p.jpg"));
    FileMenuItem(FolderItem(Home() + "/p.jpg")).trigger();
    Chosen();
    ASSERT_TRUE(test::WaitUntil([] { return KavioViewersMng::OpensUnderWay() == 0; }));
    ASSERT_EQ(pictures->opened.size(), 1u);
    EXPECT_EQ(pictures->opened[0], QStringList({"p.jpg"}));

    // Bound while the folder existed, so the item still has a Tag when chosen. The loss is noticed
    // only during the choice, which must end quietly: no window, no chooser, no log line.
    FileMenuItem deleted(MakeFolder("Gone"));
    QDir(Home() + "/Gone").removeRecursively();
    test::SyslogCapture log;
    EXPECT_TRUE(deleted.Event_Action());
    Chosen();
    ASSERT_TRUE(test::WaitUntil([] { return KavioViewersMng::OpensUnderWay() == 0; }));
    EXPECT_TRUE(viewer->opened.empty());
    EXPECT_TRUE(made.empty());
    EXPECT_TRUE(choosers.empty()) << "nothing offered, no dialog";
    EXPECT_TRUE(log.Lines().isEmpty());
}

TEST_F(MenuItemsTest, AChoiceOnADiskThatDoesNotAnswerHoldsNoWindow) {
    const FakeViewerRef viewer = FrontViewer();
    test::SlowMount disk(test::SlowMount::Hang::All);
    if (!disk.Mounted()) GTEST_SKIP() << disk.Why().toStdString();
    // The folder is made in the source directory and the item is built on its path in the mount,
    // both before Hang(), while the disk still answers. Only the choice itself then meets the
    // hanging disk.
    ASSERT_TRUE(QDir(disk.Source()).mkpath("Far"));
    FileMenuItem item(FolderItem(disk.FilePath("Far")), FileMenuItem::KnownPresent{});
    disk.Hang();
    {
        test::SlowMountWatchdog watchdog(disk, std::chrono::seconds(5));
        EXPECT_TRUE(item.Event_Action());
        EXPECT_TRUE(watchdog.Returned()) << "the choice waited for the item's disk";
    }
    // Gives an open that came too early the chance to run; without it the empty list would prove
    // little.
    QCoreApplication::processEvents();
    EXPECT_TRUE(viewer->opened.empty()) << "nothing opened before the disk answers";
    // Must come before Chosen(): the choice cannot finish until the disk answers.
    disk.Release();
    Chosen();
    EXPECT_EQ(OpenedName(viewer, 0), "Far");
}

TEST_F(MenuItemsTest, AWindowItemBringsItsTabForward) {
    const FakeViewerRef viewer = FakeViewer::New(true);
    const ItemStatusTableRef table = viewer->Status()->StatusTable();
    // Appends a second tab without selecting it, so tab 0 stays current and the move to index 1
    // can only come from the item.
    table->InsertNewStack(false, -1);
    ViewerStatusWindowMenuItem item(table->GetAt(1)->CrStatus());
    ASSERT_EQ(table->CrIndex(), 0);
    // False is the answer when the status is still alive, even though the tab was brought forward;
    // true comes back when there is no status left to show.
    EXPECT_FALSE(item.Event_Action());
    EXPECT_EQ(table->CrIndex(), 1);
    EXPECT_GE(viewer->showCalls, 1);

    pictures->AddViewer({"a.jpg"});
    const ItemStatusRef picture = pictures->tables[0]->CrStatus();
    ViewerStatusWindowMenuItem pictureItem(picture);
    EXPECT_EQ(pictureItem.text(), "a.jpg");
    EXPECT_FALSE(pictureItem.Event_Action());
    ASSERT_EQ(pictures->activated.size(), 1u);
    EXPECT_EQ(pictures->activated[0], picture);
}

TEST_F(MenuItemsTest, AWindowItemWhoseStatusIsGoneOrNoLongerCurrent) {
    auto status = std::make_shared<FakePictureStatus>(QStringLiteral("x"));
    ViewerStatusWindowMenuItem gone(status);
    gone.Event_EnableMenu();
    EXPECT_TRUE(gone.isEnabled());
    // Drops the only strong reference. The item holds its status weakly, so it neither keeps it
    // alive nor stays enabled afterwards.
    status.reset();
    gone.Event_EnableMenu();
    EXPECT_FALSE(gone.isEnabled());
    EXPECT_TRUE(gone.Event_Action());
    EXPECT_TRUE(pictures->activated.empty());

    ViewerStatusWindowMenuItem none(nullptr);
    none.Event_EnableMenu();
    EXPECT_FALSE(none.isVisible());
    EXPECT_FALSE(none.isEnabled());
    EXPECT_TRUE(none.Event_Action());

    const FakeViewerRef viewer = FakeViewer::New(true);
    const ItemStatusStackRef stack = viewer->Status()->StatusTable()->CrStack();
    // The status stays alive in the tab's history after NewStatus() but is no longer the current
    // one. The action still answers false, because the status exists, yet no window is shown.
    ViewerStatusWindowMenuItem older(stack->CrStatus());
    stack->NewStatus();
    test::SyslogCapture log;
    EXPECT_FALSE(older.Event_Action());
    EXPECT_EQ(viewer->showCalls, 0) << "nothing activated";
    EXPECT_FALSE(log.Lines().isEmpty()) << "the registry logs its failure";
}

} // namespace
} // namespace kavio
