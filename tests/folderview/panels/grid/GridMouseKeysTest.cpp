// The grid's mouse and keys: presses, double clicks, click-and-wait
// renaming, the rubber band, and the key table. Offscreen, a hand-set clock.
#include "InputFixture.h"

#include "core/input/KeyTranslator.h"
#include "model/kinds/KavioPickUpFolder.h"
#include "support/MainThreadFsCalls.h"

#include <QtCore/QFileInfo>
#include <QtGui/QPaintEvent>
#include <QtTest/QTest>

namespace kavio {
namespace {

using test::InputFixture;
using GridMouseKeysTestV = std::vector<int>;

// Drives the panel's press, drag, release and key handlers and reads the outcome from the folder's
// selection and focus, the panel's own state (drag type, last click, rename watcher) and what the
// fixture's viewer and hooks recorded. A press decides what follows: on an item it sets drag type
// 1, on empty space 2, which turns later drags into a band until the release sets 0. Double clicks
// and renames depend on the time between presses, so tests step the clock, in microseconds, to
// join or separate them. Item numbers start at 1, so item 2 is files[1].
TEST_F(InputFixture, PressSelectsKeepsAMultiSelectionAndClearsOnEmptySpace) {
    Open();
    EXPECT_TRUE(Press(Picture(2)));
    EXPECT_EQ(Selected(), GridMouseKeysTestV({2}));
    EXPECT_EQ(panel->StatesDragType, 1);
    EXPECT_EQ(viewer->redraws.back(), true);

    // Shift adds an unselected item and removes a selected one.
    Press(Picture(5), true);
    Press(Picture(7), true);
    EXPECT_EQ(Selected(), GridMouseKeysTestV({2, 5, 7}));
    Press(Picture(5), true);
    EXPECT_EQ(Selected(), GridMouseKeysTestV({2, 7}));

    // A selected item of a multi-selection keeps it, without a redraw.
    const size_t redraws = viewer->redraws.size();
    Press(Picture(7));
    EXPECT_EQ(Selected(), GridMouseKeysTestV({2, 7}));
    EXPECT_EQ(viewer->redraws.size(), redraws);

    // Empty space with Shift keeps the selection; without, clears it (and
    // redraws even when nothing was selected) and starts a band.
    Press(Empty(), true);
    EXPECT_EQ(Selected(), GridMouseKeysTestV({2, 7}));
    EXPECT_EQ(panel->StatesDragType, 2);
    Press(Empty());
    EXPECT_EQ(Selected(), GridMouseKeysTestV());
    EXPECT_EQ(folder->GetFocusedNum(), 0);
    Press(Empty());
    // The Shift press added no redraw; the two plain ones added one each, the second with nothing
    // left to clear.
    EXPECT_EQ(viewer->redraws.size(), redraws + 2);

    // A margin press behaves as empty space.
    Select({3});
    Press(Margin(3));
    EXPECT_EQ(Selected(), GridMouseKeysTestV());
    EXPECT_EQ(panel->StatesDragType, 2);
}

// A contextual press changes the selection as a plain one does, but its answer is false. The
// signal's third argument is the number of the item hit, or 0 for empty space, hence {4, 0}.
TEST_F(InputFixture, ContextualPressSelectsButAnswersFalseAndRaisesMouseDown) {
    Open();
    std::vector<int64_t> raised;
    QObject::connect(panel.get(), &KavioFileViewPanel::MouseDown,
                     [&](int64_t, int64_t, int64_t num) { raised.push_back(num); });
    EXPECT_FALSE(Press(Picture(4), false, true));
    EXPECT_EQ(Selected(), GridMouseKeysTestV({4}));
    EXPECT_FALSE(Press(Empty(), false, true));
    EXPECT_EQ(Selected(), GridMouseKeysTestV());
    EXPECT_EQ(raised, (std::vector<int64_t>{4, 0}));
}

// Both limits are exclusive: a second press counts when it is less than 4 px away and less than
// 300,000 us later. The rows test each limit on its own, so the 4 px row uses a short 1,000 us and
// the 300,000 us row does not move at all.
TEST_F(InputFixture, DoubleClickLimitsAndAThirdPressCountingAgain) {
    Open();
    struct Row {
        const char* label;
        int dx;
        double dt;
        bool opens;
    } rows[] = {{"3 px, 299,999 us", 3, 299999, true},
                {"4 px", 4, 1000, false},
                {"300,000 us", 0, 300000, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        opens.clear();
        // Forgets the previous row's press, so the first press of this row cannot complete a
        // double click with it.
        panel->MouseClickInfo.reset();
        const QPoint p = Picture(6);
        Press(p);
        now += row.dt;
        Press(p + QPoint(row.dx, 0));
        EXPECT_EQ(opens.size(), row.opens ? 1u : 0u);
        // One second is well past the 300,000 us limit, which keeps the rows apart.
        now += 1e6;
    }
    // A third quick press counts as another double click.
    opens.clear();
    const QPoint p = Picture(6);
    panel->MouseClickInfo.reset();
    Press(p);
    now += 1000;
    Press(p);
    now += 1000;
    Press(p);
    // Three presses give two opens: the second pairs with the first, and the third pairs with the
    // second because an open does not clear the remembered press.
    EXPECT_EQ(opens, (std::vector<bool>{false, false}));

    // Shift double click on an unselected item selects it, then deselects
    // it, before opening.
    Select({});
    opens.clear();
    // Without this step the first Shift press would follow the triple press at the same instant.
    now += 1e6;
    Press(Picture(8), true);
    now += 1000;
    Press(Picture(8), true);
    EXPECT_EQ(Selected(), GridMouseKeysTestV());
    EXPECT_EQ(opens.size(), 1u);
}

// A press on a name arms a watcher that later starts the rename; these cases go through what arms
// it, what refuses to and what drops it. Whether an item may be renamed comes from facts already
// read, so each change made on disk here is followed by Update() on the file or folder before the
// press.
TEST_F(InputFixture, RenameArmedOnlyOnTheNameOfAnExistingUnlockedItem) {
    Open();
    // Armed by what the listing and the window's watch saw: the press asks
    // the item's disk nothing.
    const std::string root = QFileInfo(Path(QStringLiteral("pics"))).absolutePath().toStdString();
    const std::vector<test::FsCall> calls = test::MainThreadFsCalls([&] { Press(Name(2)); });
    // rfind(root, 0) is 0 only when the path begins with root. Root is the directory that holds
    // "pics", so this rules out calls on the folder as well as on its files.
    for (const test::FsCall& call : calls) EXPECT_NE(call.path.rfind(root, 0), 0u) << test::Describe({call});
    // An assertion that stops the test, since the next line dereferences the watcher.
    ASSERT_TRUE(panel->NameEditorLaunchWatcher);
    EXPECT_EQ(panel->NameEditorLaunchWatcher->TargetKF(), files[1]);
    EXPECT_EQ(Selected(), GridMouseKeysTestV({2}));

    // The next press drops it; a press on the picture arms nothing.
    now += 1e6;
    Press(Picture(2));
    EXPECT_FALSE(panel->NameEditorLaunchWatcher);

    // A double click drops it too.
    now += 1e6;
    Press(Name(3));
    ASSERT_TRUE(panel->NameEditorLaunchWatcher);
    now += 1000;
    Press(Name(3));
    EXPECT_FALSE(panel->NameEditorLaunchWatcher);

    // Gone (as the window's watch saw), or in a folder that refuses renames:
    // never arms.
    now += 1e6;
    // The point is taken while the file still exists, so the press lands where its name was shown.
    const QPoint onGone = Name(5);
    QFile::remove(files[4]->TrueFolderItem().NativePath());
    files[4]->Update(); // as the window's watch does
    Press(onGone);
    EXPECT_FALSE(panel->NameEditorLaunchWatcher);
    now += 1e6;
    const QString folderPath = files[5]->TrueFolderItem().Parent().NativePath();
    // Read and execute without write: the folder can still be listed, but entries in it cannot be
    // renamed.
    QFile::setPermissions(folderPath, QFile::ReadOwner | QFile::ExeOwner);
    folder->Update(); // as the window's watch does: the folder's facts are read again
    Press(Name(6));
    EXPECT_FALSE(panel->NameEditorLaunchWatcher);
    // Refusing the rename does not stop the press from selecting the item.
    EXPECT_EQ(Selected(), GridMouseKeysTestV({6}));
    // Write permission has to come back: the next case needs a folder that allows renames, and
    // files cannot be deleted from a folder without it.
    QFile::setPermissions(folderPath, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    folder->Update();
    // A file nobody may write is renamed as its folder allows.
    now += 1e6;
    // Renaming changes the folder's entry and not the file's content, so the file's own read-only
    // mode does not matter.
    QFile::setPermissions(files[5]->TrueFolderItem().NativePath(), QFile::ReadOwner);
    files[5]->Update();
    Press(Name(6));
    EXPECT_TRUE(panel->NameEditorLaunchWatcher);
    QFile::setPermissions(files[5]->TrueFolderItem().NativePath(), QFile::ReadOwner | QFile::WriteOwner);

    // A drag of items drops it.
    now += 1e6;
    // An empty runner takes the place of the real drag, which would otherwise wait for the mouse
    // in its own event loop.
    panel->DragRunner = [](QDrag&) {};
    Press(Name(7));
    ASSERT_TRUE(panel->NameEditorLaunchWatcher);
    const QPoint p = Name(7);
    panel->Event_MouseDrag(p.x() + 5, p.y());
    EXPECT_FALSE(panel->NameEditorLaunchWatcher);
}

// A panel that counts its paint events.
class CountingPanel : public KavioFileViewPanel {
public:
    // Includes paints caused by grab(), which also renders through paintEvent.
    int paints = 0;

protected:
    void paintEvent(QPaintEvent* event) override {
        ++paints;
        KavioFileViewPanel::paintEvent(event);
    }
};

// The band works from the selection as it was at the press, and each drag event inverts the items
// now covered against that. This is why shrinking the band restores items it no longer touches,
// with no need to remember the steps in between.
TEST_F(InputFixture, BandInvertsTheCoveredItemsAgainstItsStartAndGoesAtRelease) {
    Open();
    Select({2, 6});
    // Shift keeps the selection; the band starts in the margin of item 1.
    const QPoint start = QPoint(int(View(1).Left) + 1, int(View(1).Top) + 1);
    Press(start, true);
    EXPECT_EQ(panel->StatesDragType, 2);
    panel->Event_MouseDrag(start.x() + 50, start.y());
    ASSERT_TRUE(panel->MouseDragPoint);
    // The stored point is that of the press and not of this event, which was 50 points further
    // right; it is the band's fixed corner.
    EXPECT_EQ(*panel->MouseDragPoint, start); // first drag event: nothing else
    EXPECT_EQ(Selected(), GridMouseKeysTestV({2, 6}));

    // Over items 1, 2, 5 and 6: they invert.
    const QPoint over6 = Picture(6);
    panel->Event_MouseDrag(over6.x(), over6.y());
    // Of the four covered items, 2 and 6 were selected and go off, while 1 and 5 come on.
    EXPECT_EQ(Selected(), GridMouseKeysTestV({1, 5}));
    // Growing to item 7: only 7 changes; shrinking back restores it.
    const QPoint over7 = Picture(7);
    panel->Event_MouseDrag(over7.x(), over7.y());
    // The band now spans columns 1 to 3 of both rows, so 3 and 7 are inverted as well.
    EXPECT_EQ(Selected(), GridMouseKeysTestV({1, 3, 5, 7}));
    panel->Event_MouseDrag(over6.x(), over6.y());
    EXPECT_EQ(Selected(), GridMouseKeysTestV({1, 5}));
    // Focus stays on 6, where Select left it, although item 6 itself is no longer selected.
    EXPECT_EQ(folder->GetFocusedNum(), 6) << "the band leaves the focus alone";

    panel->Event_MouseUp(over6.x(), over6.y());
    EXPECT_EQ(panel->StatesDragType, 0);
    EXPECT_FALSE(panel->MouseDragPoint);
    EXPECT_FALSE(panel->MouseClickInfo) << "a press after a band is never a double click";
    EXPECT_EQ(Selected(), GridMouseKeysTestV({1, 5}));
}

// Uses a panel of its own in place of the fixture's, so that paint events can be counted. Qt
// delivers repaints through the event loop, so each count is compared only after processEvents().
TEST_F(InputFixture, BandDoesNotRedrawWhileStillAndIsDrawnUntilRelease) {
    folder = MakeFolder(12);
    viewer->folder = folder;
    CountingPanel counting;
    counting.resize(412, 330);
    counting.Keys = keys;
    counting.Now = [this] { return now; };
    counting.SetViewerSelfInterface(viewer);
    counting.SetFolder(folder);
    counting.show();
    // Lets the paint caused by show() happen now, so it is not counted later.
    QCoreApplication::processEvents();
    // The cell area starts 6 points in, so this is margin and the press starts a band.
    const QPoint start(5, 5);
    counting.Event_MouseDown(start.x(), start.y(), false, false);
    // The first drag event only records the start; the second gives the band its size.
    counting.Event_MouseDrag(60, 60);
    counting.Event_MouseDrag(200, 200);
    QCoreApplication::processEvents();
    const QImage band = counting.grab().toImage();
    // Read after the grab, which paints once itself and would otherwise look like a redraw of the
    // still band.
    const int paints = counting.paints;
    counting.Event_MouseDrag(200, 200);
    QCoreApplication::processEvents();
    EXPECT_EQ(counting.paints, paints);
    counting.Event_MouseUp(200, 200);
    QCoreApplication::processEvents();
    EXPECT_GT(counting.paints, paints);
    const QImage after = counting.grab().toImage();
    EXPECT_NE(band, after) << "the band is gone at release";
}

// Sends real Qt events in place of direct handler calls, so it also covers how buttons and
// modifiers are passed on. The second Shift click adds 9 to 3, and a plain right press on empty
// space clears both.
TEST_F(InputFixture, QtPressesReachTheHandlersAndTheSecondButtonDoesNotDrag) {
    Open();
    panel->show();
    QTest::mouseClick(panel.get(), Qt::LeftButton, Qt::ShiftModifier, Picture(3));
    QTest::mouseClick(panel.get(), Qt::LeftButton, Qt::ShiftModifier, Picture(9));
    EXPECT_EQ(Selected(), GridMouseKeysTestV({3, 9}));
    QTest::mousePress(panel.get(), Qt::RightButton, {}, Empty());
    EXPECT_EQ(Selected(), GridMouseKeysTestV());
    QTest::mouseRelease(panel.get(), Qt::RightButton, {}, Empty());
}

// --- keys

QString Key(char16_t c) { return QString(QChar(c)); }

// Return is answered with true only when it starts an edit; with none or several selected it
// answers false and edits nothing.
TEST_F(InputFixture, ReturnRenamesOnlyASingleSelection) {
    Open();
    EXPECT_FALSE(panel->PostKeyEvent(Key(KeyTranslator::kReturn)));
    Select({2, 3});
    EXPECT_FALSE(panel->PostKeyEvent(Key(KeyTranslator::kReturn)));
    EXPECT_TRUE(edited.empty());
    Select({3});
    EXPECT_TRUE(panel->PostKeyEvent(Key(KeyTranslator::kReturn)));
    ASSERT_EQ(edited.size(), 1u);
    EXPECT_EQ(edited[0], files[2]);
}

// Left and right move by 1, up and down by the column count of 4, and the target is clamped to the
// folder: down from 11 aims at 15 and lands on 12, up from 2 aims at -2 and lands on 1. Without
// Shift the target replaces the selection unless it is already selected; with Shift its state is
// toggled.
TEST_F(InputFixture, ArrowsMoveAndExtendTheSelection) {
    Open(); // 4 columns; the paint laid out items 1 to 12
    struct Row {
        const char* label;
        GridMouseKeysTestV before;
        int focus; // 0: none
        char16_t key;
        bool shift;
        GridMouseKeysTestV after;
    } rows[] = {
        {"right", {5}, 5, KeyTranslator::kRight, false, {6}},
        {"left", {5}, 5, KeyTranslator::kLeft, false, {4}},
        {"down a row", {5}, 5, KeyTranslator::kDown, false, {9}},
        {"up a row", {5}, 5, KeyTranslator::kUp, false, {1}},
        {"up at the top stays", {2}, 2, KeyTranslator::kUp, false, {1}},
        {"right at the end", {12}, 12, KeyTranslator::kRight, false, {12}},
        {"down past the end", {11}, 11, KeyTranslator::kDown, false, {12}},
        {"no focus: right takes the last laid out", {}, 0, KeyTranslator::kRight, false, {12}},
        {"no focus: up takes the first", {}, 0, KeyTranslator::kUp, false, {1}},
        {"shift adds", {5}, 5, KeyTranslator::kRight, true, {5, 6}},
        {"onto a selected one: nothing", {5, 6}, 5, KeyTranslator::kRight, false, {5, 6}},
        {"shift onto a selected one removes it", {5, 6}, 5, KeyTranslator::kRight, true, {5}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        Select(row.before);
        // Sets the focus apart from the selection: after Select({5, 6}) it would be on 6, but
        // those rows start from 5.
        if (row.focus) folder->SetSelect(row.focus, true);
        keys->SetModifiers(row.shift ? Qt::ShiftModifier : Qt::NoModifier);
        // The key counts as handled even when nothing changes, as with right at item 12.
        EXPECT_TRUE(panel->PostKeyEvent(Key(row.key)));
        EXPECT_EQ(Selected(), row.after);
    }
    // Command with Shift moves like Shift.
    Select({5});
    // Qt reports the Command key as ControlModifier on macOS. Command with Down alone opens the
    // selection; adding Shift makes it extend by a row, from 5 to 9.
    keys->SetModifiers(Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(panel->PostKeyEvent(Key(KeyTranslator::kDown)));
    EXPECT_EQ(Selected(), GridMouseKeysTestV({5, 9}));
}

// At 100 wide, 100 - 12 = 88 is less than the minimum of 94, so the column count is 0 and Down
// moves by 0. It selects item 5 again instead of going on to 6, as a step of one column would.
TEST_F(InputFixture, ArrowsOnANarrowPanelUseNoColumns) {
    Open();
    panel->resize(100, 330); // less than one cell plus 12
    Select({5});
    EXPECT_TRUE(panel->PostKeyEvent(Key(KeyTranslator::kDown)));
    EXPECT_EQ(Selected(), GridMouseKeysTestV({5}));
    EXPECT_EQ(viewer->selects.back(), std::make_tuple(int64_t(5), false, true));
}

// With Command held the arrows act on the window and not the selection: left and right go through
// the history, down opens, up opens the parent. All of them answer false although they act.
TEST_F(InputFixture, CommandArrowsWalkTheHistoryGoUpAndOpen) {
    Open();
    keys->SetModifiers(Qt::ControlModifier);
    EXPECT_FALSE(panel->PostKeyEvent(Key(KeyTranslator::kLeft)));
    EXPECT_FALSE(panel->PostKeyEvent(Key(KeyTranslator::kRight)));
    EXPECT_EQ(viewer->backs, 1);
    EXPECT_EQ(viewer->forwards, 1);
    Select({2});
    EXPECT_FALSE(panel->PostKeyEvent(Key(KeyTranslator::kDown)));
    EXPECT_EQ(opens, std::vector<bool>{false});
    EXPECT_EQ(Selected(), GridMouseKeysTestV({2}));

    // Up goes by what the window last saw: the key asks the folder's disk
    // nothing (the parent's window opens on a worker).
    const std::string root = QFileInfo(Path(QStringLiteral("pics"))).absolutePath().toStdString();
    const std::vector<test::FsCall> calls =
        test::MainThreadFsCalls([&] { EXPECT_FALSE(panel->PostKeyEvent(Key(KeyTranslator::kUp))); });
    for (const test::FsCall& call : calls) EXPECT_NE(call.path.rfind(root, 0), 0u) << test::Describe({call});
    ASSERT_EQ(viewer->opened.size(), 1u);
    EXPECT_EQ(viewer->opened[0]->TrueFolderItem().NativePath(), folder->TrueFolderItem().Parent().NativePath());

    // Refused: a pick-up folder, a folder that is gone, a volume root.
    const FolderItem pickupFile(Path(QStringLiteral("list.pickup")));
    panel->SetFolder(KavioFile::Make<KavioPickUpFolder>(pickupFile));
    // Command is still held from the start of the test, so each of these presses asks for the
    // parent.
    panel->PostKeyEvent(Key(KeyTranslator::kUp));
    panel->SetFolder(KavioFolder::New(FolderItem(QStringLiteral("/")), nullptr, true));
    panel->PostKeyEvent(Key(KeyTranslator::kUp));
    QDir().mkpath(Path(QStringLiteral("gone")));
    const KavioFolderRef gone = KavioFolder::New(FolderItem(Path(QStringLiteral("gone"))), nullptr, true);
    panel->SetFolder(gone);
    // The folder is removed only after the panel has it, and Update() then lets the model notice;
    // the key relies on that knowledge.
    QDir().rmdir(Path(QStringLiteral("gone")));
    gone->Update(); // the window's watch sees it gone
    panel->PostKeyEvent(Key(KeyTranslator::kUp));
    // Still the one parent opened earlier, so none of the three added another.
    EXPECT_EQ(viewer->opened.size(), 1u);
}

// FirstIndex counts from 0 and moves by one screen, clamped to 0 and to the last item: 5 - 8 gives
// 0, 20 - 8 gives 12, and 25 + 8 = 33 stops at 29, the last of 30. The keys answer false and leave
// the selection alone.
TEST_F(InputFixture, PageKeysScrollByAScreenWithinTheFolder) {
    Open(30); // 4 x 2 rows under the headline: 8 a screen
    const ViewerStatusRef status = viewer->Status()->GetStatus();
    const int64_t screen = panel->GetXCount() * panel->GetYCount();
    // The expected values below are worked out for a screen of 8.
    ASSERT_EQ(screen, 8);
    struct Row {
        const char* label;
        int64_t first;
        char16_t key;
        int64_t expected;
    } rows[] = {{"up at the top", 0, KeyTranslator::kPageUp, 0},
                {"up part way", 5, KeyTranslator::kPageUp, 0},
                {"up a screen", 20, KeyTranslator::kPageUp, 12},
                {"down a screen", 0, KeyTranslator::kPageDown, 8},
                {"down at the end", 25, KeyTranslator::kPageDown, 29}};
    Select({3});
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        // The status object is shared with the panel, so writing here sets the scroll position and
        // reading it back shows the result.
        status->FirstIndex = row.first;
        EXPECT_FALSE(panel->PostKeyEvent(Key(row.key)));
        EXPECT_EQ(status->FirstIndex, row.expected);
        EXPECT_EQ(viewer->redraws.back(), true);
    }
    EXPECT_EQ(Selected(), GridMouseKeysTestV({3}));
}

TEST_F(InputFixture, BackspaceGoesBackAndCommandBackspaceTrashes) {
    Open();
    Select({1});
    EXPECT_FALSE(panel->PostKeyEvent(Key(KeyTranslator::kBackspace)));
    EXPECT_EQ(viewer->backs, 1);
    EXPECT_EQ(commands[ViewerCommandHooks::ViewerCommand::TrashAll], 0);
    keys->SetModifiers(Qt::ControlModifier);
    EXPECT_FALSE(panel->PostKeyEvent(Key(KeyTranslator::kBackspace)));
    // Still 1 from the plain Backspace: with Command the key trashes and does not go back as well.
    EXPECT_EQ(viewer->backs, 1);
    EXPECT_EQ(commands[ViewerCommandHooks::ViewerCommand::TrashAll], 1);
}

TEST_F(InputFixture, BothSpacesToggleQuickLookAndOtherKeysPassOn) {
    Open();
    EXPECT_TRUE(panel->PostKeyEvent(QStringLiteral(" ")));
    // U+3000 is the full-width space that East Asian input methods produce.
    EXPECT_TRUE(panel->PostKeyEvent(QString(QChar(0x3000))));
    EXPECT_EQ(commands[ViewerCommandHooks::ViewerCommand::QuickLook], 2);
    for (const QString& key : {QStringLiteral("a"), QStringLiteral("7"), Key(KeyTranslator::kTab),
                               Key(KeyTranslator::kHome), Key(KeyTranslator::kEnd), Key(KeyTranslator::kEscape),
                               Key(KeyTranslator::kDelete), QString()})
        EXPECT_FALSE(panel->PostKeyEvent(key)) << key.toStdString();
    EXPECT_EQ(Selected(), GridMouseKeysTestV());
    EXPECT_FALSE(panel->_EditSelectAll_Action());
}

} // namespace
} // namespace kavio
