// MouseState: where the pointer is and whether the button is down, behind a
// small interface so that code polling the mouse is tested without one.
// SystemMouseState() on the main thread; a ScriptedMouseState from any thread.
#pragma once

#include "core/geometry/Coordinates.h"

#include <atomic>
#include <memory>
#include <mutex>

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

// A mouse set by hand: tests and scripted runs.
class ScriptedMouseState : public MouseState {
public:
    bool ButtonDown() const override { return down_.load(); }
    Coordinates::sPoint Position() const override {
        std::lock_guard lock(mutex_);
        return position_;
    }
    void SetButtonDown(bool down) { down_.store(down); }
    void SetPosition(Coordinates::sPoint position) {
        std::lock_guard lock(mutex_);
        position_ = position;
    }

private:
    std::atomic<bool> down_{false};
    mutable std::mutex mutex_;
    Coordinates::sPoint position_;
};

} // namespace kavio
