// ZbCoreImage::ZbCIFilterApplier: applies a chain of filter bindings to one
// input picture and renders the result: at full size into a new or a given
// picture, scaled for previews, or into a painter. The edit task renders with
// it on its worker; the setting dialogs preview through it on the main
// thread, changing the filters' inputs between renders.
//
// Rendering: one Core Image context per applier, made with it and kept. The
// last member's output is rendered over its extent, widened to whole pixels,
// in tiles of rows on the shared pixel pool (the same bytes as on one
// thread), and drawn unscaled at that extent: Core Image places (origin at
// the lower left) become Qt places through OSLib::FlipRect. A result larger
// than the input (a blur's) so stays aligned with it and is cut off at the
// picture's edges; a smaller one leaves the rest of the picture as it was.
//
// The `update` argument of the renders: true relinks the chain first, so
// that input changes of any member show; false renders it as last linked
// (the last member's output is still taken afresh).
//
// Threads: one thread at a time; no locks. Failures: errors while linking or
// rendering (a member without output, a picture that cannot be made) reach
// the caller; a scaled render that fails still removes its scaling member.
// Ownership: the applier holds its filters (shared with their makers), the
// input image and the context.
#pragma once

#include "coreimage/filters/ZbCIFilter.h"
#include "platform/imaging/CoreImage.h"
#include "runtime/Picture.h"

#include <atomic>
#include <memory>
#include <vector>

class QPainter;

namespace kavio {
class ZbCIAffineTransform;
}

namespace kavio::ZbCoreImage {

class ZbCIFilterApplier {
public:
    // No filters, no input.
    ZbCIFilterApplier();
    // The input (nothing for nullptr) and the chain: the array's members in
    // order, nullptr members skipped; then linked once.
    ZbCIFilterApplier(const Picture& picture, const std::vector<ZbCIFilterRef>& filters);
    ZbCIFilterApplier(const Picture& picture, const ZbCIFilterRef& filter);
    virtual ~ZbCIFilterApplier();
    ZbCIFilterApplier(const ZbCIFilterApplier&) = delete;
    ZbCIFilterApplier& operator=(const ZbCIFilterApplier&) = delete;

    // The chain itself (not a copy).
    std::vector<ZbCIFilterRef>& Filters() { return _filters; }
    // The picture's pixels become the input; the chain is relinked.
    // NilObjectException for nullptr.
    void SetInputPicture(const Picture& picture);
    // The flag the renders look at between tiles (nullptr: none): once it is
    // raised, a render skips the tiles it has not begun and its result is
    // incomplete; the one who raised it drops the result. The flag must
    // outlive the applier's renders.
    void SetCancelFlag(const std::atomic<bool>* flag) { ctx->SetCancelFlag(flag); }

    // Renders the chain at full size into `picture`, or into a new picture
    // of the input's size (32 bits, 72 dpi) when nullptr: white under the
    // result, or, for an input that shows transparency, nothing (the
    // picture has an alpha channel and the result's alpha). nullptr
    // without input or filters (a given picture is left as it was). The
    // result is laid over the picture tile by tile as it renders (no picture
    // of the whole result in between); after an error or a cancel a given
    // picture is drawn in part.
    Picture ExecuteFilter(const Picture& picture, bool update);
    // The chain rendered at full size over `under` (which stays as it is)
    // into a new picture of its size, with an alpha channel when `under`
    // has one: for an edit whose input is its own copy of an opaque
    // picture, so that the render writes into new pixels while it reads the
    // copy. NilObjectException for nullptr; nullptr without input or
    // filters.
    Picture ExecuteFilterOnto(const Picture& under, bool update);
    // The same with the result scaled by `scale` (drawn at the scaled extent,
    // the lower-left corner of the picture); a picture made here still has the
    // input's full size. nullptr without input or filters.
    Picture ExecuteFilter(float scale, const Picture& picture, bool update);
    // Draws the result into the painter's device with its top edge at the
    // device's top. Nothing for a null painter, no input or no filters.
    void ExecuteFilter(QPainter* g, bool update);

protected:
    // Links each member to its predecessor's output; the last output, or
    // nullptr without input or filters.
    CocoaLibMod::CIImageRef UpdateFilterChain();
    // A new scaling filter (identity scaled by `scale`); the chain unchanged.
    std::shared_ptr<ZbCIAffineTransform> UpdatePreviewFilter(float scale);

    std::vector<ZbCIFilterRef> _filters;
    CocoaLibMod::CIContextRef ctx;
    CocoaLibMod::CIImageRef _inImg;

private:
    // Whether the input picture shows transparency (imaging::ShowsTransparency).
    bool inputShowsTransparency_ = false;
    // The last member's output (relinked first with `update`); nullptr
    // without input or filters. NilObjectException when it gives none.
    CocoaLibMod::CIImageRef Output(bool update);
    // Renders `out` over its extent into `target`, placed as Core Image
    // places it (origin at the lower left), over `under`.
    void DrawOver(const CocoaLibMod::CIImageRef& out, QImage& target, const CocoaLibMod::CIContext::Under& under);
    // A render over its extent, and that extent widened to whole pixels.
    struct Rendered {
        QImage pixels;
        QRect at;
    };
};

using ZbCIFilterApplierRef = std::shared_ptr<ZbCIFilterApplier>;

} // namespace kavio::ZbCoreImage
