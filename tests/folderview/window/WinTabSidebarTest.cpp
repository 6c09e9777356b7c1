// The folder window's splitters, side-bar folder tree (choice and drops) and
// scroll bar, on real controllers.
#include "WinTabFixture.h"

#include "folderview/tabs/FolderViewerDirTree.h"
#include "folderview/tabs/MivoFolderTreeListItem.h"
#include "folderview/window/FolderViewerSep.h"
#include "support/MainThreadFsCalls.h"
#include "widgets/lists/KavioFolderListbox.h"

#include <QtCore/QDir>
#include <QtCore/QMimeData>
#include <QtCore/QUrl>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollBar>

namespace kavio::window_test {
namespace {

// These tests drive the splitters with synthetic mouse events and call the window's tree handlers
// directly. Results are read from the viewer's status, which the handlers write, and from the
// widgets after the redraw.
class SidebarTest : public WinTabFixture {
protected:
    // Only the path is put together here; the folder itself has to be made with MakeDir or
    // MakeFolder.
    QString PathIn(const QString& rel) const { return Home() + QLatin1Char('/') + rel; }

    // A shown window of that size with its side bar shown.
    TestWinTab* ShownWindow(const ViewerInterfaceRef& viewer, const QSize& size) {
        TestWinTab* window = Win(viewer);
        window->resize(size);
        window->show();
        window->MSidebar()->show();
        return window;
    }

    // The buttons argument is the set still held after the event: left for a press or a move, none
    // for a release. sendEvent returns after the handler has run, so a test can check the outcome
    // on the next line.
    static void Send(QWidget* w, QEvent::Type type, const QPoint& local, Qt::MouseButtons buttons) {
        QMouseEvent event(type, local, w->mapToGlobal(local), Qt::LeftButton, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &event);
    }
    // Presses the bar at its middle and moves the pointer to a point of the
    // window (the bar follows); releases it unless asked not to.
    static void DragTo(FolderViewerSep* sep, const QPoint& inWindow, bool release = true) {
        const QPoint grab(sep->width() / 2, sep->height() / 2);
        Send(sep, QEvent::MouseButtonPress, grab, Qt::LeftButton);
        QWidget* window = sep->window();
        // Mouse events carry positions in the bar's own coordinates, so the window point is
        // converted using where the bar stands before the move.
        const QPoint local = inWindow - sep->mapTo(window, QPoint());
        Send(sep, QEvent::MouseMove, local, Qt::LeftButton);
        // The bar has moved by now, so its position is taken afresh. A bar 10 wide dragged from x
        // 100 to a pointer at 155 now stands at 150: the release belongs at local 5, while the old
        // local 55 would mean window x 205.
        if (release) Send(sep, QEvent::MouseButtonRelease, inWindow - sep->mapTo(window, QPoint()), Qt::NoButton);
    }
    // The pointer point that puts the side splitter's left edge at x.
    static QPoint SideSepAt(FolderViewerSep* sep, int x) { return QPoint(x + sep->width() / 2, 200); }
};

TEST_F(SidebarTest, TheSideSplitterSetsTheSidebarWidthAndHidesItNearTheEdge) {
    ViewerInterfaceRef viewer = ViewerOn(MakeFolder(QStringLiteral("A")));
    TestWinTab* window = ShownWindow(viewer, QSize(980, 600));
    FolderViewerSep* sep = window->MSideSep();
    const ViewerWindowStatusRef status = viewer->Status();
    EXPECT_TRUE(sep->IsLockY);
    // This is the limit before any drag. The first drag below replaces it with one taken from the
    // window's width, 980 - 80 = 900.
    EXPECT_EQ(sep->DragMaxX, 400);

    // Starting from a hidden side bar shows that a drag to a usable width turns it on again,
    // besides storing the width.
    status->SidebarVisible = false;
    DragTo(sep, SideSepAt(sep, 150));
    EXPECT_EQ(sep->DragMaxX, 900);
    EXPECT_EQ(sep->x(), 150);
    EXPECT_TRUE(status->SidebarVisible);
    EXPECT_EQ(status->SidebarWidth, 150);

    struct Case {
        int releasedAt;
        bool visible;
        // The limit lies between the first two cases: 70 is kept as a width, while 69 hides the
        // side bar and stores 0 instead of the small width.
        int64_t width;
    } cases[] = {{70, true, 70}, {69, false, 0}, {0, false, 0}};
    for (const Case& c : cases) {
        // The case before left the splitter elsewhere, so it is put back to give each drag the
        // same start.
        sep->move(150, sep->y());
        DragTo(sep, SideSepAt(sep, c.releasedAt));
        EXPECT_EQ(status->SidebarVisible, c.visible) << c.releasedAt;
        EXPECT_EQ(status->SidebarWidth, c.width) << c.releasedAt;
    }

    // Never past the window's width less 80, nor the splitter's row; the
    // redraw then stands it beside the side bar.
    sep->move(150, 78);
    // The pointer goes far beyond both edges. x stops at 900, which is also stored as the width,
    // and y stays on the row the status gives for the side bar.
    DragTo(sep, QPoint(5000, 5000));
    EXPECT_EQ(sep->pos(), QPoint(900, int(status->GetSidebarRect().y)));
    EXPECT_EQ(status->SidebarWidth, 900);
}

TEST_F(SidebarTest, TheDividerStaysInTheSidebarAndSetsThePreviewHeight) {
    ViewerInterfaceRef viewer = ViewerOn(MakeFolder(QStringLiteral("A")));
    TestWinTab* window = ShownWindow(viewer, QSize(600, 581));
    // Toolbar and tab bar shown: the side bar starts at 81.
    window->MSidebar()->setGeometry(0, 81, 200, 500);
    FolderViewerSep* sep = window->MSidebarSepV();
    const ViewerWindowStatusRef status = viewer->Status();
    EXPECT_TRUE(sep->IsLockX);

    DragTo(sep, QPoint(50, -1000));
    // The stored size is what remains below the divider. Stopped at a top of 100, with 10 pixels
    // for the divider itself, that is 581 - 100 - 10 = 471. It stays stored even though the redraw
    // shows a smaller box.
    EXPECT_EQ(status->PreviewboxSize, 581 - 110);
    // The redraw leaves the tree and the divider 100 pixels: a box of 400.
    EXPECT_EQ(window->WindowRect(sep).top(), 81 + 500 - 400 - 10);

    DragTo(sep, QPoint(50, 5000));
    // Downwards the limit is the side bar's height less 100, so the top stops at 400. The same sum
    // as before then gives 581 - 400 - 10 = 171.
    EXPECT_EQ(window->WindowRect(sep).top(), 500 - 100);
    EXPECT_EQ(status->PreviewboxSize, 171);
    // The pointer was at x 50, but the horizontal lock keeps the divider on its own column.
    EXPECT_EQ(sep->x(), -1);

    // A click without movement changes nothing.
    status->PreviewboxSize = 33;
    const QPoint middle(sep->width() / 2, sep->height() / 2);
    Send(sep, QEvent::MouseButtonPress, middle, Qt::LeftButton);
    Send(sep, QEvent::MouseButtonRelease, middle, Qt::NoButton);
    // 33 is a size that neither drag above produces, so a release that recomputed the size from
    // the divider's position would show here.
    EXPECT_EQ(status->PreviewboxSize, 33);
}

TEST_F(SidebarTest, ChoosingAFolderInTheTreeOpensItUnlessItIsShown) {
    test::SyslogCapture log;
    ViewerInterfaceRef viewer = ViewerOn(MakeFolder(QStringLiteral("Photos")));
    TestWinTab* window = Win(viewer);
    FolderViewerDirTree* tree = window->MDirList();
    const auto choose = [&](const QString& rel) {
        // The node lives only until the lambda returns, so the handler gets a pointer that is good
        // for the length of the call.
        auto node = std::make_shared<MivoFolderTreeListItem>(FolderItem(PathIn(rel)));
        window->MDirList_Change(tree, node.get());
    };

    choose(QStringLiteral("Photos"));
    EXPECT_EQ(log.CountOf(QStringLiteral("Skip Change : F = Photos")), 1);
    // Both flags start as true, so the false below must have been written by the call. It shows
    // that the skipped choice added nothing to the history.
    bool back = true, forward = true;
    viewer->History_Enable(back, forward);
    EXPECT_FALSE(back);

    // Paths compare exactly: another case is another folder.
    MakeDir(QStringLiteral("photos"));
    choose(QStringLiteral("photos"));
    EXPECT_EQ(CurrentPath(viewer), PathIn(QStringLiteral("photos")));
    viewer->History_Enable(back, forward);
    // The folder really opened this time, so the one shown before is now a step back.
    EXPECT_TRUE(back);

    // The tab's folder gone: the same folder's row opens again.
    QDir(PathIn(QStringLiteral("photos"))).removeRecursively();
    MakeDir(QStringLiteral("photos"));
    // The handler accepts a null node: it logs the case instead of reading a folder from it.
    window->MDirList_Change(tree, nullptr);
    EXPECT_EQ(log.CountOf(QStringLiteral("Invalid Folder : Item = Nil")), 1);
}

TEST_F(SidebarTest, FilesDroppedOnATreeRowMoveOrCopyIntoItsFolder) {
    test::SyslogCapture log;
    MakeDir(QStringLiteral("A"), {QStringLiteral("one.txt"), QStringLiteral("two.txt")});
    MakeDir(QStringLiteral("B"));
    ViewerInterfaceRef viewer = ViewerOn(MakeFolder(QStringLiteral("A")));
    TestWinTab* window = Win(viewer);
    FolderViewerDirTree* tree = window->MDirList();
    // Row 0: A, row 1: B (in place of the rows the window's first show made).
    tree->clear();
    // The source is a pair of functions, one listing the folders and one naming each row. It is
    // set before Init, which fills the rows from it, so the row numbers are the positions in this
    // list.
    tree->SetVolumeSource({[this] { return QList<FolderItem>{FolderItem(PathIn("A")), FolderItem(PathIn("B"))}; },
                           [](const FolderItem& v) { return v.Name(); }});
    tree->Init(false);
    // The cases below address rows by number, so they need exactly these two.
    ASSERT_EQ(tree->ListCount(), 2);

    QMimeData drag;
    drag.setUrls({QUrl::fromLocalFile(PathIn(QStringLiteral("A/one.txt"))),
                  QUrl::fromLocalFile(PathIn(QStringLiteral("A/two.txt")))});
    struct Case {
        const char* what;
        bool ctrl;
        int row;
        const char* destination;
        bool copy, rename;
    } cases[] = {
        {"from A onto B moves", false, 1, "B", false, false},
        {"with Ctrl copies", true, 1, "B", true, false},
        {"with Ctrl onto A itself copies under free names", true, 0, "A", true, true},
        {"onto A itself without Ctrl is a move", false, 0, "A", false, false},
    };
    for (const Case& c : cases) {
        copyMove->calls.clear();
        // The drop action passed below is a move in all four cases, so the copy flag can only come
        // from this key state.
        ctrl = c.ctrl;
        window->MDirList_DropObject(tree, &drag, c.row, Qt::MoveAction);
        ASSERT_EQ(copyMove->calls.size(), 1u) << c.what;
        const test::FakeCopyMove::Call& call = copyMove->calls[0];
        EXPECT_EQ(call.sources.size(), 2) << c.what;
        EXPECT_EQ(call.destination.NativePath(), PathIn(QString::fromLatin1(c.destination))) << c.what;
        EXPECT_EQ(call.copy, c.copy) << c.what;
        // Free names are asked for only when copying into the folder the files already lie in,
        // where each name is taken. A move onto the same folder is still handed on, without
        // renaming.
        EXPECT_EQ(call.rename, c.rename) << c.what;
        EXPECT_TRUE(call.showError) << c.what;
    }

    // Outside the rows nothing happens; a failure is logged with the folder.
    copyMove->calls.clear();
    window->MDirList_DropObject(tree, &drag, -1, Qt::MoveAction);
    // Row -1 stands for a drop outside the rows, and it must not fall back to some default folder.
    EXPECT_TRUE(copyMove->calls.empty());
    const QString failed = QStringLiteral("ファイルの移動に失敗しました(to=") + PathIn(QStringLiteral("B")) + ")";
    // Any answer other than 0 would do for a failure here; the handler turns it into one log line
    // naming the destination.
    copyMove->answer = 5;
    window->MDirList_DropObject(tree, &drag, 1, Qt::MoveAction);
    EXPECT_EQ(log.CountOf(failed), 1);
    // The answer is set back to 0 so that the exception alone causes the second failure. The log
    // is not cleared in between, hence the total of 2 below.
    copyMove->answer = 0;
    copyMove->raise = true;
    window->MDirList_DropObject(tree, &drag, 1, Qt::MoveAction);
    EXPECT_EQ(log.CountOf(failed), 2);
}

// A drop onto a tree row goes by what the tree's listing saw: whether the
// folder is still there is the copy's or move's own check, on its worker.
TEST_F(SidebarTest, ADropOnATreeRowAsksItsDiskNothingOnTheMainThread) {
    // Without the guard no calls would be recorded, and the loop below would pass without having
    // checked anything.
    if (!test::FsGuardWatching()) GTEST_SKIP() << "a build without the main thread's file-system guard";
    MakeDir(QStringLiteral("A"), {QStringLiteral("one.txt")});
    MakeDir(QStringLiteral("B"));
    ViewerInterfaceRef viewer = ViewerOn(MakeFolder(QStringLiteral("A")));
    TestWinTab* window = Win(viewer);
    FolderViewerDirTree* tree = window->MDirList();
    tree->clear();
    tree->SetVolumeSource({[this] { return QList<FolderItem>{FolderItem(PathIn("B"))}; },
                           [](const FolderItem& v) { return v.Name(); }});
    QMimeData drag;
    drag.setUrls({QUrl::fromLocalFile(PathIn(QStringLiteral("A/one.txt")))});
    // Filling the tree and dropping are both watched, so a disk access in the listing of the rows
    // counts as well as one in the drop.
    const std::vector<test::FsCall> calls = test::MainThreadFsCalls([&] {
        tree->Init(false);
        window->MDirList_DropObject(tree, &drag, 0, Qt::MoveAction);
    });
    // rfind with position 0 gives 0 only if the path begins with the home folder. Calls elsewhere
    // are allowed; just the test's own disk must be left alone.
    for (const test::FsCall& call : calls)
        EXPECT_NE(call.path.rfind(Home().toStdString(), 0), 0u) << test::Describe({call});
    // The drop must still have handed its work on, or the absence of calls could simply mean that
    // nothing happened.
    ASSERT_EQ(copyMove->calls.size(), 1u);
    EXPECT_EQ(copyMove->calls[0].destination.NativePath(), PathIn(QStringLiteral("B")));
}

TEST_F(SidebarTest, TheScrollBarSetsTheFirstRowInWholeRows) {
    ViewerInterfaceRef viewer = ViewerOn(NumberedFolder(QStringLiteral("big"), 40));
    TestWinTab* window = Win(viewer);
    // The column count is then the one each case sets in window->grid instead of one worked out
    // from the window's size.
    window->fixedGrid = true;
    struct Case {
        int64_t columns;
        int value;
        int64_t firstIndex;
    } cases[] = {{4, 3, 12}, {4, 0, 0}, {0, 3, 3}, {5, 2, 10}};
    for (const Case& c : cases) {
        window->grid.columns = c.columns;
        Current(viewer)->FirstIndex = 1;
        // With signals blocked, the preparation below cannot run the handler and overwrite the
        // first index of 1 set above.
        window->MScrollY()->blockSignals(true);
        window->MScrollY()->setMaximum(100); // the real grid's status set a smaller one
        // A Qt slider emits valueChanged only when its value differs from the old one, so the
        // start value is chosen to differ from the case's value.
        window->MScrollY()->setValue(c.value == 0 ? 1 : 0);
        window->MScrollY()->blockSignals(false);
        window->MScrollY()->setValue(c.value);
        // For value 0 the first index is expected to stay at 1, so the 0 in the table's last
        // column is not used.
        EXPECT_EQ(Current(viewer)->FirstIndex, c.value == 0 ? 1 : c.firstIndex) << c.columns << " " << c.value;
    }
}

} // namespace
} // namespace kavio::window_test

namespace kavio::window_test {
namespace {

TEST_F(SidebarTest, TheItemListAndTheFocusedItemFollowEachOther) {
    const KavioFolderRef folder = NumberedFolder(QStringLiteral("five"), 5);
    ViewerInterfaceRef viewer = ViewerOn(folder);
    KavioFolderListbox* list = Win(viewer)->MPreviewS();
    list->SetFolder(Current(viewer)->Folder);
    ASSERT_EQ(list->RowCount(), 5);

    // The folder numbers its items from 1 and the list its rows from 0, so item 3 is row 2 here
    // and row 4 below is item 5.
    Current(viewer)->Folder->SetSelect(3, true);
    // The selection was changed on the folder directly, so the signal is sent by hand to make the
    // list pick it up.
    Q_EMIT list->FileChanged();
    EXPECT_EQ(list->ListIndex(), 2);
    EXPECT_EQ(Current(viewer)->Folder->GetFocusedNum(), 3);

    list->SetListIndex(4);
    EXPECT_EQ(Current(viewer)->Folder->GetFocusedNum(), 5);
    // Item 3 was still selected from the step before; choosing a row replaces the selection rather
    // than adding to it.
    EXPECT_EQ(Current(viewer)->Folder->SelectionIndex().size(), 1);

    Current(viewer)->Folder->SelectNone();
    Q_EMIT list->FileChanged();
    // With nothing selected the list has to drop its row, rather than keep pointing at item 5.
    EXPECT_EQ(list->ListIndex(), -1);
}

} // namespace
} // namespace kavio::window_test
