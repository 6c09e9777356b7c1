// The tabs of one window.
#include "StatusFixture.h"

#include "core/archive/DictionaryServices.h"
#include "runtime/RuntimeException.h"
#include "viewers/status/ItemStatusTable.h"

#include <functional>

namespace kavio {
namespace {

using status_test::LetterProvider;
using status_test::NameOf;

// Tabs A, B, C, ... with `selected` selected.
ItemStatusTableRef Tabs(int count, int64_t selected) {
    // Every tab takes the next letter from the shared provider, so a letter tells when a tab was
    // created, not where it stands. The tabs are appended unselected and the selection is set
    // last, when they all exist.
    auto table = std::make_shared<ItemStatusTable>(std::make_shared<LetterProvider>());
    for (int i = 1; i < count; ++i) table->InsertNewStack(false, -1);
    table->ChangeStack(selected);
    return table;
}

// Shows each tab by its name, in tab order, so a move or removal can be read from the text.
QString Order(const ItemStatusTable& table) { return table.Names().join(QLatin1Char(',')); }

// The selection belongs to the tab, not to the position. Order(0, 3) on A,B,C,D takes A out and
// puts it at index 3, so the selected C slides from 2 to 1. Removing the selected tab selects the
// one that moves into its place, or the new last tab when there is none, and the only tab cannot
// be removed.
TEST(ItemStatusTable, EdgeCases) {
    struct Case {
        const char* label;
        int tabs;
        int64_t selected;
        std::function<void(ItemStatusTable&)> op;
        const char* order;
        int64_t index;
    } const cases[] = {
        {"new: one tab", 1, 0, [](ItemStatusTable&) {}, "A", 0},
        {"InsertNewStack(True, -1) appends and selects", 3, 0,
         [](ItemStatusTable& t) { EXPECT_EQ(t.InsertNewStack(true, -1), 3); }, "A,B,C,D", 3},
        {"InsertNewStack(False, 0) keeps B selected", 3, 1,
         [](ItemStatusTable& t) { EXPECT_EQ(t.InsertNewStack(false, 0), 0); }, "D,A,B,C", 2},
        {"InsertNewStack(False, 3) appends, C stays", 3, 2,
         [](ItemStatusTable& t) { EXPECT_EQ(t.InsertNewStack(false, 3), 3); }, "A,B,C,D", 2},
        {"RemoveStack(0) of the only tab", 1, 0, [](ItemStatusTable& t) { t.RemoveStack(0); }, "A", 0},
        {"RemoveStack of the selected last tab", 3, 2, [](ItemStatusTable& t) { t.RemoveStack(2); }, "A,B", 1},
        {"RemoveStack of the selected middle tab", 3, 1, [](ItemStatusTable& t) { t.RemoveStack(1); }, "A,C", 1},
        {"RemoveStack before the selected tab", 3, 2, [](ItemStatusTable& t) { t.RemoveStack(0); }, "B,C", 1},
        {"RemoveStack out of range", 3, 1, [](ItemStatusTable& t) { t.RemoveStack(3); }, "A,B,C", 1},
        {"Order(1, 3), B selected", 4, 1, [](ItemStatusTable& t) { t.Order(1, 3); }, "A,C,D,B", 3},
        {"Order(3, 0), A selected", 4, 0, [](ItemStatusTable& t) { t.Order(3, 0); }, "D,A,B,C", 1},
        {"Order(0, 3), C selected", 4, 2, [](ItemStatusTable& t) { t.Order(0, 3); }, "B,C,D,A", 1},
        {"Order(0, 4) names no tab", 4, 0, [](ItemStatusTable& t) { t.Order(0, 4); }, "A,B,C,D", 0},
        {"ChangeStack(99)", 3, 0, [](ItemStatusTable& t) { t.ChangeStack(99); }, "A,B,C", 2},
        {"ChangeStack(-1)", 3, 2, [](ItemStatusTable& t) { t.ChangeStack(-1); }, "A,B,C", 0},
        {"ReplaceStack out of range", 2, 1,
         [](ItemStatusTable& t) { t.ReplaceStack(2, std::make_shared<ItemStatusStack>(t.Provider())); }, "A,B", 1},
    };
    for (const Case& c : cases) {
        const ItemStatusTableRef table = Tabs(c.tabs, c.selected);
        c.op(*table);
        EXPECT_EQ(Order(*table), QString(c.order)) << c.label;
        EXPECT_EQ(table->CrIndex(), c.index) << c.label;
        EXPECT_EQ(table->StackCount(), QString(c.order).split(',').size()) << c.label;
        // Checks that the index and the tab agree: for "D,A,B,C" and index 2 the current status
        // must be B.
        EXPECT_EQ(NameOf(table->CrStatus()), QString(c.order).split(',')[int(c.index)]) << c.label;
    }
}

TEST(ItemStatusTable, ATornOffTabKeepsItsHistory) {
    const ItemStatusTableRef source = Tabs(2, 1);
    const ItemStatusStackRef tab = source->GetAt(1);
    // Gives the tab a second entry, so that a move which rebuilt the tab instead of handing over
    // the same object would lose it.
    tab->NewStatus(); // B, C
    // The local reference keeps the tab alive between its removal here and the insertion into the
    // other table.
    source->RemoveStack(1);

    const ItemStatusTableRef target = Tabs(2, 0);
    EXPECT_EQ(target->InsertStack(tab, true, 1), 1);
    EXPECT_EQ(target->GetAt(1), tab);
    EXPECT_EQ(target->CrStack(), tab);
    EXPECT_EQ(tab->GetStatusArr().size(), 2u);
    EXPECT_EQ(Order(*source), "A");
    // GetAt answers null for a position without a tab, while Name falls back to the current tab.
    EXPECT_EQ(target->GetAt(5), nullptr);
    EXPECT_EQ(target->Name(17), target->CrStack()->Name(-1));
    EXPECT_TRUE(target->DebugString().startsWith("[ItemStatusTable \rStackArr:[ItemStatusStack "));
}

// --- stored form

QByteArray TableArchive(const std::function<void(Dictionary&)>& fill) {
    // The signature is not the one Archive() writes, yet the archives built here are restored, so
    // InitWithArchive does not depend on this text.
    const DictionaryRef d = DictionaryServices::CreateSignedDict(QStringLiteral("whatever"));
    fill(*d);
    return DictionaryServices::Dictionary_Description(d);
}

// Tabs are read from the integer key 0 upwards until the first missing key. Every case starts from
// A,B with index 1, so an archive that changes nothing can be told from one that was applied with
// Index 0.
TEST(ItemStatusTable, Restore) {
    struct Case {
        const char* label;
        QByteArray archive;
        const char* order;
        int64_t index;
    } const cases[] = {
        {"the empty archive changes nothing", QByteArray(), "A,B", 1},
        {"no key 0 changes nothing",
         TableArchive([](Dictionary& d) {
             d.SetValue("Index", 0);
             d.SetValue(1, "x");
         }),
         "A,B", 1},
        {"the text key \"0\" is not the key 0",
         TableArchive([](Dictionary& d) {
             d.SetValue("Index", 0);
             d.SetValue("0", "x");
         }),
         "A,B", 1},
        {"keys 0, 1 and 3: 3 is never read",
         TableArchive([](Dictionary& d) {
             d.SetValue("Index", 0);
             d.SetValue(0, "p");
             d.SetValue(1, "q");
             // Key 2 is missing, so reading stops after q and this entry is not reached.
             d.SetValue(3, "r");
         }),
         "p,q", 0},
        {"Index 7 selects the last",
         TableArchive([](Dictionary& d) {
             d.SetValue("Index", 7);
             for (int i = 0; i < 3; ++i) d.SetValue(i, QString(QChar('p' + i)));
         }),
         "p,q,r", 2},
        {"an empty entry adds no tab",
         TableArchive([](Dictionary& d) {
             // Index counts the tabs that were really made, not the stored keys: with the empty
             // entry skipped, the tabs are q and r, and index 1 is r.
             d.SetValue("Index", 1);
             d.SetValue(0, "");
             d.SetValue(1, "q");
             d.SetValue(2, "r");
         }),
         "q,r", 1},
        {"all entries empty: one default tab",
         TableArchive([](Dictionary& d) {
             // No tab comes out of the entries, but a table needs at least one. It takes the next
             // letter after A and B, hence C, and the index is brought down to 0.
             d.SetValue("Index", 1);
             d.SetValue(0, "");
             d.SetValue(1, "");
         }),
         "C", 0},
    };
    for (const Case& c : cases) {
        const ItemStatusTableRef table = Tabs(2, 1);
        table->InitWithArchive(c.archive);
        EXPECT_EQ(Order(*table), QString(c.order)) << c.label;
        EXPECT_EQ(table->CrIndex(), c.index) << c.label;
        EXPECT_TRUE(table->CrStack()) << c.label;
        EXPECT_TRUE(table->CrStatus()) << c.label;
    }
}

// The tabs may be replaced only once the whole archive has been read. A missing Index raises here
// because key 0 is present; an empty archive, by contrast, is accepted and changes nothing.
TEST(ItemStatusTable, AFailedRestoreRaisesAndKeepsTheTabs) {
    struct Case {
        const char* label;
        QByteArray archive;
    } const cases[] = {
        {"no dictionary archive", status_test::S("text")},
        {"no Index", TableArchive([](Dictionary& d) { d.SetValue(0, "p"); })},
        {"Index no integer",
         TableArchive([](Dictionary& d) {
             d.SetValue("Index", "one");
             d.SetValue(0, "p");
         })},
        {"an entry no text",
         TableArchive([](Dictionary& d) {
             d.SetValue("Index", 0);
             // A nested dictionary where the text of a tab is expected.
             d.SetValue(0, Dictionary::Create());
         })},
        {"cut off", TableArchive([](Dictionary& d) {
                        // A valid archive reduced to its first 20 bytes.
                        d.SetValue("Index", 0);
                        d.SetValue(0, "p");
                    }).left(20)},
    };
    for (const Case& c : cases) {
        const ItemStatusTableRef table = Tabs(2, 1);
        EXPECT_ANY_THROW(table->InitWithArchive(c.archive)) << c.label;
        // The old tabs and the selection must survive the exception, or a window would be left
        // with half a table.
        EXPECT_EQ(Order(*table), "A,B") << c.label;
        EXPECT_EQ(table->CrIndex(), 1) << c.label;
    }
}

TEST(ItemStatusTable, StoresIndexAndEachTabUnderItsIntegerPosition) {
    const ItemStatusTableRef table = Tabs(2, 1);
    using namespace status_test;
    // After the signature and its flag come pairs of key and value: Index with 1, then the integer
    // 0 with A and the integer 1 with B. Each tab contributes only its own archive, which holds
    // its current entry.
    EXPECT_EQ(table->Archive(), Dict(S("class:ItemStatusTable") + B(true) + S("Index") + I(1) + I(0) + S("A") +
                                     I(1) + S("B")));
    // Starts with a single tab, so both the second tab and index 1 can only come from the archive.
    const ItemStatusTableRef back = Tabs(1, 0);
    back->InitWithArchive(table->Archive());
    EXPECT_EQ(Order(*back), "A,B");
    EXPECT_EQ(back->CrIndex(), 1);
}

} // namespace
} // namespace kavio
