/*
 * Moves one numeric property of an object from a start to an end value over time. The constructor
 * resolves the property name once, to a side of a widget's geometry or to a Qt property, and
 * GetValue and SetValue work by that result. StartTween records the time and the start value; the
 * caller then calls UpdateValue repeatedly, and each call writes the value for the time elapsed.
 * At the full rate EndTween writes the end value and calls OnEnd.
 */
#include "widgets/tween/MivoTween.h"

#include "runtime/RuntimeException.h"
#include "runtime/Variant.h"

#include <QtCore/QMetaObject>
#include <QtCore/QMetaType>
#include <QtCore/QVariant>
#include <QtWidgets/QWidget>
#include <algorithm>
#include <climits>

namespace kavio {

namespace {

// Decides how SetValue writes a Qt property: listed types get a whole number, others, such as
// double or bool, get a double for Qt to convert.
bool IsIntegral(QMetaType type) {
    switch (type.id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

// The fraction dropped toward zero, kept within int.
int MivoTweenToInt(double value) {
    const int64_t v = Variant(value).IntegerValue();
    // Clamped before the cast, since a value such as 3000000000 does not fit an int; it becomes
    // 2147483647.
    return int(std::clamp<int64_t>(v, INT_MIN, INT_MAX));
}

} // namespace

MivoTween::MivoTween(QObject* target, const QString& propName, ClockFn clock)
    : clock_(clock ? std::move(clock) : SystemClock()) {
    if (!target) throw NilObjectException(QStringLiteral("MivoTween: no target"));

    bool found = false;
    // Checked before the Qt properties because QWidget's own width and height properties are
    // read-only; found that way, they could not be tweened.
    if (qobject_cast<QWidget*>(target)) {
        static const struct {
            const char* name;
            PropKind kind;
        } geometry[] = {{"Left", PropKind::Left},
                        {"Top", PropKind::Top},
                        {"Width", PropKind::Width},
                        {"Height", PropKind::Height}};
        for (const auto& g : geometry) {
            if (propName.compare(QLatin1String(g.name), Qt::CaseInsensitive) == 0) {
                kind_ = g.kind;
                found = true;
                break;
            }
        }
    }
    if (!found) {
        const QMetaObject* meta = target->metaObject();
        for (int i = 0; i < meta->propertyCount(); ++i) {
            const QMetaProperty prop = meta->property(i);
            // The first match wins, and Qt lists inherited properties before those of the derived
            // class.
            if (propName.compare(QLatin1String(prop.name()), Qt::CaseInsensitive) == 0) {
                kind_ = PropKind::Meta;
                TargetPropInfo = prop;
                found = true;
                break;
            }
        }
    }
    if (!found) {
        throw KeyNotFoundException(QStringLiteral("MivoTween: %1 has no property %2")
                                       .arg(QLatin1String(target->metaObject()->className()), propName));
    }
    TargetProp = propName;
    TargetRef = target;
}

bool MivoTween::UpdateValue() {
    if (!running_) return false;
    double rate = 1;
    // A duration of 0 or less ends the tween at this step.
    if (DurationMiliSec > 0) {
        // The clock counts 1000 units to one of DurationMiliSec: 50000 units after the start, a
        // duration of 200 gives 50000 / 200000 = 0.25.
        rate = (clock_() - StartTimeMS) / (1000.0 * DurationMiliSec);
        // A clock that has gone back gives 0, a late call gives exactly 1, which makes the exact
        // comparison below reliable.
        rate = std::max(0.0, std::min(1.0, rate));
    }
    SetValue(ValueForRate(StartValue, EndValue, rate));
    if (rate != 1) return true;
    EndTween();
    return false;
}

void MivoTween::EndTween() {
    if (!running_) return;
    // Cleared before the write and the notification, so that a nested EndTween returns at once and
    // a tween started by OnEnd stays running.
    running_ = false;
    StartTimeMS = 0;
    SetValue(EndValue);
    // A copy: the notification may replace OnEnd or restart this tween.
    if (auto onEnd = OnEnd) onEnd();
}

void MivoTween::StartTween(double endValue) {
    StartTimeMS = clock_();
    running_ = true;
    // Starting while a tween runs takes over from the value reached so far, without calling OnEnd
    // for the earlier run.
    StartValue = GetValue();
    EndValue = endValue;
}

void MivoTween::StartTween(double startValue, double endValue, double durationMs) {
    // A duration of 0 or less keeps the one already set.
    if (durationMs > 0) DurationMiliSec = durationMs;
    // Must come first, as the start value is read back from the target: 10.7 written to Left is
    // stored as 10, and the tween starts from 10.
    SetValue(startValue);
    StartTween(endValue);
}

double MivoTween::GetValue() const {
    QObject* target = TargetRef.data();
    if (!target) return 0;
    try {
        if (kind_ != PropKind::Meta) {
            // The cast holds because the constructor sets these kinds only for a QWidget.
            const QRect g = static_cast<QWidget*>(target)->geometry();
            switch (kind_) {
            case PropKind::Left: return g.x();
            case PropKind::Top: return g.y();
            case PropKind::Width: return g.width();
            case PropKind::Height: return g.height();
            case PropKind::Meta: break;
            }
            return 0;
        }
        if (!TargetPropInfo.isReadable()) return 0;
        bool ok = false;
        const double value = TargetPropInfo.read(target).toDouble(&ok);
        // A property that cannot be turned into a number reads as 0, as does an unreadable one.
        return ok ? value : 0;
    } catch (...) {
        // A getter that fails reads as 0.
        return 0;
    }
}

void MivoTween::SetValue(double value) {
    QObject* target = TargetRef.data();
    if (!target) return;
    try {
        if (kind_ != PropKind::Meta) {
            auto* widget = static_cast<QWidget*>(target);
            QRect g = widget->geometry();
            switch (kind_) {
            // Moving keeps the size, and setting width or height keeps the top left corner, so
            // each kind changes just its own value.
            case PropKind::Left: g.moveLeft(MivoTweenToInt(value)); break;
            case PropKind::Top: g.moveTop(MivoTweenToInt(value)); break;
            case PropKind::Width: g.setWidth(std::max(0, MivoTweenToInt(value))); break;
            case PropKind::Height: g.setHeight(std::max(0, MivoTweenToInt(value))); break;
            case PropKind::Meta: break;
            }
            widget->setGeometry(g);
            return;
        }
        if (!TargetPropInfo.isWritable()) return;
        if (IsIntegral(TargetPropInfo.metaType())) {
            // Handing Qt the double would round 3.7 to 4; here the fraction is dropped and 3 is
            // written, as for the geometry.
            TargetPropInfo.write(target, QVariant(qlonglong(Variant(value).IntegerValue())));
        } else {
            TargetPropInfo.write(target, QVariant(value));
        }
    } catch (...) {
        // A setter that fails leaves the property as it was; the tween goes on.
    }
}

double MivoTween::ValueForRate(double start, double end, double rate) const {
    // From 0 to 100 at rate 0.5, EaseIn gives weight 0.25 and value 25, EaseOut 0.75 and 75, and
    // any other type stays linear at 50.
    double w = rate;
    if (TweenType == EaseIn) {
        w = rate * rate;
    } else if (TweenType == EaseOut) {
        w = 1 - (1 - rate) * (1 - rate);
    }
    return (1 - w) * start + w * end;
}

} // namespace kavio
