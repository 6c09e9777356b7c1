#include "widgets/windows/WindowFront.h"

#include <QtWidgets/QWidget>

namespace kavio::WindowFront {

void ShowInFront(QWidget* window) {
    if (!window) return;
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace kavio::WindowFront
