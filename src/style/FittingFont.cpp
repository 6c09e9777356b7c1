/*
 * Steps a font down until a line of text fits a width or the size reaches its floor.
 */
#include "style/FittingFont.h"

#include <QtGui/QFontMetrics>
#include <algorithm>

namespace kavio {

namespace {
constexpr qreal kSmallestPoints = 7.5;
constexpr int kSmallestPixels = 11;
} // namespace

QFont FittingFont(QFont font, const QString& text, int width) {
    while (QFontMetrics(font).horizontalAdvance(text) > width) {
        // pointSizeF() is -1 for a font sized in pixels, which leads to the pixel branch. A size
        // of 7.8 points drops to 7.5, and the next round stops.
        if (font.pointSizeF() > kSmallestPoints)
            font.setPointSizeF(std::max(kSmallestPoints, font.pointSizeF() - 0.5));
        else if (font.pointSizeF() <= 0 && font.pixelSize() > kSmallestPixels)
            font.setPixelSize(font.pixelSize() - 1);
        else
            break;
    }
    return font;
}

} // namespace kavio
