/*
 * Changes flags on both the widget and its existing native window, because overrideWindowFlags
 * alone updates only what the widget records.
 */
#include "runtime/WindowFlags.h"

#include <QtGui/QWindow>
#include <QtWidgets/QWidget>

namespace kavio::WindowFlags {

void Change(QWidget* widget, Qt::WindowFlags flags) {
    if (!widget || widget->windowFlags() == flags) return;
    if (QWindow* handle = widget->windowHandle()) {
        widget->overrideWindowFlags(flags);
        handle->setFlags(flags);
    } else {
        widget->setWindowFlags(flags);
    }
}

} // namespace kavio::WindowFlags
