/*
 * Feeds a transition its target picture and time, and passes its output through the sub-filter
 * when one applies. The time must be set before the output is taken, because GetOutputCIImage
 * decides by the last time kept whether the sub-filter runs. Drawn turns the transition's image
 * into plain pixels for that step.
 */
#include "coreimage/filters/ZbCITransition.h"

#include "core/errors/LogMng.h"
#include "runtime/RuntimeException.h"

namespace kavio::ZbCoreImage {

using namespace CocoaLibMod;

void ZbCITransition::SetInputTargetCIImage(const CIImageRef& image) {
    if (!image) throw NilObjectException(QStringLiteral("%1.SetInputTargetCIImage: no image").arg(FullTypeName()));
    Bound().setValueForKey(CIValue(image), QStringLiteral("inputTargetImage"));
    InputTargetCIImage = image;
}

void ZbCITransition::SetInputTargetPicture(const Picture& picture) {
    if (!picture) return;
    if (CIImageRef image = CIImage::ImageWithZbPicture(picture)) SetInputTargetCIImage(image);
}

void ZbCITransition::inputTime(double t) {
    SetValueForKey(t, QStringLiteral("inputTime"));
    if (_SubFilter) _SubFilter->inputTime(t);
    // Kept only after both filters took the time, so an error above leaves the previous value.
    LastInputTime = t;
    LogMng::AddToLog(QStringLiteral("ZbCoreImage.ZbCITransition.inputTime"), QStringLiteral("inputTime=%1").arg(t));
}

CIImageRef ZbCITransition::GetOutputCIImage() {
    CIImageRef image = ZbCIFilter::GetOutputCIImage();
    // At exactly 0 and 1 the plain output is returned, so both end frames are free of the effect.
    if (_SubFilter && LastInputTime > 0 && LastInputTime < 1) {
        const ZbCIFilterRef filter = _SubFilter->Filter();
        if (!filter) throw NilObjectException(QStringLiteral("%1: the sub-filter has no filter").arg(FullTypeName()));
        image = _SubFilter->Apply(Drawn(image));
    }
    return image;
}

CIImageRef ZbCITransition::Drawn(const CIImageRef& image) {
    const QRectF extent = image->extent();
    if (extent.x() != 0 || extent.y() != 0 || CIImage::IntegralRect(extent).size() != extent.size().toSize())
        return image;
    // Frames write to 0, 1, 0 and so on, so this one never overwrites the pixels handed over last
    // time.
    QImage& pixels = _Drawn[_NextDrawn];
    _NextDrawn = 1 - _NextDrawn;
    CIContext::context()->RenderIntoImage(image, extent, pixels);
    return CIImage::imageWithCGImage(pixels);
}

QString ZbCITransition::GetDisplayName() const {
    if (_SubFilter) {
        if (const ZbCIFilterRef filter = _SubFilter->Filter()) return filter->DisplayName;
    }
    return DisplayName;
}

} // namespace kavio::ZbCoreImage
