/*
 * Draws single frames of a transition into a painter. Each frame runs in a fixed order: the time
 * is set, the output image taken, the surface's centre handed over, and the image drawn by one of
 * two paths. The constructor's flag picks the path for the applier's lifetime, and each path uses
 * its own context.
 */
#include "coreimage/filters/ZbCITransitionApplier.h"

#include "core/errors/ErrMng.h"
#include "core/errors/LogMng.h"
#include "picture/edit/MPicMng.h"
#include "platform/imaging/CoreGraphics.h"
#include "runtime/RuntimeException.h"

#include <QtGui/QPainter>

namespace kavio::ZbCoreImage {

using namespace CocoaLibMod;

ZbCITransitionApplier::ZbCITransitionApplier(const Picture& first, const Picture& second,
                                             ZbCITransitionRef transition, bool drawDirectly)
    : _Filter(std::move(transition)), IsDirect(drawDirectly) {
    if (!_Filter) throw NilObjectException(QStringLiteral("ZbCoreImage.ZbCITransitionApplier: no transition"));
    // Both pictures are set before any frame, as ExecuteFilter changes only the time.
    _Filter->SetInputPicture(first);
    _Filter->SetInputTargetPicture(second);
    if (!IsDirect) CreateContext();
}

ZbCITransitionApplier::~ZbCITransitionApplier() {
    // Torn down from the user to the used: the context draws through the painter, and the painter
    // paints on the picture, so each must go before what it depends on.
    Retire(ctx);
    ctxPainter.reset();
    ctxPicture.reset();
    Retire(ZbGraphicsCtx);
    ZbGraphics = nullptr;
}

// Does nothing for an empty context, so the destructor can call it for both paths although one may
// never have been set up.
void ZbCITransitionApplier::Retire(CIContextRef& context) {
    if (!context) return;
    context->clearCaches();
    context->reclaimResources();
    context.reset();
}

void ZbCITransitionApplier::CreateContext() {
    // The picture only gives the context a painter to be made on; frames are rendered into frame_,
    // whatever their size.
    ctxPicture = MPicMng::NewMPicture(1, 1, 32, 1, 1);
    if (!ctxPicture) throw NilObjectException(QStringLiteral("ZbCoreImage.ZbCITransitionApplier: no context picture"));
    ctxPainter = std::make_unique<QPainter>(&ctxPicture->Image());
    ctx = CIContext::contextWithCGContext(ctxPainter.get());
}

CIImageRef ZbCITransitionApplier::GetOutImg() {
    CIImageRef image = _Filter->GetOutputCIImage();
    if (!image) throw NilObjectException(QStringLiteral("%1 gave no output image").arg(_Filter->FullTypeName()));
    return image;
}

void ZbCITransitionApplier::ExecuteFilter(QPainter* surface, double t) {
    try {
        if (!_Filter) throw NilObjectException(QStringLiteral("no transition"));
        // Must come before GetOutImg, whose image depends on the time and on the sub-filter's
        // animated value.
        _Filter->inputTime(t);
        const CIImageRef image = GetOutImg();
        if (IsDirect)
            ExecuteFilterDirect(surface, image);
        else
            ExecuteFilterWithCGImage(surface, image);
    } catch (const RuntimeException& e) {
        ErrMng::LogError(QStringLiteral("ZbCoreImage.ZbCITransitionApplier.ExecuteFilter"), e.Message());
    } catch (const std::exception& e) {
        ErrMng::LogError(QStringLiteral("ZbCoreImage.ZbCITransitionApplier.ExecuteFilter"), QString::fromUtf8(e.what()));
    }
}

void ZbCITransitionApplier::ExecuteFilterDirect(QPainter* surface, const CIImageRef& image) {
    if (!surface) return;
    if (surface != ZbGraphics || !ZbGraphicsCtx) {
        Retire(ZbGraphicsCtx);
        ZbGraphicsCtx = CIContext::contextWithCGContext(surface);
        ZbGraphics = surface;
    }
    SetCenter(surface);
    const QRectF extent = image->extent();
    // In Core Image places the smallest x and y, which Qt calls topLeft, are the lower-left
    // corner, so the image lands at its own extent.
    ZbGraphicsCtx->DrawImageAtPointFromRectRaising(image, extent.topLeft(), extent);
}

void ZbCITransitionApplier::ExecuteFilterWithCGImage(QPainter* surface, const CIImageRef& image) {
    if (!surface || !surface->device()) return;
    SetCenter(surface);
    const QRect r = CIImage::IntegralRect(image->extent());
    // One picture for every frame of the same size.
    ctx->RenderIntoImage(image, r, frame_);
    if (frame_.isNull()) return;
    // Flipping turns a distance from the bottom into one from the top: a frame 400 high at y = 0
    // on a surface 600 high is drawn from row 600 - 0 - 400 = 200.
    const OSLib::CGRect place{double(r.x()), double(r.y()), double(r.width()), double(r.height())};
    OSLib::DrawImage(*surface, frame_, OSLib::FlipRect(place, surface->device()->height()));
}

void ZbCITransitionApplier::SetCenter(QPainter* surface) {
    auto* centred = dynamic_cast<ZbCITransitionCenter*>(_Filter.get());
    if (!centred || !surface->device()) return;
    try {
        // Half the height is the same place counted from the top or the bottom, so no flip is
        // needed: 800 by 600 gives (400, 300).
        centred->inputCenter(surface->device()->width() * 0.5, surface->device()->height() * 0.5);
    } catch (const std::exception& e) {
        // The frame goes on without the centre.
        LogMng::AddToLog(QStringLiteral("ZbCoreImage.ZbCITransitionApplier.inputCenter"), QString::fromUtf8(e.what()));
    }
}

} // namespace kavio::ZbCoreImage
