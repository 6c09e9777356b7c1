// ZbCoreImage::ZbCITransitionApplier: draws the frames of one transition
// between two pictures. Each frame sets the transition's time, takes its
// output image and draws it into a drawing surface (a painter) at the
// image's extent, in the surface's Core Graphics places (origin at the lower
// left, no flip of the picture, no scaling): a frame the size of the surface
// at (0, 0) covers it exactly.
//
// Two ways of drawing: directly, through a Core Image context made on the
// surface itself (one per surface object, replaced when another painter
// comes), or through a picture rendered by a context of the applier's own
// (made once, on a 1 × 1 picture it keeps) and then drawn into the surface
// without smoothing. The slideshow uses the second, one applier per change
// of picture; its frames reuse one picture while their size stays.
//
// After each frame's image was taken, a transition that is also a
// ZbCITransitionCenter is given the centre of the surface, so the centre
// reaches the output from the next frame on.
//
// Threads: main thread (from a paint event); the renders run their tiles on
// the pixel pool.
// Failures: the constructor raises NilObjectException without a transition
// and what the transition raises while taking its pictures. ExecuteFilter
// logs every error of a frame under
// "ZbCoreImage.ZbCITransitionApplier.ExecuteFilter" and returns; nothing is
// shown to the user. A failure inside the transition's inputCenter goes to
// the developer log only.
// Ownership: holds the transition and both contexts; the surface painter is
// the caller's and must stay valid while frames are drawn into it.
#pragma once

#include "coreimage/filters/ZbCITransition.h"
#include "platform/imaging/CoreImage.h"
#include "runtime/Picture.h"

#include <memory>

class QPainter;

namespace kavio::ZbCoreImage {

class ZbCITransitionApplier {
public:
    // The transition's input becomes `first`, its target `second`.
    ZbCITransitionApplier(const Picture& first, const Picture& second, ZbCITransitionRef transition,
                          bool drawDirectly);
    virtual ~ZbCITransitionApplier();
    ZbCITransitionApplier(const ZbCITransitionApplier&) = delete;
    ZbCITransitionApplier& operator=(const ZbCITransitionApplier&) = delete;

    virtual ZbCITransitionRef Filter() const { return _Filter; }
    // Draws the frame of time t into the surface; nothing for a null one.
    virtual void ExecuteFilter(QPainter* surface, double t);

protected:
    ZbCITransitionRef _Filter;
    // The picture path's context (nullptr when drawing directly).
    CocoaLibMod::CIContextRef ctx;
    // The direct path's context and the surface it was made for.
    CocoaLibMod::CIContextRef ZbGraphicsCtx;
    QPainter* ZbGraphics = nullptr;

private:
    void CreateContext();
    CocoaLibMod::CIImageRef GetOutImg();
    void ExecuteFilterDirect(QPainter* surface, const CocoaLibMod::CIImageRef& image);
    void ExecuteFilterWithCGImage(QPainter* surface, const CocoaLibMod::CIImageRef& image);
    // Gives the transition the surface's centre when it takes one.
    void SetCenter(QPainter* surface);
    static void Retire(CocoaLibMod::CIContextRef& context);

    Picture ctxPicture;
    std::unique_ptr<QPainter> ctxPainter;
    // The picture path's frame, kept from one frame to the next.
    QImage frame_;
    bool IsDirect = true;
};

} // namespace kavio::ZbCoreImage
