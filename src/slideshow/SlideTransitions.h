// The transitions a slideshow plays between two slides, and the sub-filters
// that turn a dissolve into a dissolve through an animated filter.
//
// The four transitions bind their Core Image transition at its defaults and
// set no input of their own: every one plays with Core Image's default inputs
// apart from the time (and, for the flash, the centre the transition applier
// hands it before each frame). Each sub-filter wraps one filter class at its
// defaults and animates one of its inputs from PropValueFrom at the ends to
// the peak given to its constructor at half time; the centred ones put their
// filter's centre in the middle of the picture (relative point (0.5, 0.5)).
//
// Which transition a stored name builds is MivoSlideshowMng's table
// (MivoSlideshowMng.h).
//
// Threads: main thread, as every filter (ZbCIFilter.h). Failures: the
// constructors raise what binding a Core Image filter raises.
// Ownership: a transition owns its sub-filter, a sub-filter its filter.
#pragma once

#include "coreimage/filters/ZbCITransition.h"
#include "coreimage/filters/ZbCITransitionSubFilter.h"

#include <QtGui/QColor>

namespace kavio {

// "CIDissolveTransition": the one picture fades into the other.
class ZbCIDissolveTransition : public ZbCoreImage::ZbCITransition {
public:
    static constexpr const char* kFullTypeName = "ZbCIDissolveTransition";
    ZbCIDissolveTransition();
};

// "CIModTransition": the target shows through holes that open in the picture.
class ZbCIModTransition : public ZbCoreImage::ZbCITransition {
public:
    static constexpr const char* kFullTypeName = "ZbCIModTransition";
    ZbCIModTransition();
};

// "CIPageCurlTransition": the picture curls away like a page. Its display
// name is the same in every language.
class ZbCIPageCurlTransition : public ZbCoreImage::ZbCITransition {
public:
    static constexpr const char* kFullTypeName = "ZbCIPageCurlTransition";
    ZbCIPageCurlTransition();
};

// "CIFlashTransition": a flash bursts from the centre and fades into the
// target. The applier gives it the centre of the surface before each frame.
class ZbCIFlashTransition : public ZbCoreImage::ZbCITransition, public ZbCoreImage::ZbCITransitionCenter {
public:
    static constexpr const char* kFullTypeName = "ZbCIFlashTransition";
    ZbCIFlashTransition();

    // The input setters. The centre, colour and extent reach the filter as
    // they are and are not recorded in its settings; the four numbers are.
    void inputCenter(double x, double y) override;
    void inputColor(const QColor& color);
    // A rectangle from the origin: width a, height b.
    void inputExtent(float a, float b);
    void inputMaxStriationRadius(double v);
    void inputStriationStrength(double v);
    void inputStriationContrast(double v);
    void inputFadeThreshold(double v);
};

// The sub-filters: the input animated, its value at times 0 and 1, and the
// value at half time given to the constructor (the peak).
//   crystallize  "inputRadius"  from 1    (centred)
//   exposure     "inputEV"      from 0
//   gaussian     "inputRadius"  from 0
//   bloom        "inputRadius"  from 0.1
//   pixellate    "inputScale"   from 1    (centred)
//   zoom blur    "inputAmount"  from 1    (centred)
class ZbCICrystallizeSubFilter : public ZbCoreImage::ZbCITransitionSubFilter {
public:
    explicit ZbCICrystallizeSubFilter(int peak);
};

class ZbCIExposureAdjustSubFilter : public ZbCoreImage::ZbCITransitionSubFilter {
public:
    explicit ZbCIExposureAdjustSubFilter(double peak);
};

class ZbCIGaussianBlurSubFilter : public ZbCoreImage::ZbCITransitionSubFilter {
public:
    explicit ZbCIGaussianBlurSubFilter(double peak);
};

class ZbCIBloomSubFilter : public ZbCoreImage::ZbCITransitionSubFilter {
public:
    explicit ZbCIBloomSubFilter(double peak);
    // The wrapped bloom's radius and intensity, drawn by the frame bloom
    // (CIBloomFrame.h): the full-size blur of a wide radius takes a tenth of
    // a second a frame.
    CocoaLibMod::CIImageRef Apply(const CocoaLibMod::CIImageRef& image) override;
};

class ZbCIPixellateSubFilter : public ZbCoreImage::ZbCITransitionSubFilter {
public:
    explicit ZbCIPixellateSubFilter(double peak);
};

class ZbCIZoomBlurSubFilter : public ZbCoreImage::ZbCITransitionSubFilter {
public:
    explicit ZbCIZoomBlurSubFilter(double peak);
    // The wrapped zoom blur's centre and amount, drawn by the frame zoom blur
    // (CIZoomBlurFrame.h): a full zoom blur takes seconds a frame.
    CocoaLibMod::CIImageRef Apply(const CocoaLibMod::CIImageRef& image) override;
};

} // namespace kavio
