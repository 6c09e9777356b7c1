// WindowList: the program's open windows from front to back. Qt keeps no
// stacking order of its own, so the list follows what the user and the
// program do: a window that is shown or activated (clicked, raised through
// activateWindow) moves to the front; a closed or destroyed window leaves
// the list. A window hidden without being closed stays open: it keeps its
// place and only Open() lists it. It is the one list of the whole program:
// the front folder window, tab drags and the scripts' window access all read
// it.
//
// The close rule: the application's rule for a window about to close on a
// command of the program itself (closing the last document window quits,
// saving while the window still stands); the window's own close button goes
// through the application's close handling instead.
//
// Counted: top-level widgets (QWidget::isWindow) other than pop-up menus,
// tool tips, splash screens and the desktop, and other than windows marked
// with SetIgnored (floating drag pictures). Windows already visible when the
// tracking starts enter in Qt's order with the active one in front.
//
// Main thread only; needs the QApplication. Nothing here raises.
#pragma once

#include <QtCore/QList>
#include <functional>

class QWidget;

namespace kavio::WindowList {

// Starts following the application's windows. Called at start-up; every
// other function starts it as well, so calling it is optional. Idempotent.
void Install();

// The visible windows, the front one first.
QList<QWidget*> FrontToBack();
// Every open window, hidden ones included, the front one first (a hidden
// window stands where it stood when it was hidden).
QList<QWidget*> Open();
// The front window; nullptr when no window is open.
QWidget* FrontWindow();

// Moves a visible window to the front of the list, for a window the program
// brought forward without activating it. A window that does not count is
// ignored.
void BringToFront(QWidget* window);

// Marks a window that never counts (or counts again), wherever it stands.
void SetIgnored(QWidget* window, bool ignored);
bool IsIgnored(const QWidget* window);

// The close rule (see above): false when the window must stay open (the quit
// it started was cancelled). The application installs it; none: true.
using CloseRule = std::function<bool(QWidget* window)>;
void SetCloseRule(CloseRule rule);
bool MayClose(QWidget* window);

} // namespace kavio::WindowList
