/*
 * Finds a window's menu share among its direct children only, so a share held by a nested child
 * widget is never taken for the window's own.
 */
#include "runtime/menus/MenuWindow.h"

#include <QtWidgets/QWidget>

namespace kavio {

MenuWindow::MenuWindow(QWidget* window) : QObject(window) {}

MenuWindow* MenuWindow::For(QWidget* window) {
    if (!window) return nullptr;
    if (MenuWindow* found = Find(window)) return found;
    return new MenuWindow(window);
}

MenuWindow* MenuWindow::Find(const QWidget* window) {
    return window ? window->findChild<MenuWindow*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

} // namespace kavio
