/*
 * Drives a slide-in by computing the offset from elapsed clock time rather than from a frame
 * count, so late timer ticks cost smoothness but do not slow the curve. Completion and failure
 * both end in Close.
 */
#include "folderview/panels/PanelOpeningAnimator.h"

#include "core/errors/ErrMng.h"
#include "core/errors/LogMng.h"
#include "core/util/Helpers.h"

#include <algorithm>
#include <cmath>

namespace kavio {

PanelOpeningAnimator::PanelOpeningAnimator(int64_t firstValue, OpeningAnimatedPanel* panel, ClockFn clock)
    : panel_(panel), clock_(std::move(clock)) {
    if (!panel_) return;
    panel_->SetOffsetX(firstValue);
    panel_->SetShouldStokImg(true);
    panel_->Redraw();
    firstVal_ = firstValue;
    startTime_ = clock_() / 1000000.0;
    timer_.setInterval(kFrameMs);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Event_Run(); });
    timer_.start();
}

PanelOpeningAnimator::~PanelOpeningAnimator() { timer_.stop(); }

void PanelOpeningAnimator::Event_Run() {
    try {
        // Capped at 1 so that the base of the power cannot go negative and the last frame gives
        // exactly 0. With a first value of 300, t = 0.1 s gives m = 0.5, a = 0.406 and an offset
        // of 121.
        const double m = std::min(1.0, (clock_() / 1000000.0 - startTime_) / double(kDuration));
        const float a = std::pow(float(1.0 - m), 1.3f);
        if (!panel_) {
            Close();
            return;
        }
        panel_->SetOffsetX(Math::TruncSat(double(float(firstVal_) * a)));
        panel_->Redraw();
        if (!(a > 0)) Close();
    } catch (const std::exception& e) {
        LogMng::AddToLog(QStringLiteral("PanelOpeningAnimator"), ErrMng::MessageOf(e));
        Close();
    }
}

void PanelOpeningAnimator::Close() {
    timer_.stop();
    if (!panel_) return;
    panel_->SetShouldStokImg(false);
    // Dropped so that a second Close only stops the timer.
    panel_ = nullptr;
}

} // namespace kavio
