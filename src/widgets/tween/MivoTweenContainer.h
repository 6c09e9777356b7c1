// MivoTweenContainer: a repeating timer that steps a set of tweens on every
// tick, optionally drops the finished ones, switches itself off when nothing
// runs any more, and notifies its owner after every tick so that it can
// redraw.
//
// Usual order: make a container with a period, set OnUpdate; get a tween with
// TweenFor(object, "Left"); set its TweenType/OnEnd; StartTween(from, to, ms);
// then Start(period). Restarting a tween for the same object and property
// reuses the same tween.
//
// Main thread only. OnEnd and OnUpdate run inside the tick and may start, end,
// add or remove tweens: a tick walks a snapshot of the set.
#pragma once

#include "runtime/Clock.h"
#include "widgets/tween/MivoTween.h"

#include <QtCore/QTimer>
#include <functional>
#include <vector>

namespace kavio {

class MivoTweenContainer : public QTimer {
    Q_OBJECT
public:
    // A container whose timer is off, with the given period (ms). Tweens made
    // by TweenFor read the given clock (microseconds).
    explicit MivoTweenContainer(int periodMs, QObject* parent = nullptr, ClockFn clock = SystemClock());
    ~MivoTweenContainer() override;

    // Number of tweens in the set, finished ones included.
    int Count() const { return int(TwDic.size()); }
    // Puts a tween into the set (again: no change).
    void Add(const MivoTweenRef& tween);
    // Takes a tween out of the set when present.
    void Remove(const MivoTweenRef& tween);
    bool Contains(const MivoTweenRef& tween) const;
    // Steps every tween; True when at least one still runs.
    bool Update();
    // The tween of the set for that object and property (name case ignored),
    // made with DefaultDuration and DefaultTweenType and added when there is
    // none. Raises as MivoTween's constructor does, adding nothing.
    MivoTweenRef TweenFor(QObject* target, const QString& propName);
    // Switches the timer on, repeating every periodMs; a running timer keeps
    // its period.
    void Start(int periodMs);
    // Switches the timer off.
    void Stop();
    // Duration (ms) of every tween in the set, running ones included.
    void SetAllDuration(int ms);
    // Easing of every tween in the set.
    void SetAllTweenType(int type);

    // One timer tick: steps the set, stops when nothing runs (with
    // StopAfterFinishAll), then runs OnUpdate.
    void Event_Action();

    bool RemovedFinished = false;
    bool StopAfterFinishAll = true;
    int DefaultDuration = 500;
    int DefaultTweenType = MivoTween::Linear;
    // Runs after every tick, the stopping one included.
    std::function<void()> OnUpdate;

private:
    // Insertion-ordered, each tween once; holds the tweens strongly.
    std::vector<MivoTweenRef> TwDic;
    ClockFn clock_;
};

} // namespace kavio
