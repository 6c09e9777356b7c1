// The toolbar store's list: moves, selection, hit tests and the bars.
#include "ToolBarFixture.h"

using namespace kavio;
using namespace kavio::test;

namespace {

class ToolBarListTest : public ToolBarFixture {
protected:
    // The items' names in bar order.
    static QString Order(const ToolBarDB& db) { return Labels(db).join(QString()); }
};

} // namespace

TEST_F(ToolBarListTest, MovesFollowTheirReferenceAndNoReferenceMeansLastOrFirst) {
    struct Case {
        const char* label;
        bool after;
        int item;      // -1: none
        int reference; // -1: none, 9: an item not in the list
        const char* expected;
    };
    // A moved item is taken out before its reference is looked up. That explains the last case: B
    // is removed, is then not found as its own reference, and goes to the end, giving ACB. A
    // missing or foreign reference means the end for "before" and the start for "after", while a
    // missing or foreign item changes nothing.
    const Case cases[] = {
        {"before a later item", false, 0, 2, "BAC"},
        {"before an earlier item", false, 2, 0, "CAB"},
        {"before none: last", false, 0, -1, "BCA"},
        {"before a foreign item: last", false, 0, 9, "BCA"},
        {"after a later item", true, 0, 2, "BCA"},
        {"after an earlier item", true, 2, 0, "ACB"},
        {"after none: first", true, 2, -1, "CAB"},
        {"after a foreign item: first", true, 1, 9, "BAC"},
        {"no item", true, -1, 0, "ABC"},
        {"a foreign item", false, 9, 0, "ABC"},
        {"before itself", false, 1, 1, "ACB"},
    };
    const ToolBarDBRef db = StoreOf({"A", "B", "C"});
    // A copy of the starting order, put back before each case so that no move builds on the one
    // before it.
    const std::vector<ToolBarItemRef> items = db->Items;
    const ToolBarItemRef foreign = std::make_shared<ToolBarItemView>(KavioFile::New(Target("F")), FolderItem());
    auto pick = [&](int i) { return i < 0 ? nullptr : i == 9 ? foreign : items[size_t(i)]; };
    for (const Case& c : cases) {
        db->Items = items;
        if (c.after) db->MoveItemAfter(pick(c.item), pick(c.reference));
        else db->MoveItemBefore(pick(c.item), pick(c.reference));
        EXPECT_EQ(Order(*db), QString::fromLatin1(c.expected)) << c.label;
    }
    db->Items = {items[0]};
    db->MoveItemAfter(items[0], items[0]);
    EXPECT_EQ(Order(*db), QStringLiteral("A")) << "after itself in a list of one: first";
    // All three items go back in before the store is destroyed, so that its renumbering sees every
    // entry.
    db->Items = items;
}

TEST_F(ToolBarListTest, SelectionMarksOneItemByIdentity) {
    const ToolBarDBRef db = StoreOf({"A", "B", "C"});
    db->SelectItem(db->Items[1]);
    EXPECT_FALSE(db->Items[0]->IsSelected);
    EXPECT_TRUE(db->Items[1]->IsSelected);
    // Items are compared as objects, not by target. This one also stands for B but is not in the
    // list, so nothing matches it and the old mark is cleared.
    db->SelectItem(std::make_shared<ToolBarItemView>(KavioFile::New(Target("B")), FolderItem()));
    EXPECT_FALSE(db->Items[1]->IsSelected) << "another item on the same target deselects all";
    db->SelectItem(db->Items[2]);
    db->SelectItem(nullptr);
    EXPECT_FALSE(db->Items[2]->IsSelected);
}

TEST_F(ToolBarListTest, GetItemAtXHasStrictEdgesAndGaps) {
    const ToolBarDBRef db = StoreOf({"A", "B"});
    ASSERT_EQ(Lefts(*db), (QList<int64_t>{0, 52}));
    const ToolBarItemRef a = db->Items[0], b = db->Items[1];
    struct Case {
        const char* label;
        int64_t x;
        ToolBarItemRef expected;
    };
    const int64_t margin = 10;
    // An item is hit when Left < x - margin < Left + Width, with both edges excluded. A covers 0
    // to 48: x = 11 gives 1 and hits, while x = 10 gives 0 and x = 58 gives 48, and both miss. x =
    // 63 gives 53, just inside B, which starts at 52.
    const Case cases[] = {
        {"the left edge", margin + 0, nullptr}, {"one past the edge", margin + 1, a},
        {"the right edge", margin + 48, nullptr}, {"in the gap", margin + 50, nullptr},
        {"the next item", margin + 53, b},     {"beyond the last", margin + 101, nullptr},
        {"left of the row", 0, nullptr},
    };
    for (const Case& c : cases) EXPECT_EQ(db->GetItemAtX(c.x, margin), c.expected) << c.label;
    // B now covers 20 to 68 and A still 0 to 48, so position 30 lies in both. The search goes in
    // list order and stops at A.
    b->Left = 20;
    EXPECT_EQ(db->GetItemAtX(margin + 30, margin), a) << "overlapping: the earlier item wins";
}

TEST_F(ToolBarListTest, BarsRegisterOnceAndUpdateDrawsOnlyWhileOneIsRegistered) {
    const ToolBarDBRef db = StoreOf({"A"});
    TestBar bar, other;
    db->Update(&bar);
    EXPECT_EQ(bar.setImgCalls, 0) << "no bar registered: nothing drawn, even for the bar given";

    db->RegistView(&other);
    db->Update(&bar);
    EXPECT_EQ(bar.setImgCalls, 1) << "any registered bar lets Update draw the bar given";

    db->RegistView(&bar);
    db->RegistView(&bar);
    // Draws each registered bar: the second picture for `bar`, the first for `other`. After `bar`
    // is released, the next UpdateAll reaches only `other`, and both counts stand at 2.
    db->UpdateAll();
    EXPECT_EQ(bar.setImgCalls, 2) << "registered twice, drawn once";
    db->ReleaseView(&bar);
    db->UpdateAll();
    EXPECT_EQ(bar.setImgCalls, 2) << "released once: gone";
    EXPECT_EQ(other.setImgCalls, 2);

    {
        // Goes out of scope while still registered. Once `other` is released, this dead
        // registration is the only one left; Update must neither touch it nor take it for a bar
        // that is still there.
        TestBar shortLived;
        db->RegistView(&shortLived);
    }
    db->ReleaseView(&other);
    db->Update(&bar);
    EXPECT_EQ(bar.setImgCalls, 2) << "a bar destroyed without releasing itself no longer counts";
}

TEST_F(ToolBarListTest, TheStoreArchivesNothing) {
    const ToolBarDBRef db = StoreOf({"A"});
    // The store's content lives in its folder, so archive data is ignored: the item and the folder
    // are the same afterwards.
    db->InitWithArchive("anything");
    EXPECT_EQ(db->Archive(), QByteArray());
    EXPECT_EQ(db->Count(), 1);
    EXPECT_EQ(db->DataFolder()->TrueFolderItem(), FolderItem(Data()));
}
