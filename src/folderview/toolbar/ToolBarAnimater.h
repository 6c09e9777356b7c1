// ToolBarAnimater: lets the toolbar items glide to their new places when the
// order of the bar changes. It records every item's left edge before and
// after the store lays the items out again, then every 30 ms moves each
// item's Left linearly from the first value to the second over 200 ms and
// has the store redraw one bar. The step that reaches the end draws the final
// places and closes the animation.
//
// The store (ToolBarDB::UpdateWithAnimation) makes, starts and owns one
// animation at a time; the animation refers back to the store without owning
// it, and holds the items it moves (as keys of its two tables) until Close.
// A closed animation does nothing more. Time comes from an injectable clock
// (microseconds). Main thread only; the timer fires on the main event loop.
#pragma once

#include "folderview/toolbar/ToolBarItemView.h"
#include "folderview/toolbar/ToolBarViewIF.h"
#include "runtime/Clock.h"

#include <QtCore/QTimer>
#include <memory>
#include <unordered_map>

namespace kavio {

class ToolBarDB;

class ToolBarAnimater : public std::enable_shared_from_this<ToolBarAnimater> {
public:
    static constexpr int kPeriodMs = 30;
    static constexpr double kDurationUs = 200000.0;

    ToolBarAnimater(ToolBarDB* store, ClockFn clock = SystemClock());
    ~ToolBarAnimater();
    ToolBarAnimater(const ToolBarAnimater&) = delete;
    ToolBarAnimater& operator=(const ToolBarAnimater&) = delete;

    // Records every item's current Left as the start (SetStart) or the
    // finish (SetFinish).
    void SetStart();
    void SetFinish();
    // Starts for the bar: the store's automatic layout goes off, the first
    // step comes one period later. Nothing without bar, store or both records.
    void Run(ToolBarViewIF* bar);
    // One step (the timer's action).
    void Event_Action();
    // Stops, turns the store's automatic layout back on and lets go of the
    // store, the bar and the records. The items keep their edges.
    void Close();

    bool IsRunning() const { return timer_.isActive(); }
    int Period() const { return timer_.interval(); }

private:
    using Positions = std::unordered_map<ToolBarItemRef, int64_t>;
    std::shared_ptr<Positions> Record() const;

    std::shared_ptr<Positions> StartP;
    ToolBarDB* DB;
    std::shared_ptr<Positions> FinishP;
    double StartMS = 0;
    double FinishMS = 0;
    ToolBarBarRef View;
    ClockFn clock_;
    QTimer timer_;
};

} // namespace kavio
