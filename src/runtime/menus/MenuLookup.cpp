/*
 * Takes a snapshot of a bar's items, grouped by case-folded name, and of the front window, then
 * answers lookups and enabling calls from it. The enabling calls go through Served, which asks
 * Menus::IsServed about that same window throughout. Entries are guarded pointers, so deleted
 * items drop out of the answers.
 */
#include "runtime/menus/MenuLookup.h"

#include "runtime/RuntimeException.h"
#include "runtime/menus/MenuBar.h"
#include "runtime/menus/MenuWindow.h"
#include "runtime/menus/Menus.h"

namespace kavio {

MenuLookup::MenuLookup() : MenuLookup(Menus::CurrentBar()) {}

MenuLookup::MenuLookup(MenuBar* bar) : window_(MenuWindow::Find(Menus::FrontWindow())) {
    // With no bar the index stays empty: Find answers nullptr and Need raises.
    if (!bar) return;
    const QList<MenuItem*> items = bar->AllItems();
    byName_.reserve(items.size());
    for (MenuItem* item : items) byName_[item->Name().toCaseFolded()].append(item);
}

MenuItem* MenuLookup::Find(const QString& name) const {
    const auto it = byName_.constFind(name.toCaseFolded());
    if (it == byName_.constEnd()) return nullptr;
    // Display order decides between items of one name; if the first was deleted, the next living
    // one answers.
    for (const QPointer<MenuItem>& item : *it) {
        if (item) return item.data();
    }
    return nullptr;
}

MenuItem* MenuLookup::Find(const QString& name, int64_t index) const {
    const auto it = byName_.constFind(name.toCaseFolded());
    if (it == byName_.constEnd()) return nullptr;
    for (const QPointer<MenuItem>& item : *it) {
        if (item && item->Index == index) return item.data();
    }
    return nullptr;
}

MenuItem& MenuLookup::Need(const QString& name) const {
    if (MenuItem* item = Find(name)) return *item;
    throw NilObjectException(QStringLiteral("menu item ") + name + QStringLiteral(" not found"));
}

MenuItem& MenuLookup::Need(const QString& name, int64_t index) const {
    if (MenuItem* item = Find(name, index)) return *item;
    throw NilObjectException(QStringLiteral("menu item ") + name + QLatin1Char('(') + QString::number(index) +
                             QStringLiteral(") not found"));
}

bool MenuLookup::Served(const MenuItem& item) const { return Menus::IsServed(item, window_); }

void MenuLookup::Enable(MenuItem& item) const {
    // An unserved item keeps its present state here, whereas SetEnabled with true switches it off.
    if (Served(item)) item.setEnabled(true);
}

void MenuLookup::SetEnabled(MenuItem& item, bool on) const { item.setEnabled(on && Served(item)); }

void MenuLookup::EnableIf(MenuItem& item, bool condition) const {
    if (condition) Enable(item);
}

} // namespace kavio
