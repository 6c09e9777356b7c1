// FloatingWindow: the runtime's floating window type, for the program's tool
// windows (the file-information window, the task viewer). Such a window
// stays above the program's document windows (folder and picture windows),
// however these are clicked, opened or restored, while the program is the
// active one and no modal dialog is up. While another program is in front
// it falls back among the normal windows, so that it never covers that
// program's windows; under a modal dialog it does the same, so that it
// never covers the question the user must answer. A window that must not
// be covered either while the user works in it (a settings window with its
// OK and Cancel, such as Print Settings) is marked with GiveWay: while it is
// the active window the floating windows fall back the same way.
//
// The level is the one the platform's window wrapper calls floating: Qt's
// Qt::WindowStaysOnTopHint, on X11 the window manager's "above" state. It
// follows the application's state and its modal window as they change.
//
// Main thread only; needs the QApplication. Nothing here raises.
#pragma once

class QWidget;

namespace kavio::FloatingWindow {

// Makes the window floating for as long as it lives. Idempotent; a null
// window, or a call without a QApplication, is ignored.
void Keep(QWidget* window);
// The window was made floating with Keep.
bool IsFloating(const QWidget* window);
// Floating windows give way to this window while it is the active one.
// Idempotent; a null window is ignored.
void GiveWay(QWidget* window);
// Whether floating windows stand above the others now: the program is
// active, shows no modal dialog, and its active window is none they give
// way to.
bool AboveNow();

} // namespace kavio::FloatingWindow
