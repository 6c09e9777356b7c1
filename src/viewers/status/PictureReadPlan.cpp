#include "viewers/status/PictureReadPlan.h"

#include "platform/imaging/ImageFile.h"
#include "viewers/PictureViewerSettings.h"

namespace kavio {

PictureReadPlan PlanPictureRead(const FolderItem& item) {
    if (item.IsNull()) return {};
    const DictionaryRef properties = OSLib::GetImageSourceCopyProperties(item, false);
    if (!properties) return {};
    const QSize stored(int(properties->Lookup(QStringLiteral("PixelWidth"), 0).IntegerValue()),
                       int(properties->Lookup(QStringLiteral("PixelHeight"), 0).IntegerValue()));
    if (stored.isEmpty()) return {};
    const bool asStored = PictureViewerSettings::ShouldUseDefaultOpenAsPicture();
    const int orientation = asStored ? 1 : int(properties->Lookup(QStringLiteral("Orientation"), 1).IntegerValue());
    PictureReadPlan plan;
    plan.fullSize = imaging::OrientedSize(stored, orientation);
    plan.background = int64_t(stored.width()) * stored.height() >= kBackgroundReadMinPixels;
    return plan;
}

} // namespace kavio
