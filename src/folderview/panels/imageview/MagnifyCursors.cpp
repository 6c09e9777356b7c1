/*
 * Draws a magnifying glass with a plus or minus sign into a transparent image and turns it into a
 * mouse cursor. Shapes are given in a 32-point square, and the image's pixel ratio scales them to
 * the screen. Each cursor is built on its first request and then copied from a static.
 */
#include "folderview/panels/imageview/MagnifyCursors.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QPixmap>
#include <cmath>

namespace kavio::MagnifyCursors {

namespace {

constexpr int kSize = 32;
constexpr QPointF kLensCentre(12.5, 12.5);
constexpr double kLensRadius = 8.5;

// The glass in one colour and width: the ring and the handle.
void Glass(QPainter& p, const QColor& color, double ring, double handle) {
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(color, ring));
    p.drawEllipse(kLensCentre, kLensRadius, kLensRadius);
    p.setPen(QPen(color, handle, Qt::SolidLine, Qt::RoundCap));
    // Distance along each axis to the ring at 45 degrees, about 6.01, so the handle starts on the
    // ring and not inside the lens.
    const double d = kLensRadius / std::sqrt(2.0);
    p.drawLine(kLensCentre + QPointF(d, d), QPointF(27.5, 27.5));
}

void Sign(QPainter& p, bool larger, const QColor& color, double width) {
    p.setPen(QPen(color, width, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(kLensCentre + QPointF(-4.5, 0), kLensCentre + QPointF(4.5, 0));
    if (larger) p.drawLine(kLensCentre + QPointF(0, -4.5), kLensCentre + QPointF(0, 4.5));
}

QCursor Make(bool larger) {
    const double ratio = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
    QPixmap pixmap = QPixmap::fromImage(Artwork(larger, ratio));
    return QCursor(pixmap, HotSpot().x(), HotSpot().y());
}

} // namespace

QImage Artwork(bool larger, double ratio) {
    // Written as a negated comparison so that NaN is caught along with zero and negative ratios.
    if (!(ratio > 0) || !std::isfinite(ratio)) ratio = 1.0;
    // Rounded up so a fractional ratio loses no edge: 1.1 gives 36 pixels for 35.2.
    const int side = int(std::ceil(kSize * ratio));
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // A white rim around black strokes shows on dark and light pictures alike.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 215));
    p.drawEllipse(kLensCentre, kLensRadius, kLensRadius);
    Glass(p, Qt::white, 4.5, 7.0);
    // Black goes over the wider white, which leaves a rim of 1.25 on each side of the ring and 1.5
    // on the handle.
    Glass(p, Qt::black, 2.0, 4.0);
    Sign(p, larger, Qt::black, 2.0);
    return image;
}

// toPoint rounds 12.5 up, giving (13, 13).
QPoint HotSpot() { return kLensCentre.toPoint(); }

QCursor Larger() {
    static const QCursor cursor = Make(true);
    return cursor;
}

QCursor Smaller() {
    static const QCursor cursor = Make(false);
    return cursor;
}

} // namespace kavio::MagnifyCursors
