#include "coreimage/filters/ZbCIFilterApplier.h"

#include "coreimage/filters/GeometryFilters.h"
#include "picture/edit/MPicMng.h"
#include "platform/imaging/CoreGraphics.h"
#include "runtime/RuntimeException.h"

#include <QtGui/QPainter>
#include <cmath>

namespace kavio::ZbCoreImage {

using namespace CocoaLibMod;

ZbCIFilterApplier::ZbCIFilterApplier() : ctx(CIContext::context()) {}

ZbCIFilterApplier::ZbCIFilterApplier(const Picture& picture, const std::vector<ZbCIFilterRef>& filters)
    : ZbCIFilterApplier() {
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
    UpdateFilterChain();
}

CIImageRef ZbCIFilterApplier::UpdateFilterChain() {
    if (!_inImg || _filters.empty()) return nullptr;
    _filters.front()->SetInputCIImage(_inImg);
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

ZbCIFilterApplier::Rendered ZbCIFilterApplier::Render(bool update) {
    if (update) UpdateFilterChain();
    if (!_inImg || _filters.empty()) return {};
    const CIImageRef out = _filters.back()->GetOutputCIImage();
    if (!out)
        throw NilObjectException(QStringLiteral("ZbCoreImage.ZbCIFilterApplier: %1 gave no output image")
                                     .arg(_filters.back()->FullTypeName()));
    const QRectF extent = out->extent();
    return {ctx->createCGImageFromRect(out, extent), CIImage::IntegralRect(extent)};
}

namespace {

// Draws the rendered pixels at their Core Image place `at` of the target.
void DrawAt(QImage& target, const QImage& pixels, const QRect& at, double targetHeight) {
    const OSLib::CGRect place{double(at.x()), double(at.y()), double(at.width()), double(at.height())};
    const QRectF topDown = OSLib::FlipRect(place, targetHeight);
    OSLib::DrawImageOver(target, pixels, QPoint(int(topDown.x()), int(topDown.y())));
}

} // namespace

Picture ZbCIFilterApplier::ExecuteFilter(const Picture& picture, bool update) {
    const Rendered r = Render(update);
    if (!_inImg || _filters.empty()) return nullptr;
    Picture target = picture;
    if (!target) {
        const QRectF input = _inImg->extent();
        target = MPicMng::NewMPicture(int64_t(std::trunc(input.width())), int64_t(std::trunc(input.height())), 32, 1, 1);
    }
    if (!r.pixels.isNull()) DrawAt(target->Image(), r.pixels, r.at, target->Height());
    return target;
}

Picture ZbCIFilterApplier::ExecuteFilter(float scale, const Picture& picture, bool update) {
    // Nothing to scale: as every render of an empty chain, nothing.
    if (!_inImg || _filters.empty()) return nullptr;
    const std::shared_ptr<ZbCIAffineTransform> scaling = UpdatePreviewFilter(scale);
    _filters.push_back(scaling);
    // The scaling member leaves the chain however the render ends, so that
    // later renders are not scaled.
    struct RemoveScaling {
        std::vector<ZbCIFilterRef>& filters;
        const ZbCIFilterRef member;
        ~RemoveScaling() {
            if (!filters.empty() && filters.back() == member) filters.pop_back();
        }
    } guard{_filters, scaling};
    return ExecuteFilter(picture, update);
}

void ZbCIFilterApplier::ExecuteFilter(QPainter* g, bool update) {
    if (!g || !g->device()) return;
    const Rendered r = Render(update);
    if (r.pixels.isNull()) return;
    // Lower-left corner at (x, H − height): the result's top at the top.
    const double height = g->device()->height();
    const OSLib::CGRect place{double(r.at.x()), height - r.at.height(), double(r.at.width()), double(r.at.height())};
    OSLib::DrawImage(*g, r.pixels, OSLib::FlipRect(place, height));
}

std::shared_ptr<ZbCIAffineTransform> ZbCIFilterApplier::UpdatePreviewFilter(float scale) {
    auto f = std::make_shared<ZbCIAffineTransform>();
    NSAffinTransform t = NSAffinTransform::transform();
    t.scaleBy(scale);
    f->inputTransform(t);
    return f;
}

} // namespace kavio::ZbCoreImage
