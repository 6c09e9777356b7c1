/*
 * Lends drawing code a shifted and clipped part of a painter, and clears the pure white pixels of
 * an image.
 */
#include "folderview/tabs/TabPainting.h"

#include <QtGui/QPainter>
#include <algorithm>

namespace kavio::TabPainting {

namespace {
// Limits the value to 16,777,216 either way before narrowing, so a huge coordinate cannot wrap
// round to the other sign.
int ToInt(int64_t v) { return int(std::clamp<int64_t>(v, -(1 << 24), 1 << 24)); }
} // namespace

void Clipped(QPainter& g, const Coordinates::sRect& r, const std::function<void(QPainter&, QSize)>& step) {
    const QSize size(std::max(0, ToInt(r.w)), std::max(0, ToInt(r.h)));
    g.save();
    g.translate(ToInt(r.x), ToInt(r.y));
    g.setClipRect(QRect(QPoint(0, 0), size), Qt::IntersectClip);
    step(g, size);
    g.restore();
}

void MakeWhiteTransparent(QImage& image) {
    if (image.isNull()) return;
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // Only the exact value matches; a near white such as 0xFFFEFEFE stays opaque.
            if (line[x] == 0xFFFFFFFFu) line[x] = 0;
        }
    }
}

} // namespace kavio::TabPainting
