/*
 * Asks Qt for the buttons and the pointer at every call and keeps no state, so one shared instance
 * serves all callers.
 */
#include "core/input/MouseState.h"

#include <QtGui/QCursor>
#include <QtGui/QGuiApplication>

namespace kavio {

namespace {

class SystemMouse : public MouseState {
public:
    // Any button counts, the right or middle one too.
    bool ButtonDown() const override { return QGuiApplication::mouseButtons() != Qt::NoButton; }
    Coordinates::sPoint Position() const override {
        const QPoint p = QCursor::pos();
        return Coordinates::sPoint{p.x(), p.y()};
    }
};

} // namespace

std::shared_ptr<const MouseState> SystemMouseState() {
    static const auto mouse = std::make_shared<SystemMouse>();
    return mouse;
}

} // namespace kavio
