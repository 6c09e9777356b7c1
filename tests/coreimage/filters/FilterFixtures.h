// Fixtures of the filter model's tests: generated pictures, a test-only Core
// Image filter with a vector and a number input, a filter that steps in
// before each tile of a task's render, and renders through the applier.
#pragma once

#include "coreimage/filters/ZbCIFilter.h"
#include "runtime/Picture.h"
#include "support/Pixels.h"

#include <QtCore/QString>
#include <QtGui/QImage>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

namespace kavio {
class Task;
}

namespace kavio::test {

// A w × h picture of pseudo-random colours (the same for the same seed);
// with `alpha` every third row is partly transparent.
Picture NoisyPicture(int w, int h, uint32_t seed, bool alpha = false);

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

// A filter whose output is its input rendered tile by tile: before each tile
// it runs `onTile` with the tile's number (from 0, in the order tiles begin)
// and `task`, the task the render belongs to, and counts the tiles begun. The
// step runs on the render's threads. For the cancel tests of edit tasks.
class TaskTileFilter : public ZbCoreImage::ZbCIFilter {
public:
    using TileStep = std::function<void(int tile, const std::weak_ptr<Task>& task)>;
    explicit TaskTileFilter(TileStep onTile);

    std::weak_ptr<Task> task;
    const std::shared_ptr<std::atomic<int>> tiles = std::make_shared<std::atomic<int>>(0);

    void SetInputCIImage(const CocoaLibMod::CIImageRef& image) override;
    CocoaLibMod::CIImageRef GetOutputCIImage() override;

private:
    TileStep onTile_;
    CocoaLibMod::CIImageRef input_;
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
