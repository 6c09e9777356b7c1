// ViewerBaseWindowIF: the folder window as its controller (ViewerInterface)
// sees it, and ViewerWindowFactory, through which the controller makes its
// window. The folder window (a QWidget in a higher library) implements the
// interface and registers its maker at start-up; tests register fakes.
//
// Ownership: a made window has no parent and belongs to the controller that
// made it, which lets go of it with QObject::deleteLater (never delete). The
// window holds its controller in turn from Init until its close handler runs,
// which drops that reference; the controller breaks the cycle from its side by
// forgetting the window before it closes it.
//
// Close handler contract: when the window closes and it is still its
// controller's window (ViewerInterface::ViewerWindow() is this window's
// widget), it closes the controller (ViewerInterface::Close); a window the
// controller has already let go of closes alone.
//
// Everything here belongs to the main thread. Errors of the window pass to
// the controller, which lets them reach its caller (a redraw logs them).
#pragma once

#include "core/geometry/Coordinates.h"
#include "viewers/status/ViewerWindowStatus.h"

#include <cstdint>
#include <functional>
#include <memory>

class QWidget;

namespace kavio {

class ViewerInterface;

class ViewerBaseWindowIF {
public:
    virtual ~ViewerBaseWindowIF() = default;

    // The window itself: shown, hidden, closed and released by the
    // controller. Never nullptr while the object lives.
    virtual QWidget* Widget() = 0;

    // Binds the window to its controller (kept until the window closes) and
    // raises the window's ViewerOpen. Called once, right after making it.
    virtual void Init(const std::shared_ptr<ViewerInterface>& controller) = 0;
    // True once the window is closed (its native window gone).
    virtual bool IsClosed() const = 0;
    // The controller's state changed: the window applies it to its members,
    // shows itself when hidden and restarts its preview loader.
    virtual void ViewerStatusChanged(const ViewerWindowStatusRef& status) = 0;
    // A full redraw: the window redraws its panels too.
    virtual void ViewerRedrawRequired(const ViewerWindowStatusRef& status) = 0;
    // The items now visible: the first 1-based number and the count; all
    // zero when the window cannot tell.
    virtual Coordinates::sRange RequestViewRange() = 0;
    // The grid's columns (w) and visible rows (h); all zero when it cannot tell.
    virtual Coordinates::sSize RequestViewCount() = 0;
    // Repaints the cell of the item at the 1-based number.
    virtual void RequestFileViewRedraw(int64_t index) = 0;
};

namespace ViewerWindowFactory {
// A new folder window, unbound. Owned as said above.
using Maker = std::function<ViewerBaseWindowIF*()>;
// An empty function removes the maker.
void SetMaker(Maker maker);
bool HasMaker();
// A new window; nullptr, with an error log line, while no maker is
// registered. Errors of the maker pass to the caller.
ViewerBaseWindowIF* Make();
} // namespace ViewerWindowFactory

} // namespace kavio
