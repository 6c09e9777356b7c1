/*
 * Restores, shows, raises and activates a window, in that order.
 */
#include "widgets/windows/WindowFront.h"

#include <QtWidgets/QWidget>

namespace kavio::WindowFront {

void Restore(QWidget* window) {
    // Clears one bit only: minimized plus maximized becomes maximized.
    if (window && window->isMinimized()) window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
}

void ShowInFront(QWidget* window) {
    if (!window) return;
    Restore(window);
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace kavio::WindowFront
