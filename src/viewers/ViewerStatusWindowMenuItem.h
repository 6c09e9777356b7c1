// ViewerStatusWindowMenuItem: a Window-menu item bound to the current status
// of one tab of a folder window or a picture viewer. Choosing it brings that
// window forward with the tab made current (the registries find the tab by
// the very status object).
//
// The item holds the status weakly and never keeps it alive: once the tab is
// closed and the status gone, the item is disabled and choosing it does
// nothing. An item made on nullptr is invisible and disabled.
//
// Main thread only. Nothing is caught: errors of the activation pass to the
// menu dispatch (the registries log their own failures and answer false).
#pragma once

#include "runtime/menus/MenuItem.h"
#include "viewers/status/ItemStatus.h"

#include <memory>

namespace kavio {

class ViewerStatusWindowMenuItem : public MenuItem {
    Q_OBJECT
public:
    // Shows the status's display name; invisible for nullptr.
    explicit ViewerStatusWindowMenuItem(const ItemStatusRef& status, QObject* parent = nullptr);

    // The bound status.
    std::weak_ptr<ItemStatus> StRef;

    // Runs when the item is chosen. True when the status is gone (nothing done); false
    // after asking the registry of its kind to activate it, whatever that
    // answered.
    bool Event_Action();
    // Disabled when invisible or without status; else enabled while the
    // status exists.
    void Event_EnableMenu();

    void EnableMenu() override { Event_EnableMenu(); }
    bool Action() override { return Event_Action(); }
};

} // namespace kavio
