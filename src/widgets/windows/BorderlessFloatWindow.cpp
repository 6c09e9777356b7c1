/*
 * Sets up a tool window shown without activation and records its native window.
 */
#include "widgets/windows/BorderlessFloatWindow.h"

namespace kavio {

BorderlessFloatWindow::BorderlessFloatWindow(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus) {
    setAttribute(Qt::WA_ShowWithoutActivating);
}

void BorderlessFloatWindow::Show() {
    show();
    raise();
}

void BorderlessFloatWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The guarded pointer turns null if that window dies; a later show refills it.
    if (!CocoaWindow) CocoaWindow = windowHandle();
}

} // namespace kavio
