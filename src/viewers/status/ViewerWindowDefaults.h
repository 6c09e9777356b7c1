// The class-wide defaults of folder windows and the placing of their windows
// on the screens; the inside of ViewerWindowStatus. Main thread only.
#pragma once

#include "core/geometry/Coordinates.h"

#include <cstdint>

namespace kavio::WindowDefaults {

struct Values {
    int64_t containerWidth = 980;
    int64_t containerHeight = 720;
    int64_t previewboxSize = 250;
    bool sidebarVisible = true;
    int64_t sidebarWidth = 240;
    bool tabbarVisible = true;
    bool toolbarVisible = true;
    // A window was made the standard (or its size was read from the
    // preferences): new windows take the default size.
    bool sizeChosen = false;
};
Values& Shared();

struct Size {
    int64_t w = 0, h = 0;
};
// The size of a new window: the default size fitted to the main screen's
// available area once one was chosen, else 70 % x 80 % of that area
// (computed in double precision, truncated).
Size NewWindowSize();

// The content rectangle of a restored window moved and sized so that the
// window is usable and wholly visible: the screen whose available area holds
// most of it (else the primary) is used; the width lies in 200 .. available
// width, the height in 150 .. available height - 20; the left edge lies in
// the area and the top at least 20 below its top, with right and bottom
// edges inside it.
Coordinates::sRect KeepOnScreen(const Coordinates::sRect& content);

} // namespace kavio::WindowDefaults
