/*
 * Draws lines, shapes, pictures and text with settings taken from a package's style. Each
 * operation first moves the style's values onto the painter, through SetPen for lines and rounded
 * shapes and SetText for strings, and then draws with what the painter holds; with no style bound,
 * that is whatever the caller had set. FillRect prefers a pattern picture, which GetFillPattImg
 * keeps between calls for one theme and one size.
 */
#include "style/KavioStyleGraphics.h"

#include "core/geometry/GraphicsUtil.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QGuiApplication>
#include <QtGui/QTextLayout>
#include <algorithm>

namespace kavio {

namespace {

// Changes a copy of the current pen, because QPainter::setPen with a bare colour would also reset
// the width to 1 and the style to solid.
void SetForeground(QPainter& g, const Color& colour) {
    QPen pen = g.pen();
    pen.setColor(colour.ToQColor());
    g.setPen(pen);
}

QColor Foreground(const QPainter& g) { return g.pen().color(); }

// Qt uses width 0 for a pen drawn one pixel wide, so it counts as 1 here and is not mistaken for
// "draw nothing".
int CurrentPenSize(const QPainter& g) { return std::max(1, g.pen().width()); }

} // namespace

KavioStyleGraphics::KavioStyleGraphics(const QString& packagePath) {
    if (!packagePath.isEmpty()) _Style = KavioStyle::StyleForPackage(packagePath);
}

QString KavioStyleGraphics::FontFamily(const QString& textFont) {
    if (textFont.isEmpty() || textFont.compare(QLatin1String("System"), Qt::CaseInsensitive) == 0) {
        return QGuiApplication::font().family();
    }
    return textFont;
}

// The colour is set before the width is checked, so it stays on the painter even when the result
// is 0 and the caller draws nothing.
int KavioStyleGraphics::SetPen(QPainter& g, const char* colourName) {
    if (!_Style) return CurrentPenSize(g);
    SetForeground(g, _Style->PropColor(QString::fromLatin1(colourName)));
    const int64_t width = _Style->PropInteger(QStringLiteral("lineWidth"));
    if (width <= 0) return 0;
    // The cap of 65536 is applied while the value is still 64 bits wide, so a huge width cannot
    // wrap when narrowed to int.
    const int size = int(std::min<int64_t>(width, 1 << 16));
    QPen pen = g.pen();
    pen.setWidth(size);
    g.setPen(pen);
    return size;
}

void KavioStyleGraphics::DrawLine(QPainter& g, int64_t x1, int64_t y1, int64_t x2, int64_t y2) {
    const int w = SetPen(g, "lineColor");
    if (w <= 0) return;
    GraphicsUtil::DrawPenLine(g, x1, y1, x2, y2, w, Foreground(g));
}

void KavioStyleGraphics::DrawRect(QPainter& g, int64_t x, int64_t y, int64_t width, int64_t height) {
    const int w = SetPen(g, "lineColor");
    if (w <= 0 || width <= 0 || height <= 0) return;
    const QColor colour = Foreground(g);
    const double X = double(x), Y = double(y), W = double(width), H = double(height);
    // Bands are no thicker than the rectangle itself. With line width 3, a 20×8 rectangle at (10,
    // 10) gets a top band from y 10 to 13 and a bottom one from 15 to 18; with line width 8, a
    // rectangle 5 wide gets side bands of 5 and is filled without spilling over.
    const double pw = std::min(double(w), W), ph = std::min(double(w), H);
    g.fillRect(QRectF(X, Y, W, ph), colour);
    g.fillRect(QRectF(X, Y + H - ph, W, ph), colour);
    g.fillRect(QRectF(X, Y, pw, H), colour);
    g.fillRect(QRectF(X + W - pw, Y, pw, H), colour);
}

void KavioStyleGraphics::DrawRoundRect(QPainter& g, int64_t x, int64_t y, int64_t width, int64_t height,
                                       int64_t arcWidth, int64_t arcHeight) {
    const int w = SetPen(g, "lineColor");
    if (w <= 0 || width <= 0 || height <= 0) return;
    // Saved after SetPen, so the restore undoes the brush and join changes but leaves the style's
    // colour and width on the painter.
    g.save();
    g.setBrush(Qt::NoBrush);
    QPen pen = g.pen();
    pen.setJoinStyle(Qt::MiterJoin);
    g.setPen(pen);
    // Qt centres a stroke on its path, so the path is inset by half the pen. At x 10 with width 20
    // and pen 4 it runs from 12 to 28, and the stroke covers 10 to 30. The arc sizes are
    // diameters, halved because Qt expects radii.
    const double half = w / 2.0;
    g.drawRoundedRect(QRectF(double(x) + half, double(y) + half, double(width) - w, double(height) - w),
                      double(arcWidth) / 2.0, double(arcHeight) / 2.0);
    g.restore();
}

void KavioStyleGraphics::FillRoundRect(QPainter& g, int64_t x, int64_t y, int64_t width, int64_t height,
                                       int64_t arcWidth, int64_t arcHeight) {
    const int w = SetPen(g, "fillColor");
    if (w <= 0 || width <= 0 || height <= 0) return;
    // Read before the pen is switched off, since setting Qt::NoPen replaces the pen that holds the
    // colour. Without a pen no outline widens the shape.
    const QColor colour = Foreground(g);
    g.save();
    g.setPen(Qt::NoPen);
    g.setBrush(colour);
    g.drawRoundedRect(QRectF(double(x), double(y), double(width), double(height)), double(arcWidth) / 2.0,
                      double(arcHeight) / 2.0);
    g.restore();
}

void KavioStyleGraphics::FillRect(QPainter& g, int64_t x, int64_t y, int64_t width, int64_t height) {
    const ImagePattRef pattern = _Style ? _Style->PropImgPatt(QStringLiteral("fillPatt")) : nullptr;
    // A null picture, as for a pattern the theme does not have, falls through to the plain colour.
    // A pattern fill returns before the foreground colour is touched.
    const Picture picture = pattern ? GetFillPattImg(pattern, width, height) : nullptr;
    if (picture) {
        g.drawImage(QPointF(double(x), double(y)), picture->Image());
        return;
    }
    if (_Style) SetForeground(g, _Style->PropColor(QStringLiteral("fillColor")));
    if (width <= 0 || height <= 0) return;
    g.fillRect(QRectF(double(x), double(y), double(width), double(height)), Foreground(g));
}

// The kept picture is matched by theme and size, not by pattern; that suffices because the one
// caller passes the "fillPatt" of this object's own style. If no new picture can be made, the kept
// one stays.
Picture KavioStyleGraphics::GetFillPattImg(const ImagePattRef& pattern, int64_t width, int64_t height) {
    if (!_Style) return nullptr;
    const QString name = _Style->GetStyleName();
    const uint64_t serial = _Style->GetStyleSerial();
    if (LastStyleName.compare(name, Qt::CaseInsensitive) != 0 || LastStyleSerial != serial) {
        LastStyleName = name;
        LastStyleSerial = serial;
        PattImg.reset();
    }
    if (PattImg && PattImg->Width() == width && PattImg->Height() == height) return PattImg;
    Picture picture = PictureObject::FromImage(pattern->Composed(width, height));
    if (picture) PattImg = picture;
    return picture;
}

bool KavioStyleGraphics::DrawPicture(QPainter& g, const QString& name, int64_t dx, int64_t dy, int64_t dw,
                                     int64_t dh, int64_t sx, int64_t sy, int64_t sw, int64_t sh) {
    if (!_Style) return false;
    const Picture picture = _Style->PropImg(name);
    if (!picture) return false;
    g.drawImage(QRectF(double(dx), double(dy), double(dw), double(dh)), picture->Image(),
                QRectF(double(sx), double(sy), double(sw), double(sh)));
    return true;
}

void KavioStyleGraphics::SetText(QPainter& g) {
    if (!_Style) return;
    // Starting from the painter's font keeps attributes the style does not set, such as bold or
    // italic.
    QFont font = g.font();
    font.setFamily(FontFamily(_Style->PropString(QStringLiteral("textFont"))));
    const int64_t size = _Style->PropInteger(QStringLiteral("textSize"));
    if (size > 0) {
        font.setPixelSize(int(std::min<int64_t>(size, 4096)));
    } else {
        const QFont standard = QGuiApplication::font();
        // QFont reports a pixel size of -1 when its size was given in points, so the point size is
        // copied in that case.
        if (standard.pixelSize() > 0) {
            font.setPixelSize(standard.pixelSize());
        } else {
            font.setPointSizeF(standard.pointSizeF());
        }
    }
    g.setFont(font);
    SetForeground(g, _Style->PropColor(QStringLiteral("textColor")));
}

void KavioStyleGraphics::DrawString(QPainter& g, const QString& text, int64_t x, int64_t y, int64_t wrapWidth,
                                    bool condense) {
    // Must come first, because both the shortening and the wrapping below measure with the
    // painter's font.
    SetText(g);
    const QPointF origin{double(x), double(y)};
    if (wrapWidth <= 0) {
        g.drawText(origin, text);
        return;
    }
    if (condense) {
        g.drawText(origin, QFontMetricsF(g.font()).elidedText(text, Qt::ElideRight, double(wrapWidth)));
        return;
    }
    QTextLayout layout(text, g.font(), g.device());
    layout.beginLayout();
    double top = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(double(wrapWidth));
        line.setPosition(QPointF(0, top));
        top += line.height();
    }
    layout.endLayout();
    if (layout.lineCount() == 0) return;
    // A layout is placed by its top edge, so the first line's ascent is subtracted: with y 50 and
    // an ascent of 12 it starts at 38, and the first baseline lies at 50.
    layout.draw(&g, QPointF(double(x), double(y) - layout.lineAt(0).ascent()));
}

void KavioStyleGraphics::DrawStringLine(QPainter& g, const QString& text, int64_t x, int64_t y, int64_t width,
                                        int64_t alignment) {
    SetText(g);
    // Half the int range leaves room to add two clamped values, such as x and width, without
    // overflow. Clamping the alignment keeps 4294967297 from narrowing to 1 and passing for
    // centred.
    auto clamp = [](int64_t v) { return int(std::clamp<int64_t>(v, INT32_MIN / 2, INT32_MAX / 2)); };
    GraphicsUtil::DrawStringLine(g, text, clamp(x), clamp(y), clamp(width), clamp(alignment));
}

} // namespace kavio
