// The bar: presses, clicks and the drag test, script items, and what the drag
// reports do to the row (the reports sent straight to the bar; the drag
// window that sends them is tested in ToolBarItemWinDraggingTest).
#include "ToolBarViewFixture.h"

#include "folderview/toolbar/KavioZBScriptRunner.h"
#include "support/DevLogCapture.h"
#include "support/SlowMount.h"

#include <chrono>

using namespace kavio;
using namespace kavio::test;

namespace {

// Exercises the bar on its items A, B and C. Presses and releases go in as Qt mouse events and
// cover highlighting, choosing and the start of a drag; the row tests then call the Dragging
// methods directly, without ticking the drag window. A drag hides its item at the start, reorders
// the store as it moves, and ends in a drop that shows or removes the item and clears the bar's
// focus. A choice is finished later, so the tests wait on Choosing() before they count results. A
// bar x less the left margin of 10 is the place in the row.
class ToolBarViewTest : public ToolBarViewFixture {
protected:
    QStringList Selected() const {
        QStringList out;
        for (const ToolBarItemRef& item : db->Items)
            if (item->IsSelected) out << item->GetKFItem()->DisplayName();
        return out;
    }
    // Looks the item up by name because its index changes while a drag reorders the row; gives
    // null when no item has the name.
    ToolBarItemRef ItemNamed(const QString& name) const {
        for (const ToolBarItemRef& item : db->Items)
            if (item->GetKFItem()->DisplayName() == name) return item;
        return nullptr;
    }
    // Ends a running drag over the bar.
    void EndDrag() {
        // Without a drag DragWindow() can be null, and there is nothing to tick.
        if (!bar->IsDragging()) return;
        mouse->SetButtonDown(false);
        // The point has to be on the bar: there the tick drops the item in, while outside it would
        // remove the item from the store.
        Tick(bar->DragWindow(), kBarX + 200, kBarY + 20);
    }
};

} // namespace

TEST_F(ToolBarViewTest, APressBesideTheItemsTakesNothingAndClearsEveryHighlight) {
    struct Case {
        const char* label;
        int x;
    };
    // 10 misses A, whose bounds 10..58 exclude their ends; 60 lies between A's end at 58 and B's
    // start at 62, and 300 is past C's end at 162.
    const Case cases[] = {
        {"the left margin", 5},
        {"the item's left edge itself (bounds are exclusive)", 10},
        {"the gap between A and B", 60},
        {"past the last item", 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // B is highlighted first so that the press has something to clear.
        db->SelectItem(db->Items[1]);
        EXPECT_FALSE(bar->Event_MouseDown(c.x, 20));
        EXPECT_EQ(bar->FocusedItem(), nullptr);
        EXPECT_EQ(Selected(), QStringList());

        db->SelectItem(db->Items[1]);
        Press(c.x);
        // A pull of 40 px would start a drag on an item, but the press took none. From 5 it ends
        // at 45, over A, and the release there chooses nothing either.
        DragTo(c.x + 40);
        Release(c.x + 40);
        EXPECT_EQ(Selected(), QStringList());
        EXPECT_EQ(bar->chosen, QStringList());
        EXPECT_FALSE(bar->IsDragging());
        EXPECT_EQ(bar->DragWindow(), nullptr);
    }
    // Without a store even a press on an item is not taken.
    bar->SetTargetDB(nullptr);
    // 34 is the middle of A (10..58), a press that would be taken with a store.
    EXPECT_FALSE(bar->Event_MouseDown(34, 20));
}

TEST_F(ToolBarViewTest, APressAndAReleaseOverTheSameItemChooseItOnceAndAPullStartsADrag) {
    struct Case {
        const char* label;
        // Works together with moveX: right after the press 4 px is no drag and 5 px is one, while
        // 3 px is too little at 200 ms and enough at 260 ms.
        double heldMs; // before the move
        int moveX;     // px, 0 for none
        int releaseX;
        QStringList chosen;
        bool drags;
    };
    // B spans 62..110 of the bar; the press is at 80.
    const Case cases[] = {
        {"a quick click", 0, 0, 80, {"B"}, false},
        {"held five seconds without moving", 5000, 0, 80, {"B"}, false},
        {"3 px within 250 ms", 200, 3, 83, {"B"}, false},
        {"exactly 4 px at once is no drag", 0, 4, 84, {"B"}, false},
        {"released at the item's other end", 0, 0, 109, {"B"}, false},
        {"released over another item", 0, 0, 40, {}, false},
        {"released over the gap", 0, 0, 60, {}, false},
        {"3 px after 250 ms is a drag", 260, 3, 83, {}, true},
        {"5 px at once is a drag", 0, 5, 85, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        bar->chosen.clear();
        Press(80);
        EXPECT_EQ(bar->FocusedItem(), db->Items[1]);
        EXPECT_EQ(Selected(), QStringList{"B"}) << "the pressed item is highlighted";
        nowUs += c.heldMs * 1000.0;
        // With moveX 0 no move event is sent, so holding alone, however long, stays a click.
        if (c.moveX) DragTo(80 + c.moveX);
        EXPECT_EQ(bar->IsDragging(), c.drags);
        // In a drag this release reaches the bar, but the drag window is not ticked, so B stays
        // hidden until EndDrag.
        Release(c.releaseX);
        EXPECT_EQ(bar->chosen, c.chosen);
        if (c.drags) {
            EXPECT_EQ(Hidden(), QStringList{"B"}) << "the release belongs to the drag window";
            EndDrag();
            EXPECT_EQ(bar->chosen, QStringList()) << "a drag chooses nothing";
        }
        EXPECT_FALSE(bar->IsDragging());
        EXPECT_EQ(bar->FocusedItem(), nullptr);
        EXPECT_EQ(Selected(), QStringList());
        EXPECT_EQ(Hidden(), QStringList());
    }
}

TEST_F(ToolBarViewTest, ADragWhoseButtonIsAlreadyUpShowsTheItemAgainAndTheReleaseStillChoosesIt) {
    Press(80);
    mouse->SetButtonDown(false); // the window will find the button up
    // 10 px starts a drag, but the new window finds the button up and gives up. The bar keeps B as
    // the pressed item, so the release at 90, inside 62..110, counts as a click.
    DragTo(90);
    const QPointer<ToolBarItemWinDragging> drag = bar->DragWindow();
    EXPECT_FALSE(bar->IsDragging());
    EXPECT_EQ(Hidden(), QStringList()) << "shown again at once";
    EXPECT_TRUE(Gone(drag));
    Release(90);
    EXPECT_EQ(bar->chosen, QStringList{"B"});
}

TEST_F(ToolBarViewTest, ScriptItemsRunWhateverTheCaseOfTheirExtensionOtherItemsGoToTheSubclass) {
    std::vector<QString> runs;
    // The lambda refers to the local runs, so the runner is taken out again at the end of the
    // test.
    KavioZBScriptRunner::SetRunner([&runs](const QString&, const QString& source) { runs.push_back(source); });
    const QByteArray document = "!Format=[PlanePrefs]\n!DocumentName=[Class:ToolBarScript]\nScript=[Beep]\n";
    struct Case {
        const char* label;
        QString name; // a file with the document, or a folder when empty
        bool runs;
    };
    const Case cases[] = {
        {"capital extension", QStringLiteral("Go.PPREF"), true},
        {"small extension", QStringLiteral("go.ppref"), true},
        {"another extension", QStringLiteral("go.pprefx"), false},
        {"a folder", QString(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        runs.clear();
        bar->chosen.clear();
        FolderItem target = Target(QStringLiteral("scripts"));
        if (!c.name.isEmpty()) {
            target = target.Child(c.name);
            // The .pprefx file gets the same valid document, so its name alone keeps it from
            // running.
            ASSERT_TRUE(WriteAll(target.NativePath(), document));
        }
        bar->SelectItem(std::make_shared<ToolBarItemView>(KavioFile::New(target), FolderItem()));
        // The counts below could still be 0 if they were read before the choice is finished.
        EXPECT_TRUE(WaitUntil([&] { return !bar->Choosing(); }));
        EXPECT_EQ(runs.size(), c.runs ? 1u : 0u);
        EXPECT_EQ(bar->chosen.size(), c.runs ? 0 : 1);
    }
    KavioZBScriptRunner::SetRunner(nullptr);
}

TEST_F(ToolBarViewTest, AChosenItemWhoseDiskDoesNotAnswerHoldsNoBar) {
    std::vector<QString> runs;
    KavioZBScriptRunner::SetRunner([&runs](const QString&, const QString& source) { runs.push_back(source); });
    SlowMount disk(SlowMount::Hang::All);
    if (!disk.Mounted()) GTEST_SKIP() << disk.Why().toStdString();
    // The files are written through Source(), while the items point at them through FilePath(),
    // the side that hangs.
    ASSERT_TRUE(WriteAll(disk.Source() + QStringLiteral("/photo.jpg")));
    ASSERT_TRUE(WriteAll(disk.Source() + QStringLiteral("/go.ppref"),
                         "!Format=[PlanePrefs]\n!DocumentName=[Class:ToolBarScript]\nScript=[Beep]\n"));
    const auto photo = std::make_shared<ToolBarItemView>(KavioFile::New(FolderItem(disk.FilePath("photo.jpg"))), FolderItem());
    const auto script = std::make_shared<ToolBarItemView>(KavioFile::New(FolderItem(disk.FilePath("go.ppref"))), FolderItem());
    // Comes after the items are made, so that SelectItem is what runs against the hanging disk.
    disk.Hang();
    {
        SlowMountWatchdog watchdog(disk, std::chrono::seconds(5));
        bar->SelectItem(photo);
        // A second choice while the first is still waiting: neither is lost, and both arrive after
        // Release().
        bar->SelectItem(script);
        EXPECT_TRUE(watchdog.Returned()) << "the choice waited for the target's disk";
    }
    // Runs the queued events, so that a result delivered too early would show in the two checks
    // below.
    QCoreApplication::processEvents();
    EXPECT_TRUE(bar->chosen.isEmpty());
    EXPECT_TRUE(runs.empty());
    disk.Release();
    EXPECT_TRUE(WaitUntil([&] { return !bar->Choosing(); }));
    EXPECT_EQ(bar->chosen, QStringList{QStringLiteral("photo.jpg")});
    EXPECT_EQ(runs, std::vector<QString>{QStringLiteral("Beep")}) << "the script as read on the worker";
    KavioZBScriptRunner::SetRunner(nullptr);
}

TEST_F(ToolBarViewTest, DraggingAlongTheBarSwapsPastTheDraggedItemsCentreAndKeepsTheOrderOnDropIn) {
    DevLogCapture log;
    ASSERT_TRUE(StartDrag(34)); // A
    const ToolBarItemRef a = ItemNamed("A");
    EXPECT_EQ(bar->FocusedItem(), a);
    EXPECT_EQ(Hidden(), QStringList{"A"});

    bar->DraggingItemEnter(a);
    // 30 - 10 = 20 in the row, inside A's own 0..48.
    bar->DraggingItemMove(a, 30, 20);
    EXPECT_EQ(Labels(*db), (QStringList{"A", "B", "C"})) << "over its own gap: nothing";
    bar->DraggingItemMove(a, 60, 20);
    EXPECT_EQ(Labels(*db), (QStringList{"A", "B", "C"})) << "over the gap between A and B: nothing";

    // 79 - 10 = 69 >= A's centre 24: A jumps right of B.
    bar->DraggingItemMove(a, 79, 20);
    EXPECT_EQ(Labels(*db), (QStringList{"B", "A", "C"}));
    ASSERT_NE(db->Animater(), nullptr);
    EXPECT_TRUE(db->Animater()->IsRunning()) << "animated";
    EXPECT_TRUE(log.WaitFor("ToolBarView|MoveItemAfter"));
    // Ends the animation so that the next move meets final places: items 48 px wide with gaps of 4
    // px stand 52 apart.
    Settle();
    EXPECT_EQ(Lefts(*db), (QList<int64_t>{0, 52, 104}));

    // Over B (now 10..58) left of A's centre (52 + 24): A jumps left of B.
    bar->DraggingItemMove(a, 40, 20);
    EXPECT_EQ(Labels(*db), (QStringList{"A", "B", "C"}));
    EXPECT_TRUE(log.WaitFor("ToolBarView|MoveItemBefore"));
    Settle();

    // The point is outside the 400 x 52 bar, yet the order the moves made stays: a drop-in does
    // not place the item by its coordinates.
    bar->DraggingItemDropIn(a, 500, 500);
    EXPECT_EQ(Labels(*db), (QStringList{"A", "B", "C"}));
    EXPECT_EQ(Hidden(), QStringList());
    EXPECT_FALSE(a->IsSelected);
    EXPECT_FALSE(bar->IsDragging());
    EXPECT_EQ(bar->FocusedItem(), nullptr);
}

TEST_F(ToolBarViewTest, LeavingTheBarSendsTheItemToTheEndAndADropOutRemovesItWithItsEntryFile) {
    ASSERT_TRUE(StartDrag(34));
    const ToolBarItemRef a = ItemNamed("A");
    bar->DraggingItemExit(a);
    // The order changes at once; the Settle below lets the animated places catch up before the
    // next move is measured.
    EXPECT_EQ(Labels(*db), (QStringList{"B", "C", "A"}));
    Settle();
    // Back over C (52..100 of the row), left of A's centre (104 + 24): A goes before C.
    bar->DraggingItemMove(a, 80, 20);
    EXPECT_EQ(Labels(*db), (QStringList{"B", "A", "C"}));
    Settle();

    // Taken after the moves, so the drop alone accounts for the difference of one file.
    const QStringList before = EntryNames();
    bar->DraggingItemDropOut(a);
    EXPECT_EQ(Labels(*db), (QStringList{"B", "C"}));
    EXPECT_EQ(EntryNames().size(), before.size() - 1);
    EXPECT_FALSE(EntryNames().join(',').contains(QStringLiteral("A.alias")));
    EXPECT_FALSE(bar->IsDragging());
    EXPECT_EQ(bar->FocusedItem(), nullptr);
}

TEST_F(ToolBarViewTest, ABarThatLetsGoOfItsStoreMidDragShowsTheItemAgainAndItsDropTouchesNothing) {
    TestBar other;
    other.db = db.get();
    other.direct = true;
    // The store is given a plain pointer to this local bar, hence the ReleaseView before the bar
    // goes out of scope.
    db->RegistView(&other);
    ASSERT_TRUE(StartDrag(34));
    const ToolBarItemRef a = ItemNamed("A");
    EXPECT_EQ(Hidden(), QStringList{"A"});

    bar->Event_Close(); // its window closes
    EXPECT_EQ(Hidden(), QStringList()) << "the other bar shows the item again";
    EXPECT_EQ(bar->DB(), nullptr);

    const QStringList entries = EntryNames();
    // The bar has no store any more, so the drop removes neither the item nor its entry file and
    // just ends the bar's own drag.
    bar->DraggingItemDropOut(a);
    EXPECT_EQ(Labels(*db), (QStringList{"A", "B", "C"})) << "the store is not touched";
    EXPECT_EQ(EntryNames(), entries);
    EXPECT_FALSE(bar->IsDragging());
    db->ReleaseView(&other);
}
