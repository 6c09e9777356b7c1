/*
 * Animates one input of a wrapped filter and runs images through it. inputTime sets the value for
 * a frame and Apply then takes the output, so the time has to come first.
 */
#include "coreimage/filters/ZbCITransitionSubFilter.h"

#include "core/errors/ErrMng.h"
#include "runtime/RuntimeException.h"

#include <cmath>

namespace kavio::ZbCoreImage {

double ZbCITransitionSubFilter::TweenValue(double from, double to, double t) {
    // Maps 0..1 to -1..1, which makes the curve symmetric about t = 0.5.
    const double x = 2 * t - 1;
    // From 0 to 10 at t = 0.25, x is -0.5: the parabola gives 7.5, the tent 5, the result 6.25,
    // and the same at t = 0.75.
    return ((to - x * x * (to - from)) + (from + (1 - std::abs(x)) * (to - from))) / 2;
}

CocoaLibMod::CIImageRef ZbCITransitionSubFilter::Apply(const CocoaLibMod::CIImageRef& image) {
    const ZbCIFilterRef filter = Filter();
    if (!filter) throw NilObjectException(QStringLiteral("ZbCoreImage.ZbCITransitionSubFilter: no filter"));
    filter->SetInputCIImage(image);
    return filter->GetOutputCIImage();
}

void ZbCITransitionSubFilter::inputTime(double t) {
    CurrentTime = t;
    // Runs before the tween values are read, so an override can still change them for this very
    // time.
    TimeChanged(t);
    if (TweenPropName.isEmpty()) return;
    if (!_Filter) throw NilObjectException(QStringLiteral("ZbCoreImage.ZbCITransitionSubFilter: no filter"));
    const double v = TweenValue(PropValueFrom, PropValueTo, t);
    try {
        _Filter->SetValueForKey(v, TweenPropName);
    } catch (const RuntimeException& e) {
        // Refused by the Core Image filter (no such input, or one that takes
        // no number): the frame is drawn without it.
        if (!dynamic_cast<const InvalidArgumentException*>(&e) && !dynamic_cast<const TypeMismatchException*>(&e)) throw;
        ErrMng::LogError(QStringLiteral("ZbCoreImage.ZbCITransitionSubFilter.inputTime"),
                         QStringLiteral("fail to set prop : %1 = %2").arg(TweenPropName).arg(v));
    }
}

} // namespace kavio::ZbCoreImage
