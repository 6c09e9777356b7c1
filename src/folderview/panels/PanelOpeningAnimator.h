// PanelOpeningAnimator: slides the thumbnail panel's content in from the
// right when it opens: the panel's OffsetX falls from a first value to 0
// within 0.2 s on an ease-out curve, offset = trunc(first x (1 - t / 0.2)^1.3)
// in single precision, with a repaint every 10 ms. While it runs the panel's
// ShouldStokImg is set; it always ends with Close, which clears it and lets
// the panel go.
//
// A main-thread QTimer over an injectable clock (the panel is a widget). The
// panel owns the animator and calls Close (or destroys it) before it goes;
// destroying the animator stops it without touching the panel. A failure
// inside a frame is logged and ends the animation through Close.
#pragma once

#include "runtime/Clock.h"
#include "folderview/panels/OpeningAnimatedPanel.h"

#include <QtCore/QTimer>
#include <cstdint>

namespace kavio {

class PanelOpeningAnimator {
public:
    static constexpr int kFrameMs = 10;
    static constexpr float kDuration = 0.2f;

    // With a panel: sets its offset to `firstValue`, its ShouldStokImg, asks
    // for a repaint and starts. Without one, does nothing and never starts.
    PanelOpeningAnimator(int64_t firstValue, OpeningAnimatedPanel* panel, ClockFn clock = SystemClock());
    ~PanelOpeningAnimator();
    PanelOpeningAnimator(const PanelOpeningAnimator&) = delete;
    PanelOpeningAnimator& operator=(const PanelOpeningAnimator&) = delete;

    // One frame: the offset for the time now and a repaint; Close after the
    // frame that shows 0.
    void Event_Run();
    // Stops; when the panel is set, clears its ShouldStokImg and drops it.
    void Close();

    bool IsRunning() const { return timer_.isActive(); }
    OpeningAnimatedPanel* Panel() const { return panel_; }
    int64_t FirstVal() const { return firstVal_; }
    // The clock at the start, in seconds.
    double StartTime() const { return startTime_; }

private:
    QTimer timer_;
    OpeningAnimatedPanel* panel_ = nullptr;
    const ClockFn clock_;
    int64_t firstVal_ = 0;
    double startTime_ = 0;
};

} // namespace kavio
