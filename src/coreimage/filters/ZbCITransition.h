// ZbCoreImage::ZbCITransition: a ZbCIFilter bound to a Core Image transition
// (inputs "inputImage", "inputTargetImage" and "inputTime"): the first
// picture turning into the second while the time runs from 0 to 1. One
// ZbCITransitionSubFilter may be laid over the output strictly between the
// times 0 and 1, its animated input following every time set. The
// transition applier (ZbCITransitionApplier.h) draws the frames; the
// slideshow makes the concrete transitions (a subclass binding its filter
// with InitWithFilterName) and sub-filters.
//
// A transition that wants the centre of the surface it is drawn into also
// derives from ZbCITransitionCenter; the applier gives it that centre after
// each frame's image was taken.
//
// Threads: main thread (the slideshow's paint); no locks. Its images render
// their tiles on the pixel pool.
// Failures: SetInputTargetCIImage(nullptr) raises NilObjectException;
// SetInputTargetPicture ignores a missing picture. Errors while setting the
// time or taking the output (no Core Image filter bound, a sub-filter
// without filter) reach the caller; the applier logs them.
// Ownership: holds its target image and sub-filter strongly.
#pragma once

#include "coreimage/filters/ZbCIFilter.h"
#include "coreimage/filters/ZbCITransitionSubFilter.h"

namespace kavio::ZbCoreImage {

class ZbCITransition : public ZbCIFilter {
public:
    static constexpr const char* kFullTypeName = "ZbCoreImage.ZbCITransition";

    // Unbound: a subclass binds its Core Image transition.
    ZbCITransition() : ZbCIFilter(kFullTypeName) {}

    // The base's output, passed through the sub-filter's filter while a
    // sub-filter is set and the last time set lies strictly between 0 and 1.
    // The sub-filter then reads the base's output drawn once into pixels the
    // transition keeps (two, used in turn, as the sub-filter's filter holds
    // on to the last frame's), not a render of its own for every tile: a
    // blur's tiles would each draw the part they share with their
    // neighbours again.
    CocoaLibMod::CIImageRef GetOutputCIImage() override;

    // Gives "inputTargetImage" and keeps the image; not recorded in the
    // settings, so never archived. NilObjectException for nullptr.
    virtual void SetInputTargetCIImage(const CocoaLibMod::CIImageRef& image);
    // The picture's pixels as the target; nothing for a null picture.
    virtual void SetInputTargetPicture(const Picture& picture);
    // Sets "inputTime" (recorded), then the sub-filter's time, keeps t and
    // adds "inputTime=" + t to the developer log. The time is passed as it
    // is; the kernels limit it.
    virtual void inputTime(double t);
    // The sub-filter's filter's DisplayName while a sub-filter is set, else
    // the transition's own.
    virtual QString GetDisplayName() const;

    const ZbCITransitionSubFilterRef& SubFilter() const { return _SubFilter; }
    // Attaches, replaces or (nullptr) removes the sub-filter; the next time
    // and the next output follow.
    void SetSubFilter(ZbCITransitionSubFilterRef subFilter) { _SubFilter = std::move(subFilter); }

protected:
    // For subclasses: tagged with their own type name and bound at once.
    ZbCITransition(const char* fullTypeName, const QString& filterName, const QString& displayName)
        : ZbCIFilter(fullTypeName, filterName, displayName) {}

    CocoaLibMod::CIImageRef InputTargetCIImage;

private:
    // The image drawn into the next of _Drawn, as an image of those pixels;
    // the image itself when its extent does not start at the origin.
    CocoaLibMod::CIImageRef Drawn(const CocoaLibMod::CIImageRef& image);

    ZbCITransitionSubFilterRef _SubFilter;
    double LastInputTime = 0;
    QImage _Drawn[2];
    int _NextDrawn = 0;
};

using ZbCITransitionRef = std::shared_ptr<ZbCITransition>;

// What a transition that bursts from a point offers: the applier calls it
// with the centre of the drawing surface (Core Graphics places).
class ZbCITransitionCenter {
public:
    virtual ~ZbCITransitionCenter() = default;
    virtual void inputCenter(double x, double y) = 0;
};

} // namespace kavio::ZbCoreImage
