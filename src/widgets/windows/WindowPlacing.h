// WindowPlacing: putting a folder or picture window where its status says.
// The size is always applied; the position only where the status has one.
// A window without a position is left to the window manager, which places
// it on the screen: giving Qt a position, even the one the window has now,
// would make it a position of the user's choice, and a window not yet
// placed by the window manager stands at the screen's corner, its title bar
// above the screen.
//
// A window that comes back (a restored folder window, the information
// window at its stored place) is kept wholly on the screen it comes back
// to: its frame (the window manager's title bar and borders) inside the
// available area of the screen that holds most of it, moved first, then
// made smaller where it is still too large, never below its minimum size.
// The frame is known only once the window manager has framed the window:
// until then the last frame seen on a window of the program stands in, and
// KeepOnScreenOnceFramed places the window again once its own is known.
//
// Main thread only. A null window is ignored; nothing here raises.
#pragma once

#include <QtCore/QSize>
#include <optional>

class QWidget;

namespace kavio::WindowPlacing {

// Sizes the window (its geometry, without the window manager's frame) and
// moves it to left and top, each only when given.
void Place(QWidget* window, std::optional<int> left, std::optional<int> top, QSize size);

// Moves, then shrinks the window so that it and its frame lie wholly on
// the screen that holds most of it (see above); true when it changed.
bool KeepOnScreen(QWidget* window);
// KeepOnScreen now, and once more when the window manager has framed the
// shown window (or, without a frame, after a short while).
void KeepOnScreenOnceFramed(QWidget* window);

} // namespace kavio::WindowPlacing
