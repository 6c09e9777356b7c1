/*
 * Binds four named Core Image transitions and builds six sub-filters, each pairing one wrapped
 * filter with the name and end values of the input to animate. Constructors only record that
 * animation; the numbers reach the filter later, when the inherited tween code uses them. Bloom
 * and zoom blur override Apply: they hand the picture to the wrapped filter, read the current
 * input values back from it, and let a cheaper frame routine draw the result. The flash setters
 * write straight through SetValueForKey under the Core Image input names.
 */
#include "slideshow/SlideTransitions.h"

#include "coreimage/filters/CellFilters.h"
#include "coreimage/filters/ColorFilters.h"
#include "coreimage/filters/GaussianFilters.h"
#include "coreimage/filters/MotionFilters.h"
#include "messages/MC.h"
#include "platform/imaging/CIBloomFrame.h"
#include "platform/imaging/CIZoomBlurFrame.h"
#include "platform/imaging/CoreImage.h"
#include "runtime/RuntimeException.h"

namespace kavio {

using namespace CocoaLibMod;

ZbCIDissolveTransition::ZbCIDissolveTransition()
    : ZbCITransition(kFullTypeName, QStringLiteral("CIDissolveTransition"), MC::Act_Dissolve()) {}

ZbCIModTransition::ZbCIModTransition()
    : ZbCITransition(kFullTypeName, QStringLiteral("CIModTransition"), MC::Act_Mod()) {}

ZbCIPageCurlTransition::ZbCIPageCurlTransition()
    : ZbCITransition(kFullTypeName, QStringLiteral("CIPageCurlTransition"), MC::Act_PageCurl()) {}

ZbCIFlashTransition::ZbCIFlashTransition()
    : ZbCITransition(kFullTypeName, QStringLiteral("CIFlashTransition"), MC::Act_Flash()) {}

void ZbCIFlashTransition::inputCenter(double x, double y) {
    // The coordinates are narrowed to float and go in as one vector object rather than two
    // numbers.
    SetValueForKey(CIValue(CIVector::vectorWithXY(float(x), float(y))), QStringLiteral("inputCenter"));
}

void ZbCIFlashTransition::inputColor(const QColor& color) {
    SetValueForKey(CIValue(CIColor::ColorWithZbColor(Color::FromQColor(color))), QStringLiteral("inputColor"));
}

void ZbCIFlashTransition::inputExtent(float a, float b) {
    // The vector's order is x, y, width, height, so inputExtent(800, 600) covers (0, 0) to (800,
    // 600).
    SetValueForKey(CIValue(CIVector::vectorWithXYZW(0, 0, a, b)), QStringLiteral("inputExtent"));
}

void ZbCIFlashTransition::inputMaxStriationRadius(double v) {
    SetValueForKey(v, QStringLiteral("inputMaxStriationRadius"));
}

void ZbCIFlashTransition::inputStriationStrength(double v) {
    SetValueForKey(v, QStringLiteral("inputStriationStrength"));
}

void ZbCIFlashTransition::inputStriationContrast(double v) {
    SetValueForKey(v, QStringLiteral("inputStriationContrast"));
}

void ZbCIFlashTransition::inputFadeThreshold(double v) { SetValueForKey(v, QStringLiteral("inputFadeThreshold")); }

namespace {

template <class Filter>
ZbCoreImage::ZbCIFilterRef Plain() {
    return std::make_shared<Filter>();
}

// The filter with its centre in the middle of the picture.
template <class Filter>
ZbCoreImage::ZbCIFilterRef Centred() {
    auto f = std::make_shared<Filter>();
    // The crystallize filter is called with two arguments and the others with three. The choice
    // must be made at compile time, because each instantiation compiles just the branch that fits
    // its filter.
    if constexpr (std::is_same_v<Filter, ZbCICrystallize>)
        f->inputCenter(0.5f, 0.5f);
    else
        f->inputCenter(0.5f, 0.5f, true);
    return f;
}

// Stores the key and the two values without touching the filter. The key must match the filter's
// input name exactly, since it is looked up as text.
void Animate(ZbCoreImage::ZbCITransitionSubFilter& s, const char* key, double from, double peak) {
    s.TweenPropName = QString::fromLatin1(key);
    s.PropValueFrom = from;
    s.PropValueTo = peak;
}

} // namespace

ZbCICrystallizeSubFilter::ZbCICrystallizeSubFilter(int peak) : ZbCITransitionSubFilter(Centred<ZbCICrystallize>()) {
    // The whole-number peak widens to double here; with a peak of 50 the radius runs from 1 to 50.
    Animate(*this, "inputRadius", 1, peak);
}

ZbCIExposureAdjustSubFilter::ZbCIExposureAdjustSubFilter(double peak)
    : ZbCITransitionSubFilter(Plain<ZbCIExposureAdjust>()) {
    Animate(*this, "inputEV", 0, peak);
}

ZbCIGaussianBlurSubFilter::ZbCIGaussianBlurSubFilter(double peak) : ZbCITransitionSubFilter(Plain<ZbCIGaussianBlur>()) {
    Animate(*this, "inputRadius", 0, peak);
}

ZbCIBloomSubFilter::ZbCIBloomSubFilter(double peak) : ZbCITransitionSubFilter(Plain<ZbCIBloom>()) {
    Animate(*this, "inputRadius", 0.1, peak);
}

// Needs a wrapped filter and throws without one. If the filter yields no Core Image object after
// taking its input, the picture comes back unchanged, so the frame is still drawn.
CIImageRef ZbCIBloomSubFilter::Apply(const CIImageRef& image) {
    const ZbCoreImage::ZbCIFilterRef filter = Filter();
    if (!filter) throw NilObjectException(QStringLiteral("ZbCIBloomSubFilter: no filter"));
    filter->SetInputCIImage(image);
    if (!filter->GetCIFilter()) return image;
    const CIFilter& bound = *filter->GetCIFilter();
    // Only the radius is animated by this class; the intensity is whatever the wrapped filter
    // holds.
    return BloomFrame(image, bound.valueForKey(QStringLiteral("inputRadius")).AsNumber().doubleValue(),
                      bound.valueForKey(QStringLiteral("inputIntensity")).AsNumber().doubleValue());
}

ZbCIPixellateSubFilter::ZbCIPixellateSubFilter(double peak) : ZbCITransitionSubFilter(Centred<ZbCIPixellate>()) {
    Animate(*this, "inputScale", 1, peak);
}

ZbCIZoomBlurSubFilter::ZbCIZoomBlurSubFilter(double peak) : ZbCITransitionSubFilter(Centred<ZbCIZoomBlur>()) {
    Animate(*this, "inputAmount", 1, peak);
}

CIImageRef ZbCIZoomBlurSubFilter::Apply(const CIImageRef& image) {
    const ZbCoreImage::ZbCIFilterRef filter = Filter();
    if (!filter) throw NilObjectException(QStringLiteral("ZbCIZoomBlurSubFilter: no filter"));
    // The filter's own output binds the centre, given relative to the frame.
    filter->SetInputCIImage(image);
    // The output is asked for before the values are read, because that call binds the centre; its
    // picture is then dropped. Reading inputCenter earlier would miss the binding for this frame.
    if (!filter->GetOutputCIImage() || !filter->GetCIFilter()) return image;
    const CIFilter& bound = *filter->GetCIFilter();
    const QPointF centre = bound.valueForKey(QStringLiteral("inputCenter")).AsVector().ToPoint();
    const double amount = bound.valueForKey(QStringLiteral("inputAmount")).AsNumber().doubleValue();
    return ZoomBlurFrame(image, centre, amount);
}

} // namespace kavio
