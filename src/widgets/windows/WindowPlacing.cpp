#include "widgets/windows/WindowPlacing.h"

#include <QtWidgets/QWidget>

namespace kavio::WindowPlacing {

void Place(QWidget* window, std::optional<int> left, std::optional<int> top, QSize size) {
    if (!window) return;
    if (!left && !top) {
        if (size != window->size()) window->resize(size);
        return;
    }
    QRect now = window->geometry();
    if (left) now.moveLeft(*left);
    if (top) now.moveTop(*top);
    now.setSize(size);
    if (now != window->geometry()) window->setGeometry(now);
}

} // namespace kavio::WindowPlacing
