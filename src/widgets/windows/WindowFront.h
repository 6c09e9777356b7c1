// WindowFront: bringing a window to the user, as opening a document or
// choosing a window from the Window menu does: a minimized window restored
// (keeping its maximized or full-screen state), shown, raised above the
// program's other windows and made the active window, so that the keys go to
// it and the window manager puts it in front. A minimized window has no place
// on the screen: raising or activating it alone changes nothing the user
// sees.
//
// Main thread only. A null window is ignored; nothing here raises.
#pragma once

class QWidget;

namespace kavio::WindowFront {

// Restores the window when it is minimized, shows it, raises it and
// activates it.
void ShowInFront(QWidget* window);
// Restores the window when it is minimized, into the state it had before.
void Restore(QWidget* window);

} // namespace kavio::WindowFront
