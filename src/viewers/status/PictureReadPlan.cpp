/*
 * Turns a file's header properties into the picture's shown size, and answers with a null plan
 * when the item, the properties or a positive width and height are missing.
 */
#include "viewers/status/PictureReadPlan.h"

#include "platform/imaging/ImageFile.h"

namespace kavio {

PictureReadPlan PlanPictureRead(const FolderItem& item, bool asStored) {
    if (item.IsNull()) return {};
    const DictionaryRef properties = OSLib::GetImageSourceCopyProperties(item, false);
    if (!properties) return {};
    const QSize stored(int(properties->Lookup(QStringLiteral("PixelWidth"), 0).IntegerValue()),
                       int(properties->Lookup(QStringLiteral("PixelHeight"), 0).IntegerValue()));
    if (stored.isEmpty()) return {};
    // Orientation 1 is upright in EXIF, so the stored width and height are not swapped.
    const int orientation = asStored ? 1 : int(properties->Lookup(QStringLiteral("Orientation"), 1).IntegerValue());
    PictureReadPlan plan;
    plan.fullSize = imaging::OrientedSize(stored, orientation);
    return plan;
}

} // namespace kavio
