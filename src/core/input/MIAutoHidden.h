// MIAutoHidden: a menu item that hides itself every time the menus are
// enabled, so that it shows only where a window's menu enabling makes it
// visible again (and may enable and retitle it). The menu bar calls
// EnableMenu before the front window's own enabling step.
#pragma once

#include <QtGui/QAction>
#include <QtCore/QString>

namespace kavio {

class MIAutoHidden : public QAction {
    Q_OBJECT
public:
    // The item remembers the text it is made with in DefaultText.
    explicit MIAutoHidden(const QString& text = QString(), QObject* parent = nullptr);

    // Restores DefaultText (when not empty), then hides the item.
    void EnableMenu();
    // Whether this class handles the named menu-item event ("EnableMenu").
    bool IsEventImplemented(const QString& eventName) const;

    // The text taken back at every menu enabling; empty leaves the text alone.
    QString DefaultText;
};

} // namespace kavio
