// The folder window's input: the key throttle, the wheel, the controller's
// questions about the visible panel and the Edit commands.
#include "StatusFixture.h"

#include "folderview/panels/grid/KavioFileViewPanel.h"
#include "folderview/panels/single/KavioSingleViewPanel.h"

#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QWheelEvent>

namespace kavio::window_test {
namespace {

// Feeds keys, wheel moves and Edit commands to a folder window and checks what reaches the panel,
// the status entry, the selection and the clipboard. A test opens a numbered folder with Showing
// and takes its window with Win. It then puts a fake panel in place that records or shapes the
// input, or works on the real panels, where setting SingleView takes effect through Apply. The key
// test moves the clock itself through now, so it needs no waiting.
class WindowInputTest : public StatusFixture {};

TEST_F(WindowInputTest, TheSameKeyWithin60MsIsSwallowedForEveryWindow) {
    const ViewerInterfaceRef first = Showing(NumberedFolder(QStringLiteral("a"), 3));
    const ViewerInterfaceRef second = Showing(NumberedFolder(QStringLiteral("b"), 3));
    FakePanel* one = Win(first)->UseFakePanel();
    FakePanel* two = Win(second)->UseFakePanel();
    EXPECT_TRUE(Win(first)->Event_KeyDown(QStringLiteral("A")));
    // The clock counts microseconds: 59999 is one short of 60 ms, so "a" still counts as a repeat
    // of "A", whatever its case and whichever window gets it.
    now += 59999;
    EXPECT_TRUE(Win(first)->Event_KeyDown(QStringLiteral("a"))) << "swallowed, still handled";
    EXPECT_TRUE(Win(second)->Event_KeyDown(QStringLiteral("a"))) << "in another window too";
    EXPECT_TRUE(Win(first)->Event_KeyDown(QStringLiteral("b")));
    // The last "b" came at 59999 and this one exactly 60000 later: a gap equal to the limit
    // already lets the key through.
    now += 60000;
    EXPECT_TRUE(Win(second)->Event_KeyDown(QStringLiteral("b")));
    // The handler answers true for a swallowed key as well, so only the panels' own lists show
    // which keys got through.
    EXPECT_EQ(one->keys, (QStringList{"A", "b"}));
    EXPECT_EQ(two->keys, QStringList{"b"});
}

TEST_F(WindowInputTest, WheelScrollsWholeRowsUpToTheLastPage) {
    const ViewerInterfaceRef viewer = Showing(NumberedFolder(QStringLiteral("a"), 10));
    StatusWindow* window = Win(viewer);
    FakePanel* panel = window->UseFakePanel();
    panel->columns = 5;
    panel->rows = 1;
    const ViewerStatusRef entry = Entry(viewer);
    entry->FirstIndex = 0;
    // Five rows of five columns would lead from 0 to 25, but with ten items the index stops at 10.
    // One row back then gives 5.
    EXPECT_TRUE(window->Event_MouseWheel(0, 0, 0, 5));
    EXPECT_EQ(entry->FirstIndex, 10);
    EXPECT_TRUE(window->Event_MouseWheel(0, 0, 0, -1));
    EXPECT_EQ(entry->FirstIndex, 5);

    log->steps.clear();
    EXPECT_TRUE(window->Event_MouseWheel(3, 4, 7, 0)) << "only a horizontal move";
    EXPECT_EQ(entry->FirstIndex, 5);
    EXPECT_TRUE(log->steps.isEmpty()) << "no redraw";

    // One notch towards the user (angleDelta -120) scrolls down a row.
    QWheelEvent wheel(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    // sendEvent runs the handler before it returns, so the result can be read at once. Qt's
    // negative angle becomes a positive row step: 5 + 5 = 10.
    QCoreApplication::sendEvent(window, &wheel);
    EXPECT_EQ(entry->FirstIndex, 10);
    EXPECT_FALSE(log->steps.isEmpty()) << "redrawn";
}

TEST_F(WindowInputTest, RequestsAskTheVisiblePanel) {
    const ViewerInterfaceRef viewer = Showing(NumberedFolder(QStringLiteral("a"), 3));
    StatusWindow* window = Win(viewer);
    EXPECT_EQ(window->Event_RequestViewEditor(), nullptr) << "the grid is no editor";
    Entry(viewer)->SingleView = true;
    Apply(viewer);
    EXPECT_EQ(window->Event_RequestViewEditor(), static_cast<MivoImgEditor*>(window->MPanelS()));
    // The single view shows one item, so the range starts and ends on the same number.
    EXPECT_EQ(viewer->GetRange(), MivoRange(window->MPanelS()->FirstNum(), window->MPanelS()->FirstNum()));
    EXPECT_EQ(viewer->GetViewCount().w, 1);
    window->RequestFileViewRedraw(1); // the single view has no cells: nothing
}

TEST_F(WindowInputTest, SelectAllAndNoneInTheGridAndTheSingleView) {
    const KavioFolderRef folder = NumberedFolder(QStringLiteral("a"), 4);
    const ViewerInterfaceRef viewer = Showing(folder);
    StatusWindow* window = Win(viewer);
    EXPECT_TRUE(window->_EditSelectAll_Action());
    EXPECT_EQ(folder->Selection()->Count(), 4);
    EXPECT_TRUE(window->_EditSelectNone_Action());
    EXPECT_EQ(folder->Selection()->Count(), 0);

    Entry(viewer)->SingleView = true;
    Apply(viewer);
    KavioSingleViewPanel* single = window->MPanelS();
    single->SetImage(PictureObject::Create(40, 30));
    // Taken after the switch to the single view, so that the comparison below covers only what
    // Select All does.
    const QList<int> selected = folder->SelectionIndex();
    EXPECT_TRUE(window->_EditSelectAll_Action());
    EXPECT_EQ(single->Selection(), (Coordinates::sRect{0, 0, 40, 30})) << "the whole picture";
    EXPECT_EQ(folder->SelectionIndex(), selected) << "the items' selection stays";
    EXPECT_TRUE(window->_EditSelectNone_Action());
    EXPECT_EQ(single->Selection(), (Coordinates::sRect{0, 0, 0, 0}));
}

TEST_F(WindowInputTest, CopyTakesTheSelectionElseThePictureAndIsNotHandledInTheGrid) {
    const ViewerInterfaceRef viewer = Showing(NumberedFolder(QStringLiteral("a"), 2));
    StatusWindow* window = Win(viewer);
    QClipboard* clipboard = QGuiApplication::clipboard();
    // A known text, so that a Copy which wrongly touched the clipboard would show.
    clipboard->setText(QStringLiteral("before"));
    EXPECT_FALSE(window->_EditCopy_Action()) << "the grid leaves Copy to others";

    Entry(viewer)->SingleView = true;
    Apply(viewer);
    KavioSingleViewPanel* single = window->MPanelS();
    single->SetImage(nullptr);
    EXPECT_TRUE(window->_EditCopy_Action()) << "no picture: handled";
    EXPECT_EQ(clipboard->text(), QStringLiteral("before")) << "and the clipboard left alone";

    single->SetImage(PictureObject::Create(40, 30));
    EXPECT_TRUE(window->_EditCopy_Action());
    EXPECT_EQ(clipboard->image().size(), QSize(40, 30)) << "the whole picture";
    // The last two numbers are width and height, not a far corner: {5, 5, 10, 8} copies 10 by 8
    // pixels.
    single->SelectRect({5, 5, 10, 8});
    EXPECT_TRUE(window->_EditCopy_Action());
    EXPECT_EQ(clipboard->image().size(), QSize(10, 8)) << "the selection";
}

} // namespace
} // namespace kavio::window_test
