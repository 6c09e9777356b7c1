// ZbCoreImage::ZbCITransitionSubFilter: a filter laid over a transition's
// frames while the transition runs, with one numeric input animated over the
// time: PropValueFrom at times 0 and 1, PropValueTo at 0.5 (a crystallize
// effect that swells and clears while two pictures dissolve, for one).
// Subclasses pass the filter to the constructor, then set TweenPropName,
// PropValueFrom and PropValueTo.
//
// Threads: main thread (the slideshow's paint drives it through its
// transition); no locks.
// Failures: inputTime with no wrapped filter raises NilObjectException; a
// value the wrapped filter refuses (a key it lacks) is logged under
// "ZbCoreImage.ZbCITransitionSubFilter.inputTime" and skipped; any other
// error reaches the caller.
// Ownership: holds its wrapped filter strongly.
#pragma once

#include "coreimage/filters/ZbCIFilter.h"

#include <QtCore/QString>
#include <memory>

namespace kavio::ZbCoreImage {

class ZbCITransitionSubFilter {
public:
    explicit ZbCITransitionSubFilter(ZbCIFilterRef filter) : _Filter(std::move(filter)) {}
    virtual ~ZbCITransitionSubFilter() = default;

    // Keeps the time, tells TimeChanged, and sets the animated input (when
    // TweenPropName is not empty) to TweenValue of the time.
    virtual void inputTime(double t);
    // The wrapped filter.
    virtual ZbCIFilterRef Filter() const { return _Filter; }
    // The frame `image` with the effect laid over it: by default the wrapped
    // filter's output for it. NilObjectException without a wrapped filter.
    virtual CocoaLibMod::CIImageRef Apply(const CocoaLibMod::CIImageRef& image);

    // The mean of a parabola and a tent that both run from `from` at t = 0
    // to `to` at t = 0.5 and back to `from` at t = 1: with x = 2t − 1,
    // ((to − x²·(to − from)) + (from + (1 − |x|)·(to − from))) / 2. Outside
    // 0..1 the same formula applies (the kernels limit what they receive).
    static double TweenValue(double from, double to, double t);

    // The wrapped filter's input key that is animated; empty animates nothing.
    QString TweenPropName;
    double PropValueFrom = 0;
    double PropValueTo = 1;

protected:
    // Told the time before the animated input is set; nothing by default.
    virtual void TimeChanged(double t) { (void)t; }

    double CurrentTime = 0;
    ZbCIFilterRef _Filter;
};

using ZbCITransitionSubFilterRef = std::shared_ptr<ZbCITransitionSubFilter>;

} // namespace kavio::ZbCoreImage
