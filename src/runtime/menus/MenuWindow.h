// MenuWindow: a window's share of the menus: its table of command handlers
// (bound by item name when the window is made) and its own enabling step,
// run in every enabling pass while the window is the front window. Made on
// first request as a child of the window, so it lives and dies with it.
//
// Main thread only. Nothing here raises.
#pragma once

#include "runtime/menus/MenuHandlers.h"

#include <QtCore/QObject>
#include <functional>

class QWidget;

namespace kavio {

class MenuWindow : public QObject {
    Q_OBJECT
public:
    // The window's menu share, made now when it has none; nullptr for nullptr.
    static MenuWindow* For(QWidget* window);
    // The window's menu share; nullptr when it has none.
    static MenuWindow* Find(const QWidget* window);

    MenuHandlers Handlers;
    // The window's enabling step; empty for none.
    std::function<void()> Enabler;

private:
    explicit MenuWindow(QWidget* window);
};

} // namespace kavio
