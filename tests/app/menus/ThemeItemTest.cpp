/*
 * Checks how an MIThemeItem mirrors the shared theme list of KavioThemeMng as submenu items.
 * Entries are appended to that list, an enabling pass brings the submenu in line with it, and the
 * test then reads the resulting items. Triggering an item goes the other way and calls Action on
 * its entry, which FakeTheme counts.
 */
#include "app/menus/MIThemeItem.h"
#include "runtime/menus/Menus.h"
#include "style/KavioThemeMng.h"

#include <QtWidgets/QMenu>
#include <gtest/gtest.h>
#include <memory>

namespace kavio {
namespace {

// A theme entry that says whether it is current and records being chosen.
class FakeTheme : public MenuEntry {
public:
    explicit FakeTheme(const QString& name, bool current = false) : MenuEntry(name) { Checked = current; }
    bool Action() override {
        ++chosen;
        return true;
    }
    int chosen = 0;
};

struct ThemeMenuFixture : ::testing::Test {
    ThemeMenuFixture() {
        Menus::ResetForTesting();
        item = new MIThemeItem();
        item->SetName(QStringLiteral("ViewTheme"));
        title->Append(item);
        bar.Append(title);
        Menus::SetMenuBar(&bar);
        // The theme list is static and outlives a test, so it is emptied both before and after
        // each one.
        KavioThemeMng::ThemeMenu()->RemoveAll();
    }
    ~ThemeMenuFixture() override {
        KavioThemeMng::ThemeMenu()->RemoveAll();
        // This runs before the members are destroyed, so Menus lets go of the bar while it still
        // exists.
        Menus::ResetForTesting();
    }
    MenuBar bar;
    MenuItem* title = new MenuItem(QStringLiteral("View"), QStringLiteral("View"));
    MIThemeItem* item = nullptr;
};

TEST_F(ThemeMenuFixture, ShowsTheThemeEntriesWithTheCurrentOneChecked) {
    Menus::RunEnablingPass();
    EXPECT_EQ(item->Count(), 0);
    EXPECT_FALSE(item->isEnabled());

    auto light = std::make_shared<FakeTheme>(QStringLiteral("default"), true);
    auto dark = std::make_shared<FakeTheme>(QStringLiteral("DarkMode"));
    const MIThemeRef themes = KavioThemeMng::ThemeMenu();
    themes->Append(light);
    themes->Append(std::make_shared<MenuEntry>(QStringLiteral("-")));
    themes->Append(dark);
    Menus::RunEnablingPass();
    ASSERT_EQ(item->Count(), 3);
    EXPECT_TRUE(item->isEnabled());
    EXPECT_EQ(item->Child(0)->text(), QStringLiteral("default"));
    EXPECT_TRUE(item->Child(0)->isChecked());
    EXPECT_TRUE(item->Child(1)->isSeparator());
    EXPECT_FALSE(item->Child(2)->isChecked());
    EXPECT_TRUE(item->Child(2)->isEnabled());

    // The same entries again: the same items, marks brought up to date.
    MenuItem* shown = item->Child(2);
    light->Checked = false;
    dark->Checked = true;
    Menus::RunEnablingPass();
    // Comparing pointers shows that an unchanged list is not rebuilt: a new item in this place
    // would have the right text and still fail here.
    EXPECT_EQ(item->Child(2), shown);
    EXPECT_FALSE(item->Child(0)->isChecked());
    EXPECT_TRUE(item->Child(2)->isChecked());

    // The mark is on before this click, and Qt flips a checkable action when it is triggered, so
    // that flip alone would leave the item unchecked.
    item->Child(2)->trigger();
    EXPECT_EQ(dark->chosen, 1);
    EXPECT_EQ(light->chosen, 0);
    // Choosing does not turn the mark over by itself.
    EXPECT_TRUE(item->Child(2)->isChecked());
}

} // namespace
} // namespace kavio
