// MIAutoHidden: a menu item that hides itself every time the menus are
// enabled, so that it shows only where a window's menu enabling makes it
// visible again (and may enable and retitle it). The runtime's enabling
// pass runs EnableMenu, the item class's step, before the application's and
// the front window's.
#pragma once

#include "runtime/menus/MenuItem.h"

#include <QtCore/QString>

namespace kavio {

class MIAutoHidden : public MenuItem {
    Q_OBJECT
public:
    // The item remembers the text it is made with in DefaultText.
    explicit MIAutoHidden(const QString& text = QString(), QObject* parent = nullptr);

    // Restores DefaultText (when not empty), then hides the item.
    void EnableMenu() override;
    // Whether this class handles the named menu-item event ("EnableMenu").
    bool IsEventImplemented(const QString& eventName) const;

    // The text taken back at every menu enabling; empty leaves the text alone.
    QString DefaultText;
};

} // namespace kavio
