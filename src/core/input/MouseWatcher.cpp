/*
 * Start builds the watcher, makes it own itself and starts the timer. Each Tick then reads the
 * clock, tests the condition and, when that holds or the deadline has passed, runs at most one
 * callback and stops. Cancel takes the same Stop path without a callback. Stop gives up the
 * self-reference through the main thread's queue, so the timer is not destroyed inside its own
 * signal.
 */
#include "core/input/MouseWatcher.h"

#include "core/threads/MainThreadCallbackExecutor.h"

namespace kavio {

MouseWatcher::MouseWatcher(const QString& waitKind, MivoCallbackRef onCondition, int64_t timeoutMillis,
                           MivoCallbackRef onTimeout, ClockFn clock, std::shared_ptr<const MouseState> mouse)
    : callback_(std::move(onCondition)), waitType_(waitKind), timeoutCallback_(std::move(onTimeout)),
      clock_(clock ? std::move(clock) : SystemClock()), mouse_(mouse ? std::move(mouse) : SystemMouseState()) {
    // An absolute time: with the clock at 2,000,000 and a time-out of 500 the deadline is
    // 2,500,000.
    timeoutMS_ = timeoutMillis > 0 ? clock_() + double(timeoutMillis) * 1000.0 : 0.0;
    QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] { Tick(); });
}

std::shared_ptr<MouseWatcher> MouseWatcher::Start(const QString& waitKind, MivoCallbackRef onCondition,
                                                  int64_t timeoutMillis, MivoCallbackRef onTimeout, int periodMillis,
                                                  ClockFn clock, std::shared_ptr<const MouseState> mouse) {
    std::shared_ptr<MouseWatcher> w(new MouseWatcher(waitKind, std::move(onCondition), timeoutMillis,
                                                     std::move(onTimeout), std::move(clock), std::move(mouse)));
    w->selfLocker_ = w;
    // The first tick compares against this point, so a pointer that has not moved since Start
    // already counts as stopped.
    w->lastPoint_ = w->mouse_->Position();
    w->watching_ = true;
    w->timer_.setSingleShot(false);
    w->timer_.start(std::max(0, periodMillis));
    return w;
}

bool MouseWatcher::ConditionHolds(double now) {
    const bool down = mouse_->ButtonDown();
    if (waitType_.compare(QLatin1String("mousedown"), Qt::CaseInsensitive) == 0) return down;
    if (waitType_.compare(QLatin1String("mouseup"), Qt::CaseInsensitive) == 0) return !down;
    if (waitType_.compare(QLatin1String("mousepress"), Qt::CaseInsensitive) == 0) {
        if (!down) {
            // A release seen at a tick discards the time gathered, so the next press counts from
            // the start.
            pressStartMS_ = 0;
            return false;
        }
        // Timing begins at the tick that first sees the button down. Seen at 1,000,000 with the
        // 750 default, the press holds at the first tick later than 1,750,000.
        if (pressStartMS_ > 0) return now - pressStartMS_ > double(MinPressMilisec) * 1000.0;
        pressStartMS_ = now;
        return false;
    }
    if (waitType_.compare(QLatin1String("mousestop"), Qt::CaseInsensitive) == 0) {
        const Coordinates::sPoint p = mouse_->Position();
        const bool still = p == lastPoint_;
        lastPoint_ = p;
        return still;
    }
    return false;
}

void MouseWatcher::Tick() {
    if (!watching_) return;
    const auto keep = selfLocker_; // a callback may cancel or drop the watcher
    const double now = clock_();
    const bool timedOut = timeoutMS_ > 0 && now > timeoutMS_;
    // Tested even past the deadline: when both are true on one tick, the condition's callback runs
    // and the time-out's does not.
    const bool holds = ConditionHolds(now);
    if (holds) {
        if (callback_) callback_->Execute(false, nullptr);
    } else if (timedOut) {
        if (timeoutCallback_) timeoutCallback_->Execute(false, nullptr);
    }
    if (holds || timedOut) Stop();
}

void MouseWatcher::Cancel() { Stop(); }

void MouseWatcher::Stop() {
    pressStartMS_ = 0;
    timeoutMS_ = 0;
    timer_.stop();
    watching_ = false;
    // Already empty if the callback cancelled the watcher, so the second Stop posts nothing.
    if (selfLocker_) {
        // Released on a later turn of the event loop, never inside the
        // timer's own signal.
        MainThreadCallbackExecutor::Post([held = std::move(selfLocker_)] {});
    }
}

} // namespace kavio
