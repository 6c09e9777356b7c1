// FolderMenuItems: the items of the menu bar a folder window shows, by name:
// the 169 names the window looks up (menu titles, items, submenus and
// separators, menus in bar order, items in menu order), the five names of
// groups of same-named items addressed by index (FileExchangeTo,
// FileLabelItem, MPicFilterItem, MPicPluginItem, MPlaceDir), and the one
// typed lookup that stands for an accessor per name.
//
// Find reads the bar it is given, finds the item of the name (letter case
// ignored) and index, and answers it as T: nullptr when the bar holds no such
// item; NilObjectException when there is no bar; IllegalCastException when
// the item is of another class than T.
//
// Main thread only (the bar's items are widgets' actions).
#pragma once

#include "runtime/menus/MenuBar.h"
#include "runtime/menus/MenuItem.h"
#include "runtime/menus/Menus.h"

#include <QtCore/QString>
#include <cstdint>
#include <vector>

namespace kavio::FolderMenuItems {

// The 169 names, in bar order.
const std::vector<const char*>& Names();
// Whether the name is one of the five groups (letter case ignored).
bool IsGroup(const QString& name);

[[noreturn]] void ThrowNoBar(const QString& name);

template <class T = MenuItem>
T* Find(const MenuBar* bar, const QString& name, int64_t index = 0) {
    if (!bar) ThrowNoBar(name);
    MenuItem* item = bar->Find(name, index);
    if (!item) return nullptr;
    if (auto* typed = dynamic_cast<T*>(item)) return typed;
    Menus::ThrowWrongClass(name);
}

} // namespace kavio::FolderMenuItems
