// The folder window's tab-bar handlers on real windows: adding, closing,
// reordering, dropping onto a tab and tearing a tab off into another window
// or into a new one.
#include "WinTabFixture.h"

#include "folderview/tabs/FolderViewerTabBar.h"
#include "folderview/tabs/FolderViewerTabItem.h"
#include "folderview/tabs/MivoTabAddTabItem.h"
#include "model/kinds/KavioPickUpFolder.h"
#include "support/MainThreadFsCalls.h"

#include <QtCore/QMimeData>
#include <QtCore/QUrl>
#include <QtGui/QDropEvent>

namespace kavio::window_test {
namespace {

// Two records of the tabs are compared here: the bar's own items and the status table, whose
// stacks hold each tab's folder and history. Tests act on the bar, and its events carry the change
// into the table.
class WinTabTabsTest : public WinTabFixture {
protected:
    // A window whose tabs show the folders, the first current; its bar holds
    // as many tabs as the table (what the tab update leaves).
    ViewerInterfaceRef WindowWithTabs(const QStringList& folders) {
        // The list must not be empty, as its first folder makes the window and the others are
        // opened as further tabs. The current stack is set back to 0 before Mirror, which copies
        // that index to the bar.
        const ViewerInterfaceRef viewer = ViewerOn(MakeFolder(folders.first()));
        for (const QString& rel : folders.mid(1)) viewer->OpenTab(MakeFolder(rel));
        viewer->Status()->StatusTable()->ChangeStack(0);
        Mirror(viewer);
        return viewer;
    }
    // Brings the bar to the table's count and current tab.
    static void Mirror(const ViewerInterfaceRef& viewer) {
        FolderViewerTabBar* bar = Win(viewer)->MTabbar();
        // Opening gives a bar its first tab, so it is done once and only the tabs still lacking
        // are inserted afterwards.
        if (!bar->IsOpen()) bar->Event_Open();
        // The table is complete before the bar grows, so these inserts only catch up with it and
        // add no further stacks.
        const ItemStatusTableRef table = viewer->Status()->StatusTable();
        while (bar->TabCount() < table->StackCount()) bar->InsertNewTab(false, -1);
        // The bar's current tab is set last, once a tab exists at that index.
        bar->ChangeTab(int(table->CrIndex()));
    }
    static FolderViewerTabBar* Bar(const ViewerInterfaceRef& viewer) { return Win(viewer)->MTabbar(); }
    // The middle of the second tab, the bar laid out 600 wide.
    static int SecondTabMiddle(FolderViewerTabBar* bar) {
        bar->resize(600, 20);
        // Painting is what lays the tabs out, so Left and Width are read only after it. The bar
        // needs at least two tabs here.
        bar->Paint();
        MivoTabItem* second = bar->GetTabArr().at(1).get();
        return second->Left + second->Width / 2;
    }
    static int64_t Stacks(const ViewerInterfaceRef& viewer) { return viewer->Status()->StatusTable()->StackCount(); }
    static int64_t CurrentTab(const ViewerInterfaceRef& viewer) { return viewer->Status()->StatusTable()->CrIndex(); }
    QString TabPath(const ViewerInterfaceRef& viewer, int64_t tab) {
        // The folder is read from the stack's current status, so a tab in the background can be
        // checked without switching to it. The stack has to hold a folder status, because the
        // cast's result is used directly.
        const ItemStatusStackRef stack = viewer->Status()->StatusTable()->GetAt(tab);
        return PathOf(std::dynamic_pointer_cast<ViewerStatus>(stack->CrStatus())->Folder);
    }
    QString P(const QString& rel) const { return Home() + QLatin1Char('/') + rel; }
    // A drag that enters the bar and is dropped at x.
    static void DropOn(QWidget* bar, int x, const QMimeData& mime, Qt::DropAction action) {
        // The enter event comes first, as in a real drag. Both events share the caller's data,
        // which only has to last for this call because they are delivered at once.
        QDragEnterEvent enter(QPoint(x, 10), action, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(bar, &enter);
        QDropEvent drop(QPointF(x, 10), action, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(bar, &drop);
    }
};

TEST_F(WinTabTabsTest, TheAddTabItemOfATwoTabWindowGivesAThirdCurrentTabOnHome) {
    const ViewerInterfaceRef viewer = WindowWithTabs({"a", "b"});
    FolderViewerTabBar* bar = Bar(viewer);
    // The add item sits in an array of its own, apart from the folder tabs, so TabCount below
    // counts folder tabs only.
    MivoTabItem* add = bar->GetSysTabArr().at(0).get();
    ASSERT_NE(dynamic_cast<MivoTabAddTabItem*>(add), nullptr);
    // The point is the middle of the item in the item's own coordinates, not in the bar's.
    add->MouseDown(add->Width / 2, add->Height / 2);
    EXPECT_EQ(bar->TabCount(), 3);
    EXPECT_EQ(Stacks(viewer), 3);
    EXPECT_EQ(CurrentTab(viewer), 2);
    EXPECT_EQ(CurrentPath(viewer), Home());
    EXPECT_EQ(TabPath(viewer, 0), P("a")) << "the others keep their folders";
}

TEST_F(WinTabTabsTest, ATabTheTabUpdateAppendsMakesNoNewTab) {
    const ViewerInterfaceRef viewer = WindowWithTabs({"a"});
    // The table now has two stacks against one tab in the bar. The insert below evens them out, so
    // its handler must not add a third stack, nor leave tab 0.
    viewer->Status()->StatusTable()->InsertNewStack(false, -1); // the table grew first
    Bar(viewer)->InsertNewTab(false, -1);
    EXPECT_EQ(Stacks(viewer), 2);
    EXPECT_EQ(CurrentTab(viewer), 0);
}

TEST_F(WinTabTabsTest, TheCloseBoxOfTheSecondOfThreeTabsLeavesTwoRetitled) {
    const ViewerInterfaceRef viewer = WindowWithTabs({"a", "b", "c"});
    FolderViewerTabBar* bar = Bar(viewer);
    // Removing the tab on the bar is enough: its event takes the stack out of the table, so c
    // moves from index 2 to 1.
    bar->RemoveTab(1);
    EXPECT_EQ(Stacks(viewer), 2);
    EXPECT_EQ(TabPath(viewer, 0), P("a"));
    EXPECT_EQ(TabPath(viewer, 1), P("c"));
    // The tab update took the bar's last tab away and retitled the rest:
    // each tab stands for its stack's folder.
    ASSERT_EQ(bar->TabCount(), 2);
    QStringList shown;
    for (const MivoTabItemRef& tab : bar->GetTabArr()) {
        const auto* item = dynamic_cast<const FolderViewerTabItem*>(tab.get());
        ASSERT_NE(item, nullptr);
        // A tab without a folder gives an empty string, so it fails the comparison below instead
        // of being dereferenced.
        shown << (item->TargetKF() ? item->TargetKF()->TrueFolderItem().NativePath() : QString());
    }
    EXPECT_EQ(shown, (QStringList{P("a"), P("c")}));
}

TEST_F(WinTabTabsTest, TheCloseBoxOfTheOnlyTabChangesNothing) {
    const ViewerInterfaceRef viewer = WindowWithTabs({"a"});
    // The request is refused as a whole: the bar keeps its tab, the table its stack, and the
    // window stays open.
    Bar(viewer)->RemoveTab(0);
    EXPECT_EQ(Stacks(viewer), 1);
    EXPECT_EQ(Bar(viewer)->TabCount(), 1);
    EXPECT_FALSE(viewer->IsClosed());
}

TEST_F(WinTabTabsTest, ReorderingKeepsTheCurrentIndexOnTheMovedStack) {
    const ViewerInterfaceRef viewer = WindowWithTabs({"a", "b", "c"});
    // Moving tab 0 to position 2 turns a, b, c into b, c, a. The current index follows a from 0 to
    // 2, so the shown folder does not change.
    Bar(viewer)->TabReorder(0, 2);
    EXPECT_EQ(TabPath(viewer, 0), P("b"));
    EXPECT_EQ(TabPath(viewer, 2), P("a"));
    EXPECT_EQ(CurrentTab(viewer), 2);
    EXPECT_EQ(CurrentPath(viewer), P("a"));
}

TEST_F(WinTabTabsTest, ChoosingATabMakesItsStackCurrent) {
    const ViewerInterfaceRef viewer = WindowWithTabs({"a", "b"});
    Bar(viewer)->ChangeTab(1);
    EXPECT_EQ(CurrentTab(viewer), 1);
    EXPECT_EQ(CurrentPath(viewer), P("b"));
}

TEST_F(WinTabTabsTest, FilesDroppedOnAnotherTabSwitchToItAndMoveIntoItsFolder) {
    const ViewerInterfaceRef viewer = WindowWithTabs({"a", "b"});
    const FolderItem src = MakeDir(QStringLiteral("src"), {QStringLiteral("x.jpg"), QStringLiteral("y.jpg")});
    FolderViewerTabBar* bar = Bar(viewer);
    const int x = SecondTabMiddle(bar);
    // The rest depends on x lying on the second tab, so a different layout stops the test here.
    ASSERT_EQ(bar->TabIndexAtPoint(x, false), 1);

    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(src.NativePath() + QStringLiteral("/x.jpg")),
                  QUrl::fromLocalFile(src.NativePath() + QStringLiteral("/y.jpg"))});
    DropOn(bar, x, mime, Qt::MoveAction);

    // The switch belongs to the drop: the window ends up showing the folder that receives the
    // files.
    EXPECT_EQ(CurrentTab(viewer), 1);
    ASSERT_EQ(copyMove->calls.size(), 1u);
    EXPECT_EQ(copyMove->calls[0].destination.NativePath(), P("b"));
    EXPECT_EQ(copyMove->calls[0].sources.size(), 2);
    EXPECT_FALSE(copyMove->calls[0].copy);

    ctrl = true;
    // Tab 1 is current by now, so this also covers a drop onto the tab already shown.
    DropOn(bar, x, mime, Qt::CopyAction);
    ASSERT_EQ(copyMove->calls.size(), 2u);
    EXPECT_TRUE(copyMove->calls[1].copy) << "Ctrl copies";
}

// A pick-up list's tab takes the dropped files as entries, looked at on a
// worker: a dropped item on a disk that does not answer must not hold the
// window.
TEST_F(WinTabTabsTest, FilesDroppedOnAPickUpListsTabAreListedAskingThemNothingOnTheMainThread) {
    if (!test::FsGuardWatching()) GTEST_SKIP() << "a build without the main thread's file-system guard";
    const ViewerInterfaceRef viewer = WindowWithTabs({"a"});
    const auto pickup = KavioFile::Make<KavioPickUpFolder>(FolderItem(P(QStringLiteral("list.pickup"))));
    viewer->OpenTab(pickup);
    // Opening the list made its tab current. Going back to tab 0 means the drop itself has to
    // switch tabs.
    viewer->Status()->StatusTable()->ChangeStack(0);
    Mirror(viewer);
    const FolderItem src = MakeDir(QStringLiteral("src"), {QStringLiteral("x.jpg"), QStringLiteral("y.jpg")});
    FolderViewerTabBar* bar = Bar(viewer);
    const int x = SecondTabMiddle(bar);
    const QStringList dropped = {src.NativePath() + QStringLiteral("/x.jpg"), src.NativePath() + QStringLiteral("/y.jpg")};
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(dropped[0]), QUrl::fromLocalFile(dropped[1])});
    const std::vector<test::FsCall> calls = test::MainThreadFsCalls([&] { DropOn(bar, x, mime, Qt::MoveAction); });
    // Only paths under the dropped files' folder count as a failure; other main thread calls are
    // not judged here.
    for (const test::FsCall& call : calls)
        EXPECT_NE(call.path.rfind(src.NativePath().toStdString(), 0), 0u) << test::Describe({call});
    EXPECT_EQ(CurrentTab(viewer), 1);
    // The entries are added by the worker after the drop has returned, so the count is waited for.
    ASSERT_TRUE(test::WaitUntil([&] { return pickup->Count() == 2; }));
    // Contents are numbered from 1, so number 2 is the second dropped file and the order of the
    // drop is kept.
    EXPECT_EQ(pickup->GetContentsAtNum(2)->LastKnownItem().NativePath(), dropped[1]);
    EXPECT_TRUE(copyMove->calls.empty()) << "nothing moved";
}

TEST_F(WinTabTabsTest, TearingATabOntoAnotherFolderWindowMovesTheSameHistory) {
    const ViewerInterfaceRef source = WindowWithTabs({"a", "b", "c"});
    // Tab 1 with a history: b, then b/inner, then back to b.
    source->Status()->StatusTable()->ChangeStack(1);
    source->Open(MakeFolder(QStringLiteral("b/inner")));
    source->History_Back();
    const ItemStatusStackRef history = source->Status()->StatusTable()->GetAt(1);
    // In these names Prev is the forward direction: after one step back, b/inner lies ahead, and
    // History_Prev goes there.
    ASSERT_TRUE(history->IsEnablePrev());
    const ViewerInterfaceRef target = WindowWithTabs({"t"});

    // The arguments are the tab torn off, the bar it lands on and its place there. Place 0 puts it
    // before t in the target.
    Bar(source)->TabTearoff(1, Bar(target), 0);

    EXPECT_EQ(Stacks(source), 2);
    EXPECT_EQ(TabPath(source, 0), P("a"));
    EXPECT_EQ(TabPath(source, 1), P("c"));
    EXPECT_EQ(Stacks(target), 2);
    EXPECT_EQ(target->Status()->StatusTable()->GetAt(0), history) << "the same object";
    EXPECT_EQ(CurrentTab(target), 0);
    EXPECT_EQ(CurrentPath(target), P("b"));
    EXPECT_TRUE(history->IsEnablePrev()) << "forward kept";
    // Stepping forward through the target viewer shows that the moved history works there, beyond
    // being stored in its table.
    target->History_Prev();
    EXPECT_EQ(CurrentPath(target), P("b/inner"));
}

TEST_F(WinTabTabsTest, TearingTheOnlyTabIntoFreeSpaceClosesItsWindowAndOpensOneWithThatHistory) {
    const ViewerInterfaceRef source = WindowWithTabs({"a"});
    source->Open(MakeFolder(QStringLiteral("a2")));
    const ItemStatusStackRef history = source->Status()->StatusTable()->GetAt(0);
    // A QPointer turns null when its object is deleted, so the test can tell a closed window from
    // a deleted one.
    QPointer<TestWinTab> sourceWindow = Win(source);

    // A null bar stands for free space, where a new window takes the tab.
    Bar(source)->TabTearoff(0, nullptr, 0);

    EXPECT_TRUE(source->IsClosed());
    EXPECT_FALSE(sourceWindow.isNull()) << "not deleted inside its own bar's event";
    FlushDeletes();
    EXPECT_TRUE(sourceWindow.isNull()) << "let go with deleteLater";
    // The closed source is no longer counted, so the one viewer left, at index 0, must be the new
    // window.
    ASSERT_EQ(FolderViewerMng::ViewerMng_CountViewer(), 1);
    const ViewerRef fresh = FolderViewerMng::ViewerMng_GetViewerAtIndex(0);
    EXPECT_NE(fresh, ViewerRef(source));
    EXPECT_EQ(fresh->Status()->StatusTable()->StackCount(), 1);
    EXPECT_EQ(fresh->Status()->StatusTable()->GetAt(0), history);
    EXPECT_EQ(PathOf(fresh->Folder()), P("a2"));
    EXPECT_TRUE(history->IsEnableBack()) << "back to a kept";
}

TEST_F(WinTabTabsTest, TearingOntoTheBarOfAWindowThatIsNoFolderWindowChangesNothing) {
    const ViewerInterfaceRef source = WindowWithTabs({"a", "b"});
    QWidget stranger;
    // The bar is a child of the stranger and is deleted with it. It is a plain MivoTabBar whose
    // window has no table to take a stack.
    auto* bar = new MivoTabBar(&stranger);
    bar->Event_Open();
    Bar(source)->TabTearoff(1, bar, 0);
    EXPECT_EQ(Stacks(source), 2);
    // The one tab is the bar's own from opening; the refused tear-off neither adds to it nor takes
    // b from the source.
    EXPECT_EQ(bar->TabCount(), 1);
    EXPECT_FALSE(source->IsClosed());
}

TEST_F(WinTabTabsTest, ATabTheTableDoesNotKnowMakesNoWindow) {
    const ViewerInterfaceRef source = WindowWithTabs({"a"});
    // The handler is called directly with index 5, while the table has one stack. It has to find
    // no stack there before it makes a window, or an empty one would be left over.
    Win(source)->MTabbar_TabTearoff(Bar(source), nullptr, 5, nullptr, 0);
    EXPECT_EQ(FolderViewerMng::ViewerMng_CountViewer(), 1);
    EXPECT_FALSE(source->IsClosed());
}

TEST_F(WinTabTabsTest, TheBarTakesDraggedFilesAndNothingElse) {
    const ViewerInterfaceRef viewer = WindowWithTabs({"a"});
    const auto entered = [&](const QMimeData& mime) {
        QDragEnterEvent enter(QPoint(10, 10), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        // The event starts out refused, so an accepted result can only come from the bar.
        enter.setAccepted(false);
        QCoreApplication::sendEvent(Bar(viewer), &enter);
        return enter.isAccepted();
    };
    QMimeData files, text;
    // The URL is that of a folder, which the bar takes like any other local file.
    files.setUrls({QUrl::fromLocalFile(Home())});
    text.setText(QStringLiteral("words"));
    EXPECT_TRUE(entered(files));
    EXPECT_FALSE(entered(text));
}

} // namespace
} // namespace kavio::window_test
