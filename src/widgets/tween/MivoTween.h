// MivoTween: animates one numeric property of any QObject, named by text,
// from a start value to an end value over a time in milliseconds, with a
// choice of easing.
//
// The property is found once, when the tween is made, by a case-ignoring walk
// over the target's properties: first, on a widget, the control properties
// "Left", "Top", "Width" and "Height" (the widget's geometry, integers, written
// through setGeometry/resize), then the meta-object's Q_PROPERTYs, inherited
// ones included. Values are read as Double; a write hands the Double to the
// property, converted to its own type (integer properties drop the fraction
// toward zero, as Variant's conversion does).
//
// The tween holds its target weakly: a destroyed target reads as 0, writes go
// nowhere, and the tween still runs to its end. Reading or writing errors
// (read-only property, wrong type, a setter that throws) are swallowed.
//
// Main thread only: tweens are stepped from a MivoTweenContainer's timer.
#pragma once

#include "runtime/Clock.h"

#include <QtCore/QMetaProperty>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <functional>
#include <memory>

namespace kavio {

class MivoTween;
using MivoTweenRef = std::shared_ptr<MivoTween>;

class MivoTween {
public:
    // Easing curves (TweenType); every other value is linear.
    enum : int { Linear = 0, EaseIn = 1, EaseOut = 2 };

    // Binds the tween to target's property propName (case ignored). Raises
    // NilObjectException for no target, KeyNotFoundException when the target
    // has no such property. The clock gives microseconds.
    MivoTween(QObject* target, const QString& propName, ClockFn clock = SystemClock());
    virtual ~MivoTween() = default;
    MivoTween(const MivoTween&) = delete;
    MivoTween& operator=(const MivoTween&) = delete;

    // One step: writes the value for the time now. True while the tween is
    // still running after the step; False when it was idle or has just ended
    // (then the end value is written and OnEnd runs).
    virtual bool UpdateValue();
    // Ends a running tween at once: writes EndValue and runs OnEnd. Does
    // nothing on an idle tween.
    virtual void EndTween();
    // Starts (or restarts) from the property's present value towards endValue.
    virtual void StartTween(double endValue);
    // Writes startValue to the property at once, then starts towards endValue.
    // A duration above 0 replaces DurationMiliSec; 0 or less keeps it.
    virtual void StartTween(double startValue, double endValue, double durationMs);

    // The target while it is alive, else nullptr.
    QObject* GetTarget() const { return TargetRef.data(); }
    // The property name as given to the constructor.
    QString GetPropName() const { return TargetProp; }
    bool IsRunning() const { return running_; }

    double StartValue = 0;
    double EndValue = 0;
    // Length in milliseconds. A tween stepped with 0 or less ends at that step.
    double DurationMiliSec = 300;
    int TweenType = Linear;
    // Runs once each time the tween ends (not when a restart abandons a run).
    // Use WeakCall (core/threads/WeakCall.h) to tie it to an object's lifetime.
    std::function<void()> OnEnd;

protected:
    // Start time on the clock, in microseconds; meaningful while running.
    double StartTimeMS = 0;

private:
    enum class PropKind { Meta, Left, Top, Width, Height };

    double GetValue() const;
    void SetValue(double value);
    double ValueForRate(double start, double end, double rate) const;

    QPointer<QObject> TargetRef;
    QString TargetProp;
    PropKind kind_ = PropKind::Meta;
    QMetaProperty TargetPropInfo;
    ClockFn clock_;
    bool running_ = false;
};

} // namespace kavio
