/*
 * Wraps a QTimer as a TickTimer and runs OnTimeout under the error guard at each tick.
 */
#include "folderview/window/TickTimer.h"

#include "core/errors/ErrMng.h"

#include <QtCore/QTimer>

namespace kavio {

namespace {

class QtTickTimer : public TickTimer {
public:
    QtTickTimer() {
        timer_.setSingleShot(true);
        QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] {
            // OnTimeout is looked up at the tick, so it may be set or replaced after Start; an
            // empty one makes the tick do nothing.
            if (!OnTimeout) return;
            ErrMng::RunGuarded([this] {
                OnTimeout();
                return true;
            });
        });
    }
    void Start(int ms) override { timer_.start(ms); }
    void Stop() override { timer_.stop(); }
    void SetInterval(int ms) override { timer_.setInterval(ms); }
    bool IsActive() const override { return timer_.isActive(); }
    int Interval() const override { return timer_.interval(); }

private:
    // As a member it is destroyed with this object, which also ends the connection whose lambda
    // holds this.
    QTimer timer_;
};

} // namespace

std::unique_ptr<TickTimer> TickTimer::NewQtTimer() { return std::make_unique<QtTickTimer>(); }

} // namespace kavio
