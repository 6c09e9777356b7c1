// WindowFront: bringing a window to the user, as opening a document or
// choosing a window from the Window menu does: shown, raised above the
// program's other windows and made the active window, so that the keys go
// to it and the window manager puts it in front.
//
// Main thread only. A null window is ignored; nothing here raises.
#pragma once

class QWidget;

namespace kavio::WindowFront {

// Shows the window, raises it and activates it.
void ShowInFront(QWidget* window);

} // namespace kavio::WindowFront
