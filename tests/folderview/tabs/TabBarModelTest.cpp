// The tab bar's model: the Open step, inserting, selecting, removing,
// reordering and handing over tabs with the events they raise, and the
// registry of live bars.
#include "TabBarFixture.h"

namespace kavio::test {
namespace {

class TabBarModelTest : public TabBarFixture {};

TEST_F(TabBarModelTest, NewBarHasOneSelectedTabTheButtonAndTheSeparator) {
    TestBar fresh;
    QStringList seen;
    QObject::connect(&fresh, &MivoTabBar::TabAdded, [&] { seen << "Added"; });
    QObject::connect(&fresh, &MivoTabBar::Open, [&] {
        // Owners see the first tab, the button and the separator already.
        seen << QStringLiteral("Open %1 %2 %3")
                    .arg(fresh.TabCount())
                    .arg(fresh.GetSysTabArr().size())
                    .arg(fresh.SepBar() != nullptr);
    });
    EXPECT_EQ(fresh.TabCount(), 0);
    fresh.Event_Open();
    fresh.Event_Open(); // once only
    EXPECT_EQ(seen, QStringList{"Open 1 1 1"});
    EXPECT_EQ(fresh.TabCount(), 1);
    EXPECT_EQ(fresh.CrIndex(), 0);
    EXPECT_EQ(fresh.CrTab(), fresh.At(0));
    EXPECT_EQ(fresh.CrTab()->Title, "NewTab");
    ASSERT_NE(dynamic_cast<MivoTabAddTabItem*>(fresh.AddTab()), nullptr);
    EXPECT_EQ(fresh.IndexOf(fresh.AddTab()), -1);
    EXPECT_EQ(fresh.GetTabArr().size(), 1u);

    // The first show opens a bar its owner did not open.
    TestBar shown;
    shown.resize(300, 23);
    shown.show();
    EXPECT_TRUE(shown.IsOpen());
    EXPECT_EQ(shown.TabCount(), 1);
}

TEST_F(TabBarModelTest, InsertKeepsOrMovesTheSelection) {
    const struct {
        const char* label;
        bool doSelect;
        int index;
        int selectedAfter;
        QStringList titles;
    } rows[] = {
        {"before the selected tab", false, 0, 3, {"NewTab", "A", "B", "C"}},
        {"at the selected tab", false, 2, 3, {"A", "B", "NewTab", "C"}},
        {"after the selected tab", false, 3, 2, {"A", "B", "C", "NewTab"}},
        {"appended with -1, selected", true, -1, 3, {"A", "B", "C", "NewTab"}},
        {"appended past the end, selected", true, 99, 3, {"A", "B", "C", "NewTab"}},
        {"at the end index itself", false, 3, 2, {"A", "B", "C", "NewTab"}},
        {"selected in the middle", true, 1, 1, {"A", "NewTab", "B", "C"}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.label);
        bar = MakeBar();
        Tabs(3, 2);
        bar->InsertNewTab(r.doSelect, r.index);
        EXPECT_EQ(Titles(), r.titles);
        EXPECT_EQ(bar->CrIndex(), r.selectedAfter);
        // TabAdded only, with the selection already in place.
        EXPECT_EQ(events, QStringList{"Added NewTab"});
    }
}

TEST_F(TabBarModelTest, ChangeTabClampsAndRaisesOnlyOnAChange) {
    Tabs(4, 1);
    bar->ChangeTab(-5);
    bar->ChangeTab(bar->TabCount() + 3);
    bar->ChangeTab(bar->CrIndex());
    bar->ChangeTab(2);
    EXPECT_EQ(events, (QStringList{"Changed B>A", "Changed A>D", "Changed D>C"}));
    EXPECT_EQ(bar->CrIndex(), 2);

    // In TabChanged the new tab is already the current one.
    int seenIndex = -2;
    QObject::connect(bar.get(), &MivoTabBar::TabChanged,
                     [&](MivoTabItem*, MivoTabItem* now) { seenIndex = bar->IndexOf(now) == bar->CrIndex(); });
    bar->ChangeTab(0);
    EXPECT_EQ(seenIndex, 1);
}

TEST_F(TabBarModelTest, RemoveMovesTheSelectionToTheRightPlace) {
    const struct {
        const char* label;
        int selected, index;
        int selectedAfter;
        QString current;
    } rows[] = {
        {"the selected middle tab: its right-hand neighbour", 1, 1, 1, "C"},
        {"the selected last tab: the new last tab", 3, 3, 2, "C"},
        {"left of the selected tab: the same tab, one lower", 2, 0, 1, "C"},
        {"right of the selected tab: unchanged", 1, 3, 1, "B"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.label);
        bar = MakeBar();
        Tabs(4, r.selected);
        const QString removed = bar->At(r.index)->Title;
        bar->RemoveTab(r.index);
        EXPECT_EQ(bar->TabCount(), 3);
        EXPECT_EQ(bar->CrIndex(), r.selectedAfter);
        EXPECT_EQ(bar->CrTab()->Title, r.current);
        // A removal raises no TabChanged, even when the current tab changed.
        EXPECT_EQ(events, QStringList{"Removed " + removed});
    }
}

TEST_F(TabBarModelTest, RemoveRefusesTheLastTabBadIndexesAndACancellingHandler) {
    bar->RemoveTab(0);
    EXPECT_EQ(bar->TabCount(), 1);
    Tabs(3, 1);
    bar->RemoveTab(-1);
    bar->RemoveTab(3);
    EXPECT_EQ(bar->TabCount(), 3);

    std::vector<std::pair<QString, int>> asked;
    bar->SetTabRemovingHandler([&](MivoTabItem* item, int selected) {
        asked.emplace_back(item->Title, selected);
        return true;
    });
    bar->RemoveTab(2);
    EXPECT_EQ(asked, (std::vector<std::pair<QString, int>>{{"C", 1}}));
    EXPECT_EQ(Titles(), (QStringList{"A", "B", "C"}));
    EXPECT_EQ(bar->CrIndex(), 1);
    EXPECT_TRUE(events.isEmpty());
}

// An owner that answers TabRemoving by removing the tab through its own
// refresh: the nested removal works on the unchanged list, the outer one
// then stops.
TEST_F(TabBarModelTest, NestedRemovalFromTheRemovingHandler) {
    Tabs(3, 0);
    bool inside = false;
    bar->SetTabRemovingHandler([&](MivoTabItem* item, int) {
        events << "Removing " + item->Title;
        if (inside) return false;
        inside = true;
        bar->RemoveTab(bar->IndexOf(item));
        inside = false;
        return true;
    });
    bar->RemoveTab(1);
    EXPECT_EQ(events, (QStringList{"Removing B", "Removing B", "Removed B"}));
    EXPECT_EQ(Titles(), (QStringList{"A", "C"}));
}

// A handler that removes tabs itself and still lets the removal go on: the
// bar removes the tab it announced where it now stands, and never its last.
TEST_F(TabBarModelTest, RemovalAfterTheHandlerChangedTheListRemovesTheAnnouncedTab) {
    Tabs(3, 2);
    bool inside = false;
    bar->SetTabRemovingHandler([&](MivoTabItem*, int) {
        if (!inside) {
            inside = true;
            bar->RemoveTab(0); // A goes first
            inside = false;
        }
        return false;
    });
    bar->RemoveTab(1); // B
    EXPECT_EQ(Titles(), QStringList{"C"});
    EXPECT_EQ(bar->CrTab()->Title, "C");
    EXPECT_EQ(events, (QStringList{"Removed A", "Removed B"}));

    // Down to one tab inside the handler: the outer removal stops.
    bar = MakeBar();
    Tabs(2, 0);
    inside = false;
    bar->SetTabRemovingHandler([&](MivoTabItem*, int) {
        if (!inside) {
            inside = true;
            bar->RemoveTab(0);
            inside = false;
        }
        return false;
    });
    bar->RemoveTab(1);
    EXPECT_EQ(Titles(), QStringList{"B"});
    EXPECT_EQ(events, QStringList{"Removed A"});
}

TEST_F(TabBarModelTest, ReorderKeepsTheSelectedTabSelected) {
    const struct {
        const char* label;
        int selected, from, to;
        QStringList titles;
        int selectedAfter;
        bool raised;
    } rows[] = {
        {"to TabCount(): nothing", 1, 0, 5, {"A", "B", "C", "D", "E"}, 1, false},
        {"onto itself: nothing", 1, 2, 2, {"A", "B", "C", "D", "E"}, 1, false},
        {"from -1: nothing", 1, -1, 2, {"A", "B", "C", "D", "E"}, 1, false},
        {"the selected tab", 1, 1, 3, {"A", "C", "D", "B", "E"}, 3, true},
        {"from its left to its right", 2, 0, 3, {"B", "C", "D", "A", "E"}, 1, true},
        {"from its right to its left", 2, 4, 0, {"E", "A", "B", "C", "D"}, 3, true},
        {"both on its right", 1, 3, 4, {"A", "B", "C", "E", "D"}, 1, true},
        {"onto its place from the right", 2, 4, 2, {"A", "B", "E", "C", "D"}, 3, true},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.label);
        bar = MakeBar();
        Tabs(5, r.selected);
        const QString moved = r.raised ? bar->At(r.from)->Title : QString();
        bar->TabReorder(r.from, r.to);
        EXPECT_EQ(Titles(), r.titles);
        EXPECT_EQ(bar->CrIndex(), r.selectedAfter);
        EXPECT_EQ(events, r.raised ? QStringList{QStringLiteral("Reordered %1 %2>%3").arg(moved).arg(r.from).arg(r.to)}
                                   : QStringList{});
    }
}

TEST_F(TabBarModelTest, TearoffAnnouncesAndMovesNothing) {
    Tabs(3, 0);
    auto other = MakeBar();
    other->InsertNewTab(false, -1); // 2 tabs
    events.clear();
    bar->TabTearoff(1, bar.get(), 0);       // onto itself
    bar->TabTearoff(3, other.get(), 0);     // no such tab
    bar->TabTearoff(1, other.get(), -1);    // before the target's first place
    bar->TabTearoff(1, other.get(), 3);     // one past the target's end
    EXPECT_TRUE(events.isEmpty());
    bar->TabTearoff(1, other.get(), 2);     // the target's TabCount(): append
    bar->TabTearoff(2, nullptr, 0);         // out of every bar
    bar->TabTearoff(0, nullptr, 7);         // passed on unchanged without a target
    EXPECT_EQ(events, (QStringList{"Tearoff B 1>bar 2", "Tearoff C 2>nil 0", "Tearoff A 0>nil 7"}));
    EXPECT_EQ(Titles(), (QStringList{"A", "B", "C"}));
    EXPECT_EQ(other->TabCount(), 2);
}

TEST_F(TabBarModelTest, TabArrayIsACopyWithoutSystemItems) {
    Tabs(2);
    std::vector<MivoTabItemRef> copy = bar->GetTabArr();
    copy.clear();
    EXPECT_EQ(bar->TabCount(), 2);
    for (const MivoTabItemRef& t : bar->GetTabArr()) EXPECT_EQ(dynamic_cast<MivoTabAddTabItem*>(t.get()), nullptr);
}

TEST_F(TabBarModelTest, RegistryListsLiveBarsOfAGroupInOpeningOrder) {
    const auto count = [](const QString& group) { return MivoTabBar::GetInstances(group).size(); };
    bar.reset();
    const size_t emptyBefore = count(QString());
    auto first = MakeBar();
    first->TabGroup = QStringLiteral("PictureViewer");
    auto second = MakeBar();
    auto third = MakeBar();
    third->TabGroup = QStringLiteral("PictureViewer");

    EXPECT_EQ(MivoTabBar::GetInstances(QStringLiteral("pictureviewer")),
              (std::vector<MivoTabBar*>{first.get(), third.get()}));
    EXPECT_EQ(count(QString()), emptyBefore + 1);
    EXPECT_EQ(MivoTabBar::GetInstances(QString()).back(), second.get());
    EXPECT_EQ(count(QStringLiteral("Other")), 0u);

    // Closed (not destroyed) and destroyed bars both leave.
    first->close();
    EXPECT_EQ(MivoTabBar::GetInstances(QStringLiteral("PICTUREVIEWER")), std::vector<MivoTabBar*>{third.get()});
    third.reset();
    EXPECT_EQ(count(QStringLiteral("PictureViewer")), 0u);
    second->Event_Close();
    EXPECT_EQ(count(QString()), emptyBefore);
}

} // namespace
} // namespace kavio::test
