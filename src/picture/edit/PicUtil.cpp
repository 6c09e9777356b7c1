#include "picture/edit/PicUtil.h"

#include "picture/edit/MPicMng.h"
#include "platform/imaging/PictureFactory.h"

#include <QtGui/QPainter>
#include <QtGui/QRegion>

#include <algorithm>
#include <cmath>

namespace kavio::PicUtil {

namespace {

// Draws the whole source smoothly scaled into a rectangle of the target
// (area-averaging, so a large picture made small does not alias).
void DrawScaled(QImage& target, const QImage& source, const QRect& rect) {
    if (rect.isEmpty()) return;
    QPainter p(&target);
    if (rect.size() == source.size()) {
        p.drawImage(rect.topLeft(), source);
    } else {
        p.drawImage(rect.topLeft(), source.scaled(rect.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    }
}

// A side scaled by the ratio, halves rounded up; a thin picture keeps at
// least one pixel across (a long side below 1 is left to the factory).
int64_t Scaled(int side, double ratio, int64_t longSide) {
    const int64_t scaled = int64_t(std::trunc(side * ratio + 0.5));
    return longSide >= 1 ? std::max<int64_t>(1, scaled) : scaled;
}

} // namespace

Picture PicUtil_ResizePictureWithLongSide(const Picture& picture, int64_t longSide) {
    if (!picture) return nullptr;
    const double ratio = double(longSide) / double(std::max(picture->Width(), picture->Height()));
    Picture result = imaging::NewPictureLike(picture, Scaled(picture->Width(), ratio, longSide),
                                             Scaled(picture->Height(), ratio, longSide));
    DrawScaled(result->Image(), picture->Image(), result->Image().rect());
    return result;
}

Picture PicUtil_ResizePicture(const Picture& source, int64_t width, int64_t height, bool keepAspect,
                              float maxScale) {
    if (!source) return nullptr;
    Picture result = imaging::NewPictureLike(source, width, height);
    QImage& image = result->Image();
    if (!keepAspect) {
        DrawScaled(image, source->Image(), image.rect());
        return result;
    }
    const double sw = source->Width(), sh = source->Height();
    const float k = float(std::min({double(width) / sw, double(height) / sh, double(maxScale)}));
    // The margins in k's own precision, so a box fits its picture exactly
    // (320 × 160 into 32 × 32 is drawn 32 × 16 at y 8).
    const int x = int(std::trunc((float(width) - float(sw) * k) * 0.5f));
    const int y = int(std::trunc((float(height) - float(sh) * k) * 0.5f));
    const QRect drawn(x, y, int(width) - 2 * x, int(height) - 2 * y);
    DrawScaled(image, source->Image(), drawn);
    // The mask: opaque where the source was drawn, transparent elsewhere.
    QPainter p(&image);
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    const QRegion outside = QRegion(image.rect()).subtracted(QRegion(drawn));
    for (const QRect& r : outside) p.fillRect(r, Qt::transparent);
    p.end();
    return PictureObject::FromImage(image, result->HorizontalResolution(), result->VerticalResolution(), 32, true);
}

} // namespace kavio::PicUtil
