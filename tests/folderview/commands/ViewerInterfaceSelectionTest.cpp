// Redraws on the main thread, selection, focus and the visible range.
#include "ControllerFixture.h"

#include "support/SyslogCapture.h"

namespace kavio::commands_test {
namespace {

// Adds a viewer with a known item count and grid. Item numbers start at 1 here, and 0 stands for
// no item.
class ViewerInterfaceSelectionTest : public ControllerFixture {
protected:
    // A viewer showing 30 items on a grid of 5 x 4 cells.
    ViewerInterfaceRef GridViewer() {
        const ViewerInterfaceRef viewer = NewViewer();
        EXPECT_TRUE(viewer->Open(NumberedFolder("grid", 30)));
        EXPECT_EQ(viewer->Folder()->Count(), 30);
        // Set after opening, on the fake window, which simply returns these values when the
        // controller asks. 5 columns by 4 rows show 20 of the 30 items, so the range starts at
        // item 1 with a length of 20 and two rows lie below it.
        WindowOf(viewer)->count = {5, 4};
        WindowOf(viewer)->range = {1, 20};
        return viewer;
    }
    static QList<int> Selected(const ViewerInterfaceRef& viewer) { return viewer->Folder()->SelectionIndex(); }
};

TEST_F(ViewerInterfaceSelectionTest, RedrawAppliesTheStatusAndAFullOneThePanels) {
    const ViewerInterfaceRef viewer = NewViewer();
    viewer->Redraw();
    // The counts add up over the test: each redraw applies the status once, and only the full one
    // adds a panel redraw.
    EXPECT_EQ(calls->statusChanges, 1);
    EXPECT_EQ(calls->fullRedraws, 0);
    viewer->Redraw(true);
    EXPECT_EQ(calls->statusChanges, 2);
    EXPECT_EQ(calls->fullRedraws, 1);
    EXPECT_FALSE(viewer->IsRedrawNow());
}

TEST_F(ViewerInterfaceSelectionTest, ANestedFullRedrawIsLoggedOnceAndBothRun) {
    const ViewerInterfaceRef viewer = NewViewer();
    FakeViewerWindow* window = WindowOf(viewer);
    bool nested = false;
    window->onFullRedraw = [&] {
        // Without this guard the handler would call itself through Redraw without end.
        if (nested) return;
        nested = true;
        EXPECT_TRUE(viewer->IsRedrawNow());
        viewer->Redraw(true);
    };
    test::SyslogCapture log;
    viewer->Redraw(true);
    // Only the inner request finds a redraw in progress, so there is one log line for two panel
    // redraws.
    EXPECT_EQ(log.CountOf(QStringLiteral("再描画要求がネストしています")), 1);
    EXPECT_EQ(calls->fullRedraws, 2);
    EXPECT_FALSE(viewer->IsRedrawNow());
}

TEST_F(ViewerInterfaceSelectionTest, AFailingRedrawIsLoggedAndLeavesNoNestingBehind) {
    const ViewerInterfaceRef viewer = NewViewer();
    FakeViewerWindow* window = WindowOf(viewer);
    window->onFullRedraw = [] { throw RuntimeException(QStringLiteral("panel broke")); };
    test::SyslogCapture log;
    // The exception thrown by the window is caught and logged inside Redraw and does not reach the
    // caller.
    EXPECT_NO_THROW(viewer->Redraw(true));
    EXPECT_EQ(log.CountOf(QStringLiteral("再描画に失敗しました")), 1);
    EXPECT_FALSE(viewer->IsRedrawNow());

    window->onFullRedraw = nullptr;
    // Had the failed redraw left its mark set, this one would be logged as nested, so the count of
    // 0 below is the real check of the clean-up.
    viewer->Redraw(true);
    EXPECT_EQ(log.CountOf(QStringLiteral("再描画要求がネストしています")), 0);

    window->onStatusChanged = [] { throw RuntimeException(QStringLiteral("status broke")); };
    EXPECT_NO_THROW(viewer->Redraw(false));
    // The log covers the whole test, so 2 is the earlier panel failure plus this one from the
    // status step.
    EXPECT_EQ(log.CountOf(QStringLiteral("再描画に失敗しました")), 2);
}

TEST_F(ViewerInterfaceSelectionTest, AClosedControllerDoesNotRedraw) {
    const ViewerInterfaceRef viewer = NewViewer();
    const KavioFolderRef folder = NumberedFolder("few", 3);
    ASSERT_TRUE(viewer->Open(folder));
    // Opening may already have changed the status, so later counts are compared with this value
    // and not with zero.
    const int changes = calls->statusChanges;
    viewer->Close();
    // Capturing starts after the close, so only lines from the two ignored requests would show up.
    test::SyslogCapture log;
    viewer->Redraw(true);
    viewer->RequestFileViewRedraw(folder->GetContentsAtNum(1));
    EXPECT_EQ(calls->statusChanges, changes);
    EXPECT_EQ(calls->fullRedraws, 0);
    EXPECT_TRUE(calls->cellRedraws.empty());
    EXPECT_TRUE(log.Lines().isEmpty());
}

TEST_F(ViewerInterfaceSelectionTest, ACellRedrawFindsTheItemByIdentity) {
    const ViewerInterfaceRef viewer = NewViewer();
    const KavioFolderRef folder = NumberedFolder("few", 3);
    ASSERT_TRUE(viewer->Open(folder));
    viewer->RequestFileViewRedraw(folder->GetContentsAtNum(2));
    EXPECT_EQ(calls->cellRedraws, (std::vector<int64_t>{2}));

    // An item of a folder the viewer no longer shows, or another object on
    // the same file: nothing.
    const KavioFileRef old = folder->GetContentsAtNum(3);
    // `old` keeps its object alive after the folder changes, so the request below concerns a valid
    // item that is merely no longer shown.
    ASSERT_TRUE(viewer->Open(NumberedFolder("other", 3)));
    viewer->RequestFileViewRedraw(old);
    // Same file but a new object, so a lookup by path would wrongly find item 1.
    viewer->RequestFileViewRedraw(KavioFile::New(viewer->Folder()->GetContentsAtNum(1)->TrueFolderItem()));
    viewer->RequestFileViewRedraw(nullptr);
    EXPECT_EQ(calls->cellRedraws.size(), 1u);
}

TEST_F(ViewerInterfaceSelectionTest, SelectAtNumCases) {
    struct Case {
        const char* label;
        QList<int> before;
        int64_t index;
        bool extend;
        bool result;
        QList<int> after;
    };
    // The result tells whether the selection changed, not whether the item is selected. With 30
    // items, 31 is treated like 0: without extend it clears. Extend toggles one item and leaves
    // the others alone.
    const Case cases[] = {
        {"unselected item, others selected: only it", {2, 3, 4}, 7, false, true, {7}},
        {"selected item without extend: nothing changes", {2, 3, 4}, 3, false, false, {2, 3, 4}},
        {"selected item with extend: deselected", {2, 3, 4}, 3, true, true, {2, 4}},
        {"unselected item with extend: added", {2, 3}, 9, true, true, {2, 3, 9}},
        {"index 0 without extend: cleared", {2, 3}, 0, false, true, {}},
        {"index 0 with extend: nothing", {2, 3}, 0, true, false, {2, 3}},
        {"past the last without extend: cleared", {5}, 31, false, true, {}},
    };
    const ViewerInterfaceRef viewer = GridViewer();
    const KavioFolderRef folder = viewer->Folder();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The cases share one folder, so each starts from an empty selection before its own is
        // set.
        folder->SelectNone();
        for (int i : c.before) folder->SetSelect(i, true);
        EXPECT_EQ(viewer->SelectAtNum(c.index, c.extend, false), c.result);
        EXPECT_EQ(Selected(viewer), c.after);
        EXPECT_EQ(viewer->Selection()->Count(), c.after.size());
    }
}

TEST_F(ViewerInterfaceSelectionTest, SelectingWithFocusFocusesAndScrollsIntoView) {
    const ViewerInterfaceRef viewer = GridViewer();
    const KavioFolderRef folder = viewer->Folder();
    for (int i : {2, 3, 4}) folder->SetSelect(i, true);
    EXPECT_TRUE(viewer->SelectAtNum(23, false, true));
    EXPECT_EQ(Selected(viewer), QList<int>{23});
    EXPECT_EQ(folder->GetFocusedNum(), 23);
    // Item 23 is in the fifth row (22 / 5 = 4, counting from 0). To be the last of four visible
    // rows, the first must be row 1, and 1 x 5 = 5. FirstIndex counts from 0, so items 6 to 25
    // show.
    EXPECT_EQ(viewer->Status()->GetStatus()->FirstIndex, 5);
    // No redraw of its own.
    EXPECT_EQ(calls->fullRedraws, 0);
}

TEST_F(ViewerInterfaceSelectionTest, FocusAtNumMovesTheFirstIndex) {
    struct Case {
        const char* label;
        Coordinates::sRange range;
        Coordinates::sSize grid;
        int64_t index;
        bool result;
        int64_t firstIndex; // -1: left alone
    };
    // The range is a first item and a length, so {6, 20} covers 6 to 25: item 10 is inside and
    // item 3 is above, in row 0. With one visible row, item 30 is in row 5, giving 5 x 5 = 25.
    // Zero columns allow no row to be worked out, so nothing moves.
    const Case cases[] = {
        {"below the range: its row becomes the last", {1, 20}, {5, 4}, 23, true, 5},
        {"above the range: its row becomes the first", {6, 20}, {5, 4}, 3, true, 0},
        {"inside the range", {6, 20}, {5, 4}, 10, false, -1},
        {"clamped to the last item", {1, 20}, {5, 1}, 30, true, 25},
        {"no columns: nothing", {1, 20}, {0, 4}, 23, false, -1},
    };
    const ViewerInterfaceRef viewer = GridViewer();
    FakeViewerWindow* window = WindowOf(viewer);
    const ViewerStatusRef entry = viewer->Status()->GetStatus();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A value no scroll produces, so a case that should leave the index alone can be told from
        // one that sets it to 0.
        entry->FirstIndex = -1;
        window->range = c.range;
        window->count = c.grid;
        EXPECT_EQ(viewer->FocusAtNum(c.index), c.result);
        EXPECT_EQ(entry->FirstIndex, c.firstIndex);
    }
}

TEST_F(ViewerInterfaceSelectionTest, RangeAndGridWithAndWithoutWindow) {
    const ViewerInterfaceRef viewer = GridViewer();
    EXPECT_EQ(viewer->GetRange(), MivoRange(1, 20));
    EXPECT_EQ(viewer->GetViewCount(), (Coordinates::sSize{5, 4}));
    viewer->Close();
    // Without a window the controller answers with an empty range and grid of its own, so callers
    // need not check for a closed viewer first. Focusing then fails just as it does with no
    // columns.
    EXPECT_EQ(viewer->GetRange(), MivoRange(0, -1));
    EXPECT_EQ(viewer->GetViewCount(), (Coordinates::sSize{0, 0}));
    EXPECT_FALSE(viewer->FocusAtNum(3));
}

TEST_F(ViewerInterfaceSelectionTest, UpdateTellsAChangedFolder) {
    const ViewerInterfaceRef viewer = NewViewer();
    EXPECT_TRUE(viewer->Open(NumberedFolder("few", 3)));
    const KavioFolderRef folder = viewer->Folder();
    EXPECT_FALSE(viewer->Update());
    // Deletes the folder on disk behind the viewer's back; the update before it found nothing
    // changed and returned false.
    ASSERT_TRUE(QDir(PathOf(folder)).removeRecursively());
    EXPECT_TRUE(viewer->Update());
    // Every call without a folder gives a new empty one.
    const ViewerInterfaceRef empty = NewViewer();
    EXPECT_NE(empty->Folder(), empty->Folder());
}

} // namespace
} // namespace kavio::commands_test
