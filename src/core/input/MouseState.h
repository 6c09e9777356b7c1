// MouseState: where the pointer is and whether the button is down, behind a
// small interface so that code polling the mouse is tested without one.
#pragma once

#include "core/geometry/Coordinates.h"

#include <memory>

namespace kavio {

class MouseState {
public:
    virtual ~MouseState() = default;
    virtual bool ButtonDown() const = 0;
    // The pointer on the screen, in global coordinates.
    virtual Coordinates::sPoint Position() const = 0;
};

// The application's view of the mouse: the pointer from QCursor, the buttons
// as last reported to the application's windows (a desktop session offers no
// global button query outside them).
std::shared_ptr<const MouseState> SystemMouseState();

} // namespace kavio
