#include "platform/imaging/PageCount.h"

#include "platform/imaging/BytesFile.h"

#include <QtGui/QImageReader>

namespace kavio::imaging {

int PageCount(const FolderItem& file) {
    if (!file.Stat(StatLinks::Follow).isRegular) return 0;
    BytesFile bytes(file.PathBytes());
    if (!bytes.Device()) return 0;
    QImageReader reader(bytes.Device());
    if (!reader.canRead()) return 0;
    // A reader that cannot count answers 0 (or -1 on error): one image.
    return std::max(1, reader.imageCount());
}

} // namespace kavio::imaging
