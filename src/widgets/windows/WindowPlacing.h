// WindowPlacing: putting a folder or picture window where its status says.
// The size is always applied; the position only where the status has one.
// A window without a position is left to the window manager, which places
// it on the screen: giving Qt a position, even the one the window has now,
// would make it a position of the user's choice, and a window not yet
// placed by the window manager stands at the screen's corner, its title bar
// above the screen.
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

} // namespace kavio::WindowPlacing
