/*
 * Settles at construction whether the background is clear or opaque, then on the first show
 * records the native window, paints and calls Open.
 */
#include "widgets/windows/TransparentWindow.h"

#include "widgets/windows/WindowTranslucency.h"

namespace kavio {

TransparentWindow::TransparentWindow(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                          Qt::WindowDoesNotAcceptFocus) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Must be chosen before the native window exists: it picks the visual.
    translucent_ = WindowTranslucencyAvailable();
    if (translucent_) {
        setAttribute(Qt::WA_TranslucentBackground);
    } else {
        setAutoFillBackground(true);
    }
}

void TransparentWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (opened_) return;
    // Set before Open, so a show event raised inside it does not open twice.
    opened_ = true;
    CocoaWindow = windowHandle();
    repaint();
    Open();
}

} // namespace kavio
