/*
 * Opens theme pictures, creates new ones, and turns grey masks into alpha on premultiplied 32-bit
 * images. The helpers keep no state between calls; SetAlphaFromMask changes the caller's image in
 * place, while ScaledTo returns its result.
 */
#include "style/StylePictures.h"

#include "platform/imaging/ImageFile.h"
#include "platform/imaging/PictureFactory.h"

#include <algorithm>

namespace kavio::StylePictures {

Picture Open(const FolderItem& item) {
    if (item.IsNull() || !item.Exists()) return nullptr;
    const FolderItem target = item.ResolveAlias();
    if (target.IsNull() || !target.Exists() || target.IsFolder()) return nullptr;
    return OSLib::OpenAsPictureByCoreGraphics(target);
}

Picture NewPicture(int64_t width, int64_t height) { return imaging::NewPicture(width, height, 32, 1, 1); }

void SetAlphaFromMask(QImage& image, const QImage& mask, QPoint at) {
    if (image.isNull() || mask.isNull()) return;
    if (image.format() != QImage::Format_ARGB32_Premultiplied) {
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }
    const QImage grey = mask.convertToFormat(QImage::Format_ARGB32);
    // Clips the mask to the image. A mask 4 wide at x = -2 covers image columns 0 and 1, read from
    // mask columns 2 and 3.
    const int x0 = std::max(0, at.x()), y0 = std::max(0, at.y());
    const int x1 = std::min(image.width(), at.x() + grey.width());
    const int y1 = std::min(image.height(), at.y() + grey.height());
    for (int y = y0; y < y1; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        const auto* maskRow = reinterpret_cast<const QRgb*>(grey.constScanLine(y - at.y()));
        for (int x = x0; x < x1; ++x) {
            const QRgb m = maskRow[x - at.x()];
            // A mask pixel with transparency of its own counts as drawn over white.
            const int gray = 255 - (qAlpha(m) * (255 - qGray(m)) + 127) / 255;
            // A pixel that was fully transparent has no colour left to recover, so it turns black
            // if the mask makes it visible.
            const QRgb colour = qUnpremultiply(row[x]);
            row[x] = qPremultiply(qRgba(qRed(colour), qGreen(colour), qBlue(colour), 255 - gray));
        }
    }
}

QImage ScaledTo(const QImage& image, int width, int height) {
    if (image.width() == width && image.height() == height) return image;
    return image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace kavio::StylePictures
