/*
 * Sends one picture through a list of filters and draws the last output into a picture or onto a
 * painter. SetInputPicture turns the picture into _inImg, and UpdateFilterChain links the filters
 * by setting their input images. The render methods get the final image from Output, which links
 * again when asked to; DrawOver then places it in a picture, while the painter version draws
 * rendered pixels itself. The filters are shared, so linking changes the inputs that their other
 * holders see.
 */
#include "coreimage/filters/ZbCIFilterApplier.h"

#include "coreimage/filters/GeometryFilters.h"
#include "platform/imaging/CoreGraphics.h"
#include "platform/imaging/PictureFactory.h"
#include "runtime/RuntimeException.h"

#include <QtGui/QPainter>
#include <cmath>

namespace kavio::ZbCoreImage {

using namespace CocoaLibMod;

ZbCIFilterApplier::ZbCIFilterApplier() : ctx(CIContext::context()) {}

ZbCIFilterApplier::ZbCIFilterApplier(const Picture& picture, const std::vector<ZbCIFilterRef>& filters)
    : ZbCIFilterApplier() {
    // The list is still empty here, so this call links nothing; that happens once, below, after
    // the filters are in. Should linking raise, the destructor still runs, because the delegated
    // constructor has finished.
    if (picture) SetInputPicture(picture);
    for (const ZbCIFilterRef& f : filters)
        if (f) _filters.push_back(f);
    UpdateFilterChain();
}

ZbCIFilterApplier::ZbCIFilterApplier(const Picture& picture, const ZbCIFilterRef& filter)
    : ZbCIFilterApplier(picture, std::vector<ZbCIFilterRef>{filter}) {}

ZbCIFilterApplier::~ZbCIFilterApplier() {
    ctx->clearCaches();
    ctx->reclaimResources();
}

void ZbCIFilterApplier::SetInputPicture(const Picture& picture) {
    _inImg = CIImage::ImageWithZbPicture(picture);
    // Noted now because ExecuteFilter needs it later, when the picture itself is no longer at
    // hand.
    inputShowsTransparency_ = imaging::ShowsTransparency(picture);
    UpdateFilterChain();
}

CIImageRef ZbCIFilterApplier::UpdateFilterChain() {
    if (!_inImg || _filters.empty()) return nullptr;
    _filters.front()->SetInputCIImage(_inImg);
    // Each filter must have its input before its output is asked for. With three filters, 0 takes
    // the picture, 1 the output of 0, and 2 the output of 1.
    for (size_t i = 1; i < _filters.size(); ++i) {
        const CIImageRef previous = _filters[i - 1]->GetOutputCIImage();
        if (!previous)
            throw NilObjectException(QStringLiteral("ZbCoreImage.ZbCIFilterApplier: filter %1 (%2) gave no output image")
                                         .arg(i - 1)
                                         .arg(_filters[i - 1]->FullTypeName()));
        _filters[i]->SetInputCIImage(previous);
    }
    return _filters.back()->GetOutputCIImage();
}

// Tells two cases apart: nullptr means there is no input or no filter, while a last filter that
// yields no image raises. Without update the existing links are used and just the last filter is
// asked.
CIImageRef ZbCIFilterApplier::Output(bool update) {
    if (update) UpdateFilterChain();
    if (!_inImg || _filters.empty()) return nullptr;
    CIImageRef out = _filters.back()->GetOutputCIImage();
    if (!out)
        throw NilObjectException(QStringLiteral("ZbCoreImage.ZbCIFilterApplier: %1 gave no output image")
                                     .arg(_filters.back()->FullTypeName()));
    return out;
}

// Core Image counts y upwards from the bottom and QImage rows downwards from the top, hence the
// flip. An output 100 high at y = 0 in a target 300 high starts at row 200.
void ZbCIFilterApplier::DrawOver(const CIImageRef& out, QImage& target, const CIContext::Under& under) {
    const QRectF extent = out->extent();
    const QRect at = CIImage::IntegralRect(extent);
    const OSLib::CGRect place{double(at.x()), double(at.y()), double(at.width()), double(at.height())};
    const QRectF topDown = OSLib::FlipRect(place, target.height());
    ctx->RenderOver(out, extent, target, QPoint(int(topDown.x()), int(topDown.y())), under);
}

Picture ZbCIFilterApplier::ExecuteFilter(const Picture& picture, bool update) {
    const CIImageRef out = Output(update);
    if (!out) return nullptr;
    // The caller's picture is itself drawn on and returned; no copy is made.
    if (picture) {
        DrawOver(out, picture->Image(), {});
        return picture;
    }
    // A new picture of the input's size: the result over white, or alone
    // (its alpha as the filter makes it) for an input that shows
    // transparency.
    const QRectF input = _inImg->extent();
    // The size comes from the input, not from the output, so a filter that widens its result does
    // not widen the picture. Fractions are cut: 640.9 becomes 640.
    const Picture target = imaging::NewPictureToFill(int64_t(std::trunc(input.width())),
                                                     int64_t(std::trunc(input.height())), inputShowsTransparency_);
    DrawOver(out, target->Image(), {nullptr, inputShowsTransparency_ ? 0u : 0xffffffffu});
    return target;
}

Picture ZbCIFilterApplier::ExecuteFilterOnto(const Picture& under, bool update) {
    if (!under) throw NilObjectException(QStringLiteral("ZbCoreImage.ZbCIFilterApplier: nothing to draw onto"));
    const CIImageRef out = Output(update);
    if (!out) return nullptr;
    // Size and alpha follow the picture underneath, not the filter input, and the result goes into
    // a new picture.
    const Picture target = imaging::NewPictureToFill(under->Width(), under->Height(), under->HasAlphaChannel());
    DrawOver(out, target->Image(), {&under->Image(), std::nullopt});
    return target;
}

Picture ZbCIFilterApplier::ExecuteFilter(float scale, const Picture& picture, bool update) {
    // Nothing to scale: as every render of an empty chain, nothing.
    if (!_inImg || _filters.empty()) return nullptr;
    // The scaling goes last, so the other filters work at full size and their result is what gets
    // scaled.
    const std::shared_ptr<ZbCIAffineTransform> scaling = UpdatePreviewFilter(scale);
    _filters.push_back(scaling);
    // The scaling member leaves the chain however the render ends, so that
    // later renders are not scaled.
    struct RemoveScaling {
        std::vector<ZbCIFilterRef>& filters;
        const ZbCIFilterRef member;
        ~RemoveScaling() {
            // Removes the last filter only if it is still the one added here. The destructor runs
            // after the render on a normal return and on an exception alike.
            if (!filters.empty() && filters.back() == member) filters.pop_back();
        }
    } guard{_filters, scaling};
    return ExecuteFilter(picture, update);
}

void ZbCIFilterApplier::ExecuteFilter(QPainter* g, bool update) {
    // Without a device there is no height to place the result by.
    if (!g || !g->device()) return;
    const CIImageRef out = Output(update);
    if (!out) return;
    const QRectF extent = out->extent();
    const Rendered r{ctx->createCGImageFromRect(out, extent), CIImage::IntegralRect(extent)};
    if (r.pixels.isNull()) return;
    // Lower-left corner at (x, H − height): the result's top at the top.
    const double height = g->device()->height();
    // On a device 300 high, a result 100 high gets y = 200 counted from the bottom, which the flip
    // turns into row 0.
    const OSLib::CGRect place{double(r.at.x()), height - r.at.height(), double(r.at.width()), double(r.at.height())};
    OSLib::DrawImage(*g, r.pixels, OSLib::FlipRect(place, height));
}

// Makes a new transform for each call, with one factor for both axes: 0.5 turns 800 × 600 into 400
// × 300. It has no input image until the chain is linked.
std::shared_ptr<ZbCIAffineTransform> ZbCIFilterApplier::UpdatePreviewFilter(float scale) {
    auto f = std::make_shared<ZbCIAffineTransform>();
    NSAffinTransform t = NSAffinTransform::transform();
    t.scaleBy(scale);
    f->inputTransform(t);
    return f;
}

} // namespace kavio::ZbCoreImage
