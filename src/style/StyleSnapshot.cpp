/*
 * Reads the look of one package into plain fields and draws text and fills from them. Take does
 * the property lookups up front, so the drawing methods use the stored font, colours and pattern
 * without asking the style again. A snapshot therefore keeps its values until a new one is taken.
 */
#include "style/StyleSnapshot.h"

#include "core/geometry/GraphicsUtil.h"
#include "style/KavioStyleGraphics.h"

#include <QtGui/QGuiApplication>
#include <algorithm>

namespace kavio {

namespace {

QFont ResolvedFont(const QString& family, int64_t size) {
    QFont font = QGuiApplication::font();
    font.setFamily(KavioStyleGraphics::FontFamily(family));
    // A size of 0 or less keeps the application font's own size; the cap also makes the cast to
    // int fit.
    if (size > 0) font.setPixelSize(int(std::min<int64_t>(size, 4096)));
    return font;
}

// Half the int range leaves room for adding two clamped values: 1073741823 twice is 2147483646,
// still within int.
int Clamped(int64_t v) { return int(std::clamp<int64_t>(v, INT32_MIN / 2, INT32_MAX / 2)); }

} // namespace

StyleSnapshot StyleSnapshot::Take(const QString& packagePath) {
    return Take(packagePath.isEmpty() ? nullptr : KavioStyle::StyleForPackage(packagePath));
}

StyleSnapshot StyleSnapshot::Take(const KavioStyleRef& style) {
    StyleSnapshot s;
    // Without a style just the font is resolved; the other fields keep their initial values.
    if (!style) {
        s.textFont = ResolvedFont(QString(), 0);
        return s;
    }
    s.textSize = style->PropInteger(QStringLiteral("textSize"));
    s.textFont = ResolvedFont(style->PropString(QStringLiteral("textFont")), s.textSize);
    s.textColor = style->PropColor(QStringLiteral("textColor")).ToQColor();
    s.fillColor = style->PropColor(QStringLiteral("fillColor")).ToQColor();
    s.lineColor = style->PropColor(QStringLiteral("lineColor")).ToQColor();
    s.selectColor = style->PropColor(QStringLiteral("selectColor")).ToQColor();
    s.fillPatt = style->PropImgPatt(QStringLiteral("fillPatt"));
    s.iconTemplate = style->PropImgTemplate(QStringLiteral("iconTemplate"));
    return s;
}

void StyleSnapshot::SetText(QPainter& g) const {
    QFont font = textFont;
    // Italic is carried over from the painter, since setFont would otherwise discard what the
    // caller had set. The font and pen colour stay changed on the painter afterwards.
    font.setItalic(g.font().italic());
    g.setFont(font);
    QPen pen = g.pen();
    pen.setColor(textColor);
    g.setPen(pen);
}

void StyleSnapshot::FillRect(QPainter& g, int64_t x, int64_t y, int64_t width, int64_t height) const {
    if (width <= 0 || height <= 0) return;
    if (fillPatt) {
        const QImage picture = fillPatt->Composed(width, height);
        // A pattern that yields no picture at this size falls through to the plain colour, so the
        // area is still painted.
        if (!picture.isNull()) {
            g.drawImage(QPointF(double(x), double(y)), picture);
            return;
        }
    }
    g.fillRect(QRectF(double(x), double(y), double(width), double(height)), fillColor);
}

void StyleSnapshot::DrawString(QPainter& g, const QString& text, int64_t x, int64_t y) const {
    SetText(g);
    g.drawText(QPointF(double(x), double(y)), text);
}

void StyleSnapshot::DrawStringLine(QPainter& g, const QString& text, int64_t x, int64_t y, int64_t width,
                                   int64_t alignment) const {
    SetText(g);
    GraphicsUtil::DrawStringLine(g, text, Clamped(x), Clamped(y), Clamped(width), Clamped(alignment));
}

} // namespace kavio
