// TornOffPlace: where a tab dropped away from every tab bar opens its new
// window (a folder window's or a picture window's tab): where it was
// dropped. The new window, of the same kind as the window of the bar it
// left, stands with its first tab under the pointer, kGrip pixels into its
// bar, and its frame (the window manager's title bar and borders, measured
// on the window it left) wholly on the screen of the drop, when it fits.
//
// Main thread only. Reads the pointer's position (the drop has just
// happened); nothing here raises.
#pragma once

#include "core/geometry/Coordinates.h"

#include <QtCore/QSize>

namespace kavio {

class MivoTabBar;

namespace TornOffPlace {

// How far into the tab bar the pointer holds the new window: into its
// first tab.
constexpr int kGrip = 40;

// The left and top (the window's geometry, without the frame) of the new
// window for a tab dropped from `bar`; `size` is the new window's size.
Coordinates::sPoint Position(const MivoTabBar& bar, QSize size);

} // namespace TornOffPlace
} // namespace kavio
