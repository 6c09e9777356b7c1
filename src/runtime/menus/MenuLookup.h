// MenuLookup: the items of the application's bar by name, indexed once, for
// an enabling step that addresses many items in one pass, with the three
// ways such a step changes an item's enabled state. An item that nothing
// serves (no handler of its name in the front window or the application, and
// no submenu: its command or service is not there yet) is never switched on
// by these; a switch-off always applies.
//
// Made at the start of a step and dropped at its end: items added to the bar
// later are not in the index, and an item deleted meanwhile is treated as
// absent.
//
// Main thread only. Need raises NilObjectException for an item the bar does
// not hold (or when there is no bar); nothing else raises.
#pragma once

#include "runtime/menus/MenuItem.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <cstdint>

namespace kavio {

class MenuBar;
class MenuWindow;

class MenuLookup {
public:
    // Indexes the application's bar (Menus::CurrentBar) and notes the front
    // window's handlers.
    MenuLookup();
    // Indexes this bar.
    explicit MenuLookup(MenuBar* bar);

    // The first item of the name (ignoring case), or the one of the name with
    // that Index; nullptr for none.
    MenuItem* Find(const QString& name) const;
    MenuItem* Find(const QString& name, int64_t index) const;
    // The same, raising NilObjectException for none.
    MenuItem& Need(const QString& name) const;
    MenuItem& Need(const QString& name, int64_t index) const;

    // Whether a command of the item's name can run now (see above).
    bool Served(const MenuItem& item) const;
    // Switches the item on when it is served.
    void Enable(MenuItem& item) const;
    // Sets the item's enabled state to `on` (on only when served).
    void SetEnabled(MenuItem& item, bool on) const;
    // Switches the item on when `condition` holds and it is served; else
    // leaves it as it is.
    void EnableIf(MenuItem& item, bool condition) const;

    // The same by name: Need, then the operation.
    void Enable(const QString& name) const { Enable(Need(name)); }
    void SetEnabled(const QString& name, bool on) const { SetEnabled(Need(name), on); }
    void EnableIf(const QString& name, bool condition) const { EnableIf(Need(name), condition); }

private:
    QHash<QString, QList<QPointer<MenuItem>>> byName_; // case-folded name -> items in display order
    const MenuWindow* window_ = nullptr;
};

} // namespace kavio
