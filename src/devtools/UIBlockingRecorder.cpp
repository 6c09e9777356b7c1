/*
 * Turns the gaps between timer ticks into a ring of values and reads the ring back as a longest
 * wait or as a drawing. Start sizes the ring and resets the index and the clock reading; each
 * timeout then runs Event_Action, which stores through RecValue. RecIndex_ counts on without
 * wrapping, and its remainder by the ring's size is the slot, so LongestMs and Plot both work out
 * from it where the oldest value lies.
 */
#include "devtools/UIBlockingRecorder.h"

#include "core/util/Helpers.h"
#include "runtime/RuntimeException.h"

#include <QtGui/QPainter>
#include <algorithm>
#include <cmath>

namespace kavio {

UIBlockingRecorder::UIBlockingRecorder(QObject* parent, ClockFn clock)
    : QTimer(parent), clock_(clock ? std::move(clock) : SystemClock()) {
    // Coarse timers may fire up to 5 % early or late, which would read as
    // lateness of the event loop.
    setTimerType(Qt::PreciseTimer);
    connect(this, &QTimer::timeout, this, &UIBlockingRecorder::Event_Action);
}

void UIBlockingRecorder::Start(int periodMs, int count) {
    if (periodMs < 1) {
        throw InvalidArgumentException(
            QStringLiteral("UIBlockingRecorder.Start: the period must be at least 1 ms, not %1").arg(periodMs));
    }
    setInterval(periodMs);
    Interval_ = periodMs;
    // A negative count empties the ring, and RecValue then stores nothing. Values kept from an
    // earlier run are still drawn by Plot until overwritten, but LongestMs passes over them
    // because RecIndex_ restarts at 0.
    Rec_.resize(count >= 0 ? size_t(count) + 1 : 0, 0.0);
    LastMS_ = clock_();
    RecIndex_ = 0;
    setSingleShot(false);
    start();
}

void UIBlockingRecorder::Stop() { stop(); }

void UIBlockingRecorder::Event_Action() {
    const double now = clock_();
    double elapsed = (now - LastMS_) / 1000.0;
    // Interval_ is at least 1 once started; a tick before any Start has
    // nothing to measure against.
    if (Interval_ > 0) {
        // At a period of 100, a wait of 350 is stored as -1, -1, 150, which LongestMs adds up to
        // 350 again. A wait of exactly 200 stays one value.
        while (elapsed > 2 * Interval_) {
            RecValue(-1);
            elapsed -= Interval_;
        }
    }
    RecValue(elapsed);
    LastMS_ = now;
    Q_EMIT Action(this);
}

void UIBlockingRecorder::RecValue(double value) {
    if (Rec_.empty()) return;
    const size_t index = size_t(RecIndex_ % int64_t(Rec_.size()));
    Rec_[index] = value;
    ++RecIndex_;
}

double UIBlockingRecorder::LongestMs() const {
    const int64_t n = int64_t(Rec_.size());
    // Counts only what this run has stored. With an empty ring it is 0, so the loop never reaches
    // the remainder by n.
    const int64_t held = std::min(RecIndex_, n);
    double longest = 0;
    double pending = 0;
    for (int64_t s = RecIndex_ - held; s < RecIndex_; ++s) {
        const double v = Rec_[size_t(s % n)];
        if (v < 0) {
            pending += Interval_;
            continue;
        }
        longest = std::max(longest, pending + v);
        pending = 0;
    }
    return longest;
}

QColor UIBlockingRecorder::ValueColor(double value, double periodMs) {
    // At a period of 100, a value of 150 gives t = 0.5 and the colour (229, 102, 102); from 200 up
    // it is full red.
    const double t = periodMs > 0 ? Math::BetweenDbl(value / periodMs - 1.0, 0.0, 1.0) : 0.0;
    const auto mix = [t](int onTime, int late) { return int(std::trunc((1.0 - t) * onTime + t * late)); };
    const QColor a = QColor::fromRgb(kOnTimeColor);
    const QColor b = QColor::fromRgb(kLateColor);
    return QColor(mix(a.red(), b.red()), mix(a.green(), b.green()), mix(a.blue(), b.blue()));
}

void UIBlockingRecorder::Plot(QPainter* g, int width, int height) const {
    if (!g) return;
    const int64_t n = int64_t(Rec_.size());
    const double period = interval();
    for (int64_t i = 0; i < n; ++i) {
        // The slot due to be overwritten next holds the oldest value, so drawing starts there and
        // ends with the newest at x = width - 1. A stored value keeps the same s as RecIndex_
        // grows, which is why its tick mark moves left with it.
        const int64_t s = RecIndex_ + i;
        const double v = Rec_[size_t(s % n)];
        const int64_t x = int64_t(width) - n + i;
        if (x < 0) continue; // left of the surface
        if (s % kTickMarkEvery == 0) {
            g->setPen(QColor::fromRgb(kTickMarkColor));
            g->drawLine(int(x), 0, int(x), kTickMarkHeight);
        }
        g->setPen(ValueColor(v, period));
        g->drawLine(int(x), kTickMarkHeight, int(x), height);
    }
}

} // namespace kavio
