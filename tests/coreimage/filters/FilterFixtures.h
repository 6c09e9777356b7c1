// Fixtures of the filter model's tests: generated pictures, a test-only Core
// Image filter with a vector and a number input, and renders through the
// applier.
#pragma once

#include "coreimage/filters/ZbCIFilter.h"
#include "runtime/Picture.h"

#include <QtCore/QString>
#include <QtGui/QImage>
#include <cstdint>

namespace kavio::test {

// A w × h picture of pseudo-random colours (the same for the same seed);
// with `alpha` every third row is partly transparent.
Picture NoisyPicture(int w, int h, uint32_t seed, bool alpha = false);
// A w × h picture of one colour.
Picture FlatPicture(int w, int h, QColor color);

// "KVTestCenter": inputImage, inputCenter (vector, default (150, 150)) and
// inputRadius (number, default 10); its output is the input unchanged.
// Registered while the object lives.
class ScopedCenterFilter {
public:
    static const QString kName;
    ScopedCenterFilter();
    ~ScopedCenterFilter();
    ScopedCenterFilter(const ScopedCenterFilter&) = delete;
    ScopedCenterFilter& operator=(const ScopedCenterFilter&) = delete;
};

// "KVTestFailing": its output image raises while it renders. Registered
// while the object lives.
class ScopedFailingFilter {
public:
    static const QString kName;
    ScopedFailingFilter();
    ~ScopedFailingFilter();
    ScopedFailingFilter(const ScopedFailingFilter&) = delete;
    ScopedFailingFilter& operator=(const ScopedFailingFilter&) = delete;
};

// A plain binding of a Core Image filter.
ZbCoreImage::ZbCIFilterRef Bound(const QString& filterName);

// The filter's result on the picture, rendered through a new applier into a
// new picture; its pixels.
QImage Render(const ZbCoreImage::ZbCIFilterRef& filter, const Picture& picture);

// The archive rebuilt into a fresh object of the same class through the
// archive service (as archives nested in others come back).
ZbCoreImage::ZbCIFilterRef Rebuilt(const ZbCoreImage::ZbCIFilter& filter);

} // namespace kavio::test
