/*
 * Mirrors the theme menu of KavioThemeMng as real menu items. In a pass EnableMenu reads the
 * entries, rebuilds the submenu if the list differs from shown_, then lets the children refresh
 * themselves; a ThemeEntryItem passes enabling and choosing on to the entry it holds.
 */
#include "app/menus/MIThemeItem.h"

#include "style/KavioThemeMng.h"

#include <QtWidgets/QMenu>
#include <utility>

namespace kavio {

namespace {

// One entry of the theme menu.
class ThemeEntryItem : public MenuItem {
public:
    ThemeEntryItem(MenuEntryRef entry) : entry_(std::move(entry)) {
        SetCaption(entry_->Text);
    }

    void EnableMenu() override {
        // The entry goes first, so that Checked and Enabled are read after it has had its chance
        // to update them. A separator gets neither, whatever its entry says.
        entry_->EnableMenu();
        SetChecked(entry_->Checked && !entry_->IsSeparator());
        setEnabled(entry_->Enabled && !entry_->IsSeparator());
    }

    bool Action() override { return entry_->Action(); }

private:
    MenuEntryRef entry_;
};

std::vector<MenuEntryRef> EntriesOf(const MIThemeRef& menu) {
    std::vector<MenuEntryRef> entries;
    // No theme menu counts as an empty one: entries shown before are then removed and the item is
    // disabled.
    if (!menu) return entries;
    for (int64_t i = 0; i < menu->Count(); ++i) entries.push_back(menu->Item(i));
    return entries;
}

} // namespace

MIThemeItem::MIThemeItem(QObject* parent) : MenuItem(parent) {}

void MIThemeItem::EnableMenu() {
    const std::vector<MenuEntryRef> entries = EntriesOf(KavioThemeMng::ThemeMenu());
    if (entries != shown_) Rebuild(entries);
    for (int64_t i = 0; i < Count(); ++i) {
        if (MenuItem* child = Child(i)) child->EnableMenu();
    }
    setEnabled(Count() > 0);
}

void MIThemeItem::Rebuild(const std::vector<MenuEntryRef>& entries) {
    if (QMenu* menu = Submenu()) {
        // actions() returns a list of its own, so removing from the menu does not disturb the
        // loop.
        for (QAction* old : menu->actions()) {
            menu->removeAction(old);
            // Later: the pass or a choice may still be running on it.
            old->deleteLater();
        }
    }
    for (const MenuEntryRef& entry : entries) {
        if (entry) Append(new ThemeEntryItem(entry));
    }
    // Null entries are skipped above but kept here; otherwise the next pass would see a difference
    // and rebuild without need.
    shown_ = entries;
}

} // namespace kavio
