/*
 * Turns the value records into bytes and back, works out where an image goes in a target, and
 * paints it with or without a shadow. The record methods pass their fields to shared helpers in
 * declaration order, and that order is the byte layout. A fitted drawing is worked out with y
 * upwards, turned over by FlipRect and then given to the painter. ShadowBounds and RenderShadow
 * take their margin from one function, so the shadow image matches the area it is drawn in.
 */
#include "platform/imaging/CoreGraphics.h"


#include "core/geometry/GraphicsUtil.h"

#include <QtCore/QtEndian>
#include <QtGui/QPainter>
#include <cmath>
#include <cstring>

namespace kavio::OSLib {

namespace {

// Record bytes from/to a list of doubles.
QByteArray ToBytes(std::initializer_list<double> fields, bool littleEndian) {
    QByteArray out;
    out.reserve(int(fields.size() * 8));
    for (double f : fields) {
        uint64_t bits = 0;
        std::memcpy(&bits, &f, 8);
        char buf[8];
        if (littleEndian) {
            qToLittleEndian(bits, buf);
        } else {
            qToBigEndian(bits, buf);
        }
        out.append(buf, 8);
    }
    return out;
}

// Copies as many whole fields as the bytes hold; the rest stay as they are.
void FromBytes(const QByteArray& bytes, bool littleEndian, std::initializer_list<double*> fields) {
    int offset = 0;
    for (double* f : fields) {
        // A field cut short ends the loop: 20 bytes read into a CGRect set x and y and leave width
        // and height alone.
        if (offset + 8 > bytes.size()) break;
        const uint64_t bits = littleEndian ? qFromLittleEndian<uint64_t>(bytes.constData() + offset)
                                           : qFromBigEndian<uint64_t>(bytes.constData() + offset);
        std::memcpy(f, &bits, 8);
        offset += 8;
    }
}

// Works on the bits, not the numeric value. After one swap a field is no longer a usable number; a
// second swap restores it exactly.
void Swap(std::initializer_list<double*> fields) {
    for (double* f : fields) {
        uint64_t bits = 0;
        std::memcpy(&bits, f, 8);
        bits = qbswap(bits);
        std::memcpy(f, &bits, 8);
    }
}

} // namespace

QByteArray CGPoint::StringValue(bool le) const { return ToBytes({x, y}, le); }
void CGPoint::SetStringValue(const QByteArray& b, bool le) { FromBytes(b, le, {&x, &y}); }
void CGPoint::EndianSwap() { Swap({&x, &y}); }

QByteArray CGSize::StringValue(bool le) const { return ToBytes({width, height}, le); }
void CGSize::SetStringValue(const QByteArray& b, bool le) { FromBytes(b, le, {&width, &height}); }
void CGSize::EndianSwap() { Swap({&width, &height}); }

QByteArray CGRect::StringValue(bool le) const { return ToBytes({x, y, width, height}, le); }
void CGRect::SetStringValue(const QByteArray& b, bool le) { FromBytes(b, le, {&x, &y, &width, &height}); }
void CGRect::EndianSwap() { Swap({&x, &y, &width, &height}); }

QByteArray CGAffineTransform::StringValue(bool le) const { return ToBytes({a, b, c, d, tx, ty}, le); }
void CGAffineTransform::SetStringValue(const QByteArray& bytes, bool le) {
    FromBytes(bytes, le, {&a, &b, &c, &d, &tx, &ty});
}
void CGAffineTransform::EndianSwap() { Swap({&a, &b, &c, &d, &tx, &ty}); }

CGPoint GetCGPoint(float x, float y) { return {double(x), double(y)}; }
CGSize GetCGSize(float width, float height) { return {double(width), double(height)}; }
CGRect GetCGRect(float x, float y, float width, float height) {
    return {double(x), double(y), double(width), double(height)};
}
CGAffineTransform GetCGAffinTransform(float a, float b, float c, float d, float tx, float ty) {
    return {double(a), double(b), double(c), double(d), double(tx), double(ty)};
}

// The offsets are not scaled, so the result starts at (0, 0) when w and h are the sides as drawn.
// Orientation 6 at scale 1 with w 4 and h 3 maps (x, y) to (y, 4 − x): corner (0, 0) goes to (0,
// 4) and (4, 3) to (3, 0), a picture 3 wide and 4 high.
CGAffineTransform GetCGAffinTransformForOrient(int orientation, float sxf, float syf, float wf, float hf) {
    const double sx = sxf, sy = syf, w = wf, h = hf;
    switch (orientation) {
    case 2: return {-sx, 0, 0, sy, w, 0};
    case 3: return {-sx, 0, 0, -sy, w, h};
    case 4: return {sx, 0, 0, -sy, 0, h};
    case 5: return {0, -sx, -sy, 0, h, w};
    case 6: return {0, -sx, sy, 0, 0, w};
    case 7: return {0, sx, sy, 0, 0, 0};
    case 8: return {0, sx, -sy, 0, h, 0};
    default: return {sx, 0, 0, sy, 0, 0};
    }
}

CGRect FittedRect(double w, double h, double targetWidth, double targetHeight) {
    const double gw = std::trunc(targetWidth), gh = std::trunc(targetHeight);
    if (w <= 0 || h <= 0) return {0, 0, 0, 0};
    // The 1.0 stops enlargement. A 3 × 3 image in a 10 × 8 target keeps scale 1, and its origin
    // (3.5, 2.5) becomes (3, 2). The size is not rounded, so it can be fractional.
    const double s = std::min({gw / w, gh / h, 1.0});
    return {std::trunc((gw - s * w) * 0.5), std::trunc((gh - s * h) * 0.5), s * w, s * h};
}

QRectF FlipRect(const CGRect& rect, double targetHeight) {
    // The same sum converts back: in a target 100 high, y 10 with height 30 gives top 60, and 60
    // gives 10 again.
    return QRectF(rect.x, targetHeight - rect.y - rect.height, rect.width, rect.height);
}

void DrawImage(QPainter& painter, const QImage& image, const QRectF& topDownRect) {
    if (image.isNull() || topDownRect.isEmpty()) return;
    const QPainter::RenderHints hints = painter.renderHints();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(topDownRect, image, QRectF(image.rect()));
    // setRenderHints changes just the flags it is given, so one call turns on those that were on
    // and the next turns off the rest.
    painter.setRenderHints(hints, true);
    painter.setRenderHints(~hints, false);
}

void DrawImageFitted(QPainter& painter, const QImage& image, const QSizeF& target) {
    if (image.isNull()) return;
    const CGRect r = FittedRect(image.width(), image.height(), target.width(), target.height());
    // The height is truncated as in FittedRect. With 100.7 left whole, the image would sit 0.7
    // lower than it was centred.
    DrawImage(painter, image, FlipRect(r, std::trunc(target.height())));
}

void RotateAbout(QPainter& painter, double cx, double cy, double degreesClockwise) {
    // The painter applies the latest call to a point first: the centre moves to the origin, the
    // turn happens there, and it moves back. The change stays on the painter until the caller
    // restores it.
    painter.translate(cx, cy);
    painter.rotate(degreesClockwise);
    painter.translate(-cx, -cy);
}

namespace {

// Blur 2.5 gives 4 pixels on each side; zero or negative blur gives none.
int ShadowMargin(double blur) { return blur > 0 ? int(std::ceil(blur)) + 1 : 0; }

} // namespace

QRectF ShadowBounds(const QRectF& rect, const Shadow& shadow) {
    const int m = ShadowMargin(shadow.blur);
    // The offset's height is subtracted because it counts upwards. Rect (10, 10, 20, 20) with
    // offset (3, −4) and blur 2 has margin 3 and gives (10, 11, 26, 26).
    return rect.translated(shadow.offset.width, -shadow.offset.height).adjusted(-m, -m, m, m);
}

QImage RenderShadow(const QImage& image, const QSizeF& drawnSize, const Shadow& shadow) {
    const int m = ShadowMargin(shadow.blur);
    // Rounded up so that a fractional drawn size keeps its last, partly covered pixel.
    const int dw = int(std::ceil(drawnSize.width())), dh = int(std::ceil(drawnSize.height()));
    if (image.isNull() || dw < 1 || dh < 1) return {};
    const int w = dw + 2 * m, h = dh + 2 * m;
    // The silhouette: the image's coverage, scaled to its drawn size.
    QImage silhouette(w, h, QImage::Format_ARGB32_Premultiplied);
    silhouette.fill(Qt::transparent);
    {
        // The inner block ends this painter before the silhouette is read below.
        QPainter p(&silhouette);
        p.setRenderHint(QPainter::SmoothPixmapTransform, true);
        p.drawImage(QRectF(m, m, drawnSize.width(), drawnSize.height()), image, QRectF(image.rect()));
    }
    return GraphicsUtil::ShadowOf(silhouette, shadow.blur, shadow.color);
}

void DrawImageWithShadow(QPainter& painter, const QImage& image, const QRectF& rect, const Shadow& shadow) {
    if (image.isNull() || rect.isEmpty()) return;
    if (!shadow.IsNone()) {
        const QImage s = RenderShadow(image, rect.size(), shadow);
        // Drawn first so that the image covers it. A null shadow is skipped and the image is still
        // drawn.
        if (!s.isNull()) painter.drawImage(ShadowBounds(rect, shadow).topLeft(), s);
    }
    const QPainter::RenderHints hints = painter.renderHints();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.drawImage(rect, image, QRectF(image.rect()));
    painter.setRenderHints(hints, true);
    painter.setRenderHints(~hints, false);
}

} // namespace kavio::OSLib
