/*
 * Checks a tree-shaped list widget with items whose children are made in memory, so no folder or
 * worker takes part. An item hands over its child items when its row opens, and the list turns
 * them into rows; an update asks the items whether their children are stale and rebuilds the rows
 * of those that say yes. The item types differ in what a rebuild finds: new child objects, the
 * same ones again, or children that come later through a callback. That difference decides whether
 * opened rows and the selection can be brought back.
 */
#include "folderview/tabs/MivoTreeList.h"

#include "support/DevLogCapture.h"

#include <QtTest/QSignalSpy>
#include <gtest/gtest.h>

using namespace kavio;

namespace {

// A plain item whose children the test gives, and that can be told its
// children went stale; it counts how often they were asked for.
class TestItem : public MivoTreeListItem {
public:
    explicit TestItem(const QString& text, bool folder = true) : MivoTreeListItem(text) { SetHasChild(folder); }
    // Returns the child, so chained calls go one level deeper: top->Add("a")->Add("b") puts b
    // below a, while siblings need separate calls on the same parent.
    std::shared_ptr<TestItem> Add(const QString& text, bool folder = true) {
        auto child = std::make_shared<TestItem>(text, folder);
        Items.push_back(child);
        return child;
    }
    bool IsChildExpired() override { return expired; }
    std::vector<MivoTreeListItemRef> ChildItems() override {
        ++asked;
        if (expired) { // stale: made anew
            std::vector<MivoTreeListItemRef> fresh;
            // Copies the caption and the has-child flag but neither the grandchildren nor the
            // Expanded mark. A rebuilt child is therefore closed and empty, and a test can tell it
            // from the old one by its pointer.
            for (const auto& old : Items) fresh.push_back(std::make_shared<TestItem>(old->Text, old->HasChild()));
            Items = fresh;
            expired = false;
        }
        return Items;
    }
    // Set by a test and cleared when the children are next asked for, so a rebuild is seen from
    // the flag having gone back to false.
    bool expired = false;
    int asked = 0;
};

QStringList Captions(const MivoTreeList& list) {
    QStringList out;
    for (int row = 0; row < list.ListCount(); ++row) out << list.RowItem(row)->text(0);
    return out;
}

} // namespace

TEST(MivoTreeListTest, AddItemWithNoneAddsAPlainNewItemRow) {
    MivoTreeList list;
    // A null item is allowed and stands for a new plain one, which the list makes itself.
    list.AddItem(nullptr);
    ASSERT_EQ(list.ListCount(), 1);
    const MivoTreeListItemRef item = list.GetItemForRow(0);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->Text, QStringLiteral("NewItem"));
    EXPECT_FALSE(item->HasChild());
    EXPECT_EQ(list.RowItem(0)->text(0), QStringLiteral("NewItem"));
    EXPECT_EQ(list.RowItem(0)->childIndicatorPolicy(), QTreeWidgetItem::DontShowIndicator);
    EXPECT_EQ(list.LastIndex(), 0);
}

TEST(MivoTreeListTest, AddFolderAddsAnExpandableRowThatMayOpenEmpty) {
    MivoTreeList list;
    list.AddRow(QStringLiteral("plain"));
    list.AddFolder(QStringLiteral("folder"));
    EXPECT_EQ(list.LastIndex(), 1);
    EXPECT_EQ(list.RowItem(1)->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);
    EXPECT_TRUE(list.GetItemForRow(1)->HasChild());
    // There are no children to show, but the row and its item must still both count as expanded
    // while the number of rows stays at 2.
    list.SetRowExpanded(1, true);
    EXPECT_TRUE(list.RowExpanded(1));
    EXPECT_TRUE(list.GetItemForRow(1)->Expanded);
    EXPECT_EQ(list.ListCount(), 2);
}

TEST(MivoTreeListTest, ChildRowsExistOnlyWhileTheRowIsExpanded) {
    MivoTreeList list;
    auto top = std::make_shared<TestItem>(QStringLiteral("top"));
    auto first = top->Add(QStringLiteral("first"));
    top->Add(QStringLiteral("second"), false);
    list.AddItem(top);
    list.AddRow(QStringLiteral("after"));
    EXPECT_EQ(top->asked, 0) << "children are asked for only when the row opens";
    EXPECT_EQ(Captions(list), (QStringList{"top", "after"}));

    list.SetRowExpanded(0, true);
    EXPECT_EQ(Captions(list), (QStringList{"top", "first", "second", "after"}));
    EXPECT_TRUE(top->Expanded);
    EXPECT_EQ(list.GetItemForRow(1), first);
    EXPECT_EQ(list.RowItem(2)->childIndicatorPolicy(), QTreeWidgetItem::DontShowIndicator);

    list.SetRowExpanded(0, false);
    EXPECT_EQ(Captions(list), (QStringList{"top", "after"}));
    EXPECT_FALSE(top->Expanded);
    // Asks the Qt item directly: rows that were merely hidden would be missing from the captions
    // too, but would still be counted here.
    EXPECT_EQ(list.topLevelItem(0)->childCount(), 0) << "collapsing removes the child rows";
    list.SetRowExpanded(0, true);
    // The item keeps its children while it is closed; only the rows are made again.
    EXPECT_EQ(list.GetItemForRow(1), first) << "the same child objects come back";
}

TEST(MivoTreeListTest, SaveExpandedReopensAsDeepAsTheItemsRemember) {
    for (const bool save : {true, false}) {
        SCOPED_TRACE(save);
        MivoTreeList list;
        list.SaveExpanded = save;
        auto top = std::make_shared<TestItem>(QStringLiteral("top"));
        auto middle = top->Add(QStringLiteral("middle"));
        middle->Add(QStringLiteral("leaf"), false);
        // Has a child but no Expanded mark, so "hidden" must get no row in either round.
        top->Add(QStringLiteral("closed"))->Add(QStringLiteral("hidden"));
        // The marks are set before the item is added, so the list has to act on them while it
        // makes the rows. Without SaveExpanded it leaves the top row closed in spite of its mark.
        top->Expanded = true;
        middle->Expanded = true;
        list.AddItem(top);
        if (save) {
            EXPECT_EQ(Captions(list), (QStringList{"top", "middle", "leaf", "closed"}));
            EXPECT_TRUE(list.RowExpanded(1));
        } else {
            EXPECT_EQ(Captions(list), (QStringList{"top"}));
            EXPECT_FALSE(list.RowExpanded(0));
        }
    }
}

TEST(MivoTreeListTest, GetItemForRowOutOfRangeOrWithoutAnItemIsNone) {
    MivoTreeList list;
    list.AddRow(QStringLiteral("one"));
    // Put in through Qt's own call, this row has no list item behind it, and the lookups and the
    // update below must cope with that.
    list.addTopLevelItem(new QTreeWidgetItem(QStringList{"foreign"}));
    EXPECT_FALSE(list.GetItemForRow(-1));
    // The count is one past the last row.
    EXPECT_FALSE(list.GetItemForRow(list.ListCount()));
    EXPECT_FALSE(list.GetItemForRow(1));
    EXPECT_TRUE(list.GetItemForRow(0));
    list.SetRowExpanded(1, true); // a foreign row: nothing to do
    list.UpdateList();
    EXPECT_EQ(Captions(list), (QStringList{"one", "foreign"}));
}

TEST(MivoTreeListTest, NewDirIdCountsFromOnePerList) {
    MivoTreeList a, b;
    // Two lists, to show that the counter belongs to the list and is not shared: b starts at 1
    // after a has reached 3.
    EXPECT_EQ(a.NewDirId(), 1);
    EXPECT_EQ(a.NewDirId(), 2);
    EXPECT_EQ(a.NewDirId(), 3);
    EXPECT_EQ(b.NewDirId(), 1);
}

TEST(MivoTreeListTest, UpdateListRebuildsOnlyExpiredRowsAndGoesOnAfterThem) {
    MivoTreeList list;
    list.SaveExpanded = true;
    auto stale = std::make_shared<TestItem>(QStringLiteral("stale"));
    stale->Add(QStringLiteral("s1"))->Add(QStringLiteral("s1a"));
    auto fresh = std::make_shared<TestItem>(QStringLiteral("fresh"));
    fresh->Add(QStringLiteral("f1"));
    auto alsoStale = std::make_shared<TestItem>(QStringLiteral("alsoStale"));
    alsoStale->Add(QStringLiteral("a1"));
    for (const auto& item : {stale, fresh, alsoStale}) {
        // With SaveExpanded on, a mark set before AddItem opens the row at once. The child s1 has
        // no mark and is opened by hand further down.
        item->Expanded = true;
        list.AddItem(item);
    }
    list.SetRowExpanded(1, true); // s1 open below the stale row
    ASSERT_EQ(Captions(list), (QStringList{"stale", "s1", "s1a", "fresh", "f1", "alsoStale", "a1"}));
    // Both are kept to compare objects afterwards. f1 moves from row 4 to row 3, because s1a goes
    // away above it.
    const MivoTreeListItemRef oldS1 = list.GetItemForRow(1), f1 = list.GetItemForRow(4);
    // One stale row stands before the fresh one and one after it. Rebuilding the first shortens
    // the list, so "alsoStale" moves from row 5 to row 4 during the pass and must still be
    // reached.
    stale->expired = alsoStale->expired = true;
    fresh->Text = QStringLiteral("Fresh"); // a change of letter case only
    const int freshAsked = fresh->asked;

    list.UpdateList();
    EXPECT_EQ(Captions(list), (QStringList{"stale", "s1", "Fresh", "f1", "alsoStale", "a1"}))
        << "rebuilt rows come back closed; the caption follows its item";
    EXPECT_NE(list.GetItemForRow(1), oldS1);
    EXPECT_EQ(list.GetItemForRow(3), f1);
    EXPECT_EQ(fresh->asked, freshAsked) << "a row that did not expire is not rebuilt";
    EXPECT_FALSE(alsoStale->expired) << "the pass went on after the first rebuilt row";
}

TEST(MivoTreeListTest, ASlowUpdateIsLoggedWithItsDuration) {
    test::DevLogCapture log;
    MivoTreeList list;
    list.UpdateList(); // empty and quick: nothing
    double now = 0;
    // The clock counts in microseconds and moves on by a fixed step with each reading. An update
    // reads it at its start and at its end, so it seems to last one step, here 6.15 ms, which must
    // not be logged.
    list.SetClock([&] { return now += 6150.0; }); // two readings 6.15 ms apart each
    list.UpdateList();
    list.AddRow(QStringLiteral("row"));
    // The step is now 12345 microseconds, or 12.345 ms, which the log gives as 12.3ms.
    list.SetClock([&] { return now += 12345.0; });
    list.UpdateList();
    EXPECT_TRUE(log.WaitFor(QStringLiteral("MivoTreeList|Update:12.3ms")));
    // One row for three updates: the two quick ones left nothing. It is counted after the wait,
    // when the expected row is known to be there.
    EXPECT_EQ(log.Rows().filter(QStringLiteral("MivoTreeList")).size(), 1);
}

TEST(MivoTreeListTest, OpensOnceOnFirstShowMakingTheListATree) {
    MivoTreeList list;
    // The spy has to be in place before the first show, or the signal it counts would be missed.
    QSignalSpy opened(&list, &MivoTreeList::Open);
    list.show();
    list.hide();
    list.show();
    EXPECT_EQ(opened.count(), 1);
    EXPECT_TRUE(list.rootIsDecorated());
}

// A folder that gains an entry above the selected one is rebuilt: the
// selection stays on the same folder, the rows opened on its way open again,
// and no change reaches the window (it followed the row that slid under the
// selection to a neighbouring folder).
TEST(MivoTreeListTest, ARebuiltRowKeepsTheSelectionBelowItAndTellsNoChange) {
    // Children kept across a rebuild, so that the rows opened below come back.
    struct Kept : TestItem {
        using TestItem::TestItem;
        // Hands out the same child objects again, with their Expanded marks and their own
        // children, where the base type would make new ones.
        std::vector<MivoTreeListItemRef> ChildItems() override {
            expired = false;
            return Items;
        }
        std::shared_ptr<Kept> Keep(const QString& text, bool first = false) {
            auto child = std::make_shared<Kept>(text);
            // Inserting at the front pushes the other children down by one row, so a selection
            // held by row number would land on a neighbour.
            Items.insert(first ? Items.begin() : Items.end(), child);
            return child;
        }
    };
    MivoTreeList list;
    auto top = std::make_shared<Kept>(QStringLiteral("top"));
    // Builds top > b > c > d in one chain; e is then added beside b.
    top->Keep(QStringLiteral("b"))->Keep(QStringLiteral("c"))->Add(QStringLiteral("d"), false);
    top->Keep(QStringLiteral("e"));
    list.AddItem(top);
    // Opening a row puts its first child right below it, so rows 0, 1 and 2 are in turn top, b and
    // c.
    for (int row = 0; row < 3; ++row) list.SetRowExpanded(row, true);
    ASSERT_EQ(Captions(list), (QStringList{"top", "b", "c", "d", "e"}));

    const auto rowOf = [&](const QString& caption) { return int(Captions(list).indexOf(caption)); };
    // The selection is tried two levels below a child of the rebuilt row, on a direct child, and
    // on the rebuilt row itself.
    for (const QString& caption : {QStringLiteral("d"), QStringLiteral("e"), QStringLiteral("top")}) {
        SCOPED_TRACE(caption.toStdString());
        list.SetListIndex(rowOf(caption));
        // Made after the selection is set, so that this choice is not counted as a change.
        const QSignalSpy changes(&list, &SpringListBox::Change);
        top->Keep(QStringLiteral("a") + caption, true);
        top->expired = true;
        list.UpdateList();
        ASSERT_GE(list.ListIndex(), 0);
        EXPECT_EQ(list.RowItem(list.ListIndex())->text(0), caption);
        EXPECT_EQ(changes.count(), 0);
        // Only for "d" do b and c lie on the way to the selection; in the other rounds whether
        // they are open is left unchecked.
        if (caption == QLatin1String("d")) {
            EXPECT_EQ(Captions(list), (QStringList{"top", "ad", "b", "c", "d", "e"}))
                << "the rows opened on the way to the selection open again";
        }
    }
}

// Children read elsewhere: a row opens empty and its children come when the
// test gives them (as a worker's answer would), each time as new items.
class LateItem : public MivoTreeListItem {
public:
    explicit LateItem(const QString& text) : MivoTreeListItem(text) { SetHasChild(true); }
    // Expired here means that an answer has come which the list has not fetched yet. A LateItem
    // still waiting for its children says no, so an update leaves it alone.
    bool IsChildExpired() override { return fresh; }
    std::vector<MivoTreeListItemRef> ChildItems() override {
        fresh = false;
        return Items;
    }
    // New child items with these captions come, and the list is told.
    std::vector<std::shared_ptr<LateItem>> Come(const QStringList& captions) {
        std::vector<std::shared_ptr<LateItem>> made;
        Items.clear();
        for (const QString& caption : captions) {
            made.push_back(std::make_shared<LateItem>(caption));
            Items.push_back(made.back());
        }
        // The flag is set before the list is told, because the list may ask about it from within
        // the call.
        fresh = true;
        // The callback is empty for an item that nobody listens to, and calling an empty
        // std::function would throw.
        if (ChildrenCame) ChildrenCame(*this);
        return made;
    }
    bool fresh = false;
};

// The selected folder's ancestor is read again (its rows made anew, closed)
// while the folders below it are still being read: the selection goes on down
// as their children come, however often the ancestor is read meanwhile.
TEST(MivoTreeListTest, ASelectionBroughtBackPartOfTheWayGoesOnAsTheRowsCome) {
    MivoTreeList list;
    auto top = std::make_shared<LateItem>(QStringLiteral("top"));
    list.AddItem(top);
    // Opens the row while it has no children yet; they come with the next line.
    list.SetRowExpanded(0, true);
    auto mid = top->Come({"mid", "other"})[0];
    list.SetRowExpanded(1, true);
    mid->Come({"leaf"});
    ASSERT_EQ(Captions(list), (QStringList{"top", "mid", "leaf", "other"}));
    // Gives the caption of the selected row, or an empty string if nothing is selected, so that a
    // lost selection fails the comparison instead of reading row -1.
    const auto selected = [&] { return list.ListIndex() < 0 ? QString() : list.RowItem(list.ListIndex())->text(0); };
    list.SetListIndex(2);
    const QSignalSpy changes(&list, &SpringListBox::Change);

    struct Case {
        const char* label;
        int topReadsMeanwhile; // how often the ancestor is read again before "mid"'s children come
    } cases[] = {{"read once", 0}, {"read again meanwhile", 1}, {"read twice meanwhile", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The new "mid" is closed and has no children, so the row of "leaf" is gone and the
        // selection can only get as far as its parent for now.
        std::shared_ptr<LateItem> newMid = top->Come({"mid", "other"})[0];
        EXPECT_EQ(selected(), QStringLiteral("mid")) << "the nearest row there so far";
        for (int i = 0; i < c.topReadsMeanwhile; ++i) {
            // Replaces the "mid" that was being waited for. The children must come to the newest
            // one, since the earlier object is no longer in the tree.
            newMid = top->Come({"mid", "other"})[0];
            EXPECT_EQ(selected(), QStringLiteral("mid"));
        }
        // The test does not open the new "mid" itself: the list has to have opened it on the way
        // to the selection, or "leaf" would get no row.
        newMid->Come({"leaf"});
        EXPECT_EQ(Captions(list), (QStringList{"top", "mid", "leaf", "other"}));
        EXPECT_EQ(selected(), QStringLiteral("leaf"));
    }
    EXPECT_EQ(changes.count(), 0) << "the window was never told of a change";

    const std::shared_ptr<LateItem> newMid = top->Come({"mid", "other"})[0];
    // A choice made by hand ends the pending way to "leaf". Its late arrival below must not take
    // the selection away from "other".
    list.SetListIndex(int(Captions(list).indexOf(QStringLiteral("other")))); // chosen meanwhile: the way is given up
    newMid->Come({"leaf"});
    EXPECT_EQ(selected(), QStringLiteral("other"));
}
