/*
 * Decides from the header whether a picture is read in the background and whether a reduced JPEG
 * goes first, then makes that reduced picture on request. The plan carries the path, target size
 * and orientation from the first step to the second.
 */
#include "viewers/status/PictureStandIn.h"

#include "platform/desktop/ThumbnailService.h"
#include "platform/imaging/ImageFile.h"
#include "platform/imaging/JpegEighth.h"
#include "viewers/PictureViewerSettings.h"

namespace kavio {

PictureReadPlan PlanPictureRead(const FolderItem& item, QSize view) {
    if (item.IsNull()) return {};
    const DictionaryRef properties = OSLib::GetImageSourceCopyProperties(item, false);
    if (!properties) return {};
    const QSize stored(int(properties->Lookup(QStringLiteral("PixelWidth"), 0).IntegerValue()),
                       int(properties->Lookup(QStringLiteral("PixelHeight"), 0).IntegerValue()));
    if (stored.isEmpty()) return {};
    const bool asStored = PictureViewerSettings::ShouldUseDefaultOpenAsPicture();
    const int orientation = asStored ? 1 : int(properties->Lookup(QStringLiteral("Orientation"), 1).IntegerValue());
    // EXIF orientations 5 to 8 swap width and height.
    const bool turned = orientation >= 5 && orientation <= 8;
    PictureReadPlan plan;
    plan.item = item;
    plan.fullSize = turned ? stored.transposed() : stored;
    plan.orientation = orientation;
    const int64_t pixels = int64_t(stored.width()) * stored.height();
    plan.background = pixels >= kBackgroundReadMinPixels;
    const bool fits = plan.fullSize.width() <= view.width() && plan.fullSize.height() <= view.height();
    if (plan.background && pixels >= kStandInMinPixels && !view.isEmpty() && !fits &&
        imaging::IsJpegFile(item.PathBytes())) {
        const QSize fitted = plan.fullSize.scaled(view, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
        plan.standIn = turned ? fitted.transposed() : fitted;
    }
    return plan;
}

PictureStandIn ReadPictureStandIn(const PictureReadPlan& plan) {
    if (plan.standIn.isEmpty()) return {};
    const QImage image = imaging::DecodeJpegReduced(plan.item.PathBytes(), plan.standIn);
    if (image.isNull()) return {};
    // The decode was asked for in stored axes, so the turn comes after it.
    return {PictureObject::FromImage(ApplyExifOrientation(image, plan.orientation), 72.0, 72.0, 32, false),
            plan.fullSize};
}

} // namespace kavio
