#include "viewers/status/PictureStandIn.h"

#include "platform/desktop/ThumbnailService.h"
#include "platform/imaging/ImageFile.h"
#include "platform/imaging/JpegEighth.h"
#include "platform/imaging/PngReduced.h"
#include "viewers/PictureViewerSettings.h"

namespace kavio {

PictureStandInPlan PlanPictureStandIn(const FolderItem& item, QSize view) {
    if (item.IsNull() || view.isEmpty()) return {};
    const DictionaryRef properties = OSLib::GetImageSourceCopyProperties(item.NativePath(), false);
    if (!properties) return {};
    const QSize stored(int(properties->Lookup(QStringLiteral("PixelWidth"), 0).IntegerValue()),
                       int(properties->Lookup(QStringLiteral("PixelHeight"), 0).IntegerValue()));
    if (stored.isEmpty()) return {};
    const bool asStored = PictureViewerSettings::ShouldUseDefaultOpenAsPicture();
    const int orientation = asStored ? 1 : int(properties->Lookup(QStringLiteral("Orientation"), 1).IntegerValue());
    const bool turned = orientation >= 5 && orientation <= 8;
    const QSize full = turned ? stored.transposed() : stored;
    if (full.width() <= view.width() && full.height() <= view.height()) return {}; // shown at 100 %
    if (int64_t(full.width()) * full.height() < kStandInMinPixels) return {};
    const QSize fitted = full.scaled(view, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    return {item, turned ? fitted.transposed() : fitted, stored, full, orientation};
}

PictureStandIn ReadPictureStandIn(const PictureStandInPlan& plan) {
    if (plan.IsNull()) return {};
    QImage image = imaging::DecodeJpegReduced(plan.item.PathBytes(), plan.wanted);
    if (image.isNull()) {
        image = imaging::DecodePngReduced(plan.item.PathBytes(), [&](QSize size) {
                    return size == plan.stored ? plan.wanted : QSize();
                }).image;
    }
    if (image.isNull()) return {};
    const bool alpha = image.hasAlphaChannel();
    return {PictureObject::FromImage(ApplyExifOrientation(image, plan.orientation), 72.0, 72.0, 32, alpha),
            plan.fullSize};
}

PictureStandIn ReadPictureStandIn(const FolderItem& item, QSize view) {
    return ReadPictureStandIn(PlanPictureStandIn(item, view));
}

} // namespace kavio
