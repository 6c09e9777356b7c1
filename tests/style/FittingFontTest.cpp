// A one-line text made to fit a width by a smaller font, down to a floor.
#include "style/FittingFont.h"

#include <QtGui/QFontMetrics>
#include <gtest/gtest.h>

namespace kavio {
namespace {

int Advance(const QFont& font, const QString& text) { return QFontMetrics(font).horizontalAdvance(text); }

TEST(FittingFont, ATextThatFitsKeepsItsFontAndAWideOneShrinksUntilItFits) {
    QFont font;
    font.setPointSizeF(10);
    const QString text = QStringLiteral("View size:");
    const int wide = Advance(font, text);
    EXPECT_EQ(FittingFont(font, text, wide).pointSizeF(), 10.0);
    EXPECT_EQ(FittingFont(font, text, wide + 40).pointSizeF(), 10.0);

    const QFont smaller = FittingFont(font, text, wide * 9 / 10);
    EXPECT_LT(smaller.pointSizeF(), 10.0);
    EXPECT_GE(smaller.pointSizeF(), 7.5);
    EXPECT_LE(Advance(smaller, text), wide * 9 / 10);
    // Half a point larger would not have fitted: it is the largest that fits.
    QFont larger = smaller;
    larger.setPointSizeF(smaller.pointSizeF() + 0.5);
    EXPECT_GT(Advance(larger, text), wide * 9 / 10);
}

TEST(FittingFont, ItStopsAtTheFloorOfPointsOrPixels) {
    QFont points;
    points.setPointSizeF(10);
    EXPECT_EQ(FittingFont(points, QStringLiteral("A rather long caption"), 5).pointSizeF(), 7.5);
    QFont pixels;
    pixels.setPixelSize(16);
    const QFont fitted = FittingFont(pixels, QStringLiteral("A rather long caption"), 5);
    EXPECT_EQ(fitted.pixelSize(), 11);
    EXPECT_EQ(FittingFont(pixels, QString(), 0).pixelSize(), 16) << "nothing to fit";
}

} // namespace
} // namespace kavio
