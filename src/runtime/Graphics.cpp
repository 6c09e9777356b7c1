/*
 * Draws shapes, text, icons and pictures straight into the pixels of the picture that owns the
 * Graphics. The drawing methods open a short-lived QPainter on that image and use the pen, colour
 * and font settings kept in the object. A process-wide table, keyed by the picture's address,
 * holds its Graphics, pixel surface and mask; the PictureDrawing functions fill it on demand and
 * hand out pointers that keep the picture alive. A mask is a picture of its own whose greys set
 * the alpha when its owner is drawn elsewhere. The system icons draw nothing until
 * PrepareSystemIcons has run on the main thread.
 */
#include "runtime/Graphics.h"

#include "runtime/RGBSurface.h"

#include "runtime/RuntimeException.h"

#include <QtCore/QThread>
#include <QtGui/QFontMetricsF>
#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QTextLayout>
#include <QtWidgets/QApplication>
#include <QtWidgets/QStyle>
#include <algorithm>
#include <cmath>
#include <mutex>
#include <unordered_map>

namespace kavio {

namespace {

// The icons, made on the main thread, read by any thread.
struct GraphicsSystemIcons {
    // Guards the three members below. Readers copy an image out under the lock and paint after
    // releasing it.
    std::mutex mutex;
    QImage caution;
    QImage stop;
    bool made = false;
};

GraphicsSystemIcons& SystemIcons() {
    static GraphicsSystemIcons icons;
    return icons;
}

constexpr int kGraphicsIconSide = 32;
constexpr double kGraphicsDefaultTextSize = 12;
// Coordinates beyond this are not drawn (QPainter works in int ranges).
constexpr double kGraphicsFar = 1 << 24;

double GraphicsBounded(double v) {
    // std::clamp would let NaN through, so it is turned into 0 first; an infinity ends up at the
    // limit.
    if (std::isnan(v)) return 0;
    return std::clamp(v, -kGraphicsFar, kGraphicsFar);
}

QRectF GraphicsRect(double x, double y, double width, double height) {
    // The size is bounded apart from the position, so a right or bottom edge can reach twice the
    // limit, 33,554,432, which still fits an int.
    return QRectF(GraphicsBounded(x), GraphicsBounded(y), GraphicsBounded(width), GraphicsBounded(height));
}

// The points of a polygon array: x and y pairs from element 1.
QPolygonF GraphicsPolygon(const std::vector<int64_t>& points) {
    QPolygonF polygon;
    // Element 0 is skipped and a last x without its y is dropped: with 6 elements the pairs are
    // (1, 2) and (3, 4), and element 5 is ignored.
    for (size_t i = 1; i + 1 < points.size(); i += 2) {
        polygon << QPointF(GraphicsBounded(double(points[i])), GraphicsBounded(double(points[i + 1])));
    }
    return polygon;
}

// The area a w x h pen covers when its top-left corner moves from a to b:
// the convex hull of the pen's corners at both ends.
QPainterPath GraphicsSweep(QPointF a, QPointF b, double w, double h) {
    // Builds the hull with the monotone chain method. A 1 x 1 pen going from (0, 0) to (3, 0)
    // gives the rectangle (0, 0) to (4, 1), so the pixels at both ends are covered; when a equals
    // b, the result is the pen's own rectangle.
    std::vector<QPointF> pts;
    for (const QPointF& o : {a, b}) {
        pts.insert(pts.end(), {o, o + QPointF(w, 0), o + QPointF(w, h), o + QPointF(0, h)});
    }
    // The chains below need the points ordered by x, then by y.
    std::sort(pts.begin(), pts.end(), [](const QPointF& l, const QPointF& r) {
        return l.x() < r.x() || (l.x() == r.x() && l.y() < r.y());
    });
    // The sign tells which way the path o, p, q turns. Points with 0 lie on one line, or coincide,
    // and are dropped along with the turns the wrong way.
    const auto cross = [](const QPointF& o, const QPointF& p, const QPointF& q) {
        return (p.x() - o.x()) * (q.y() - o.y()) - (p.y() - o.y()) * (q.x() - o.x());
    };
    // Room for both chains before trimming; k counts the points in use.
    std::vector<QPointF> hull(pts.size() * 2);
    size_t k = 0;
    for (size_t i = 0; i < pts.size(); ++i) {
        while (k >= 2 && cross(hull[k - 2], hull[k - 1], pts[i]) <= 0) --k;
        hull[k++] = pts[i];
    }
    // The way back along the other side. The bound in lower keeps this pass from removing points
    // of the first chain.
    for (size_t i = pts.size() - 1, lower = k + 1; i > 0; --i) {
        while (k >= lower && cross(hull[k - 2], hull[k - 1], pts[i - 1]) <= 0) --k;
        hull[k++] = pts[i - 1];
    }
    // The way back ends on the starting point, which is already in the hull.
    hull.resize(k > 0 ? k - 1 : 0);
    QPainterPath path;
    path.addPolygon(QPolygonF(QList<QPointF>(hull.begin(), hull.end())));
    path.closeSubpath();
    return path;
}

// What a picture has made of its drawing pieces.
struct PictureDrawingPieces {
    // Weak, so an entry in the table does not keep its picture alive; an expired owner is how a
    // stale entry is recognized.
    WeakPicture owner;
    // Holds a plain pointer to the picture, so it may be used only while the picture lives.
    std::unique_ptr<Graphics> graphics;
    std::unique_ptr<RGBSurface> surface;
    Picture mask;
    // Must be set before the first Graphics for the mask is made, because DrawingContext passes it
    // on at that moment only.
    bool isMask = false;
};

struct PictureDrawingTable {
    std::mutex mutex;
    std::unordered_map<const PictureObject*, std::shared_ptr<PictureDrawingPieces>> pieces;
    // The table size at which the next search for dead entries is made.
    size_t sweepAt = 64;
};

PictureDrawingTable& DrawingTable() {
    static PictureDrawingTable table;
    return table;
}

// The pieces of a live picture, made when asked; those of pictures gone
// are dropped now and then. Nil for nil or, without make, none yet.
std::shared_ptr<PictureDrawingPieces> PiecesOf(const Picture& picture, bool make = true) {
    if (!picture) return nullptr;
    // Locals end in reverse order, so being declared before the guard makes the pieces end once
    // the mutex is free; one of them may hold the last reference to a mask picture.
    std::vector<std::shared_ptr<PictureDrawingPieces>> dropped; // ended after the lock
    const std::lock_guard lock(DrawingTable().mutex);
    PictureDrawingTable& table = DrawingTable();
    auto it = table.pieces.find(picture.get());
    // The address alone proves nothing, as a new picture can get the memory of one that is gone.
    // Only an owner that still locks to this very picture makes the entry valid.
    if (it != table.pieces.end() && it->second->owner.lock() == picture) return it->second;
    if (it != table.pieces.end()) { // a picture gone, whose address came again
        dropped.push_back(std::move(it->second));
        table.pieces.erase(it);
    }
    if (!make) return nullptr;
    // Sweeping only at a threshold spreads the cost of walking the table over many insertions.
    if (table.pieces.size() >= table.sweepAt) {
        for (auto i = table.pieces.begin(); i != table.pieces.end();) {
            if (i->second->owner.expired()) {
                dropped.push_back(std::move(i->second));
                i = table.pieces.erase(i);
            } else {
                ++i;
            }
        }
        // Twice the survivors, but at least 64: with 54 left the next sweep comes at 108 entries,
        // with 20 left at 64.
        table.sweepAt = std::max<size_t>(64, table.pieces.size() * 2);
    }
    auto pieces = std::make_shared<PictureDrawingPieces>();
    pieces->owner = picture;
    table.pieces.emplace(picture.get(), pieces);
    return pieces;
}

// The picture's pixels with the mask's alpha (255 - grey of the mask).
void PictureMaskInto(QImage& image, const QImage& mask) {
    // Where the mask is smaller than the picture, the pixels outside it keep their alpha.
    const int w = std::min(image.width(), mask.width());
    const int h = std::min(image.height(), mask.height());
    for (int y = 0; y < h; ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        const QRgb* m = reinterpret_cast<const QRgb*>(mask.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            // The stored colours are scaled by the old alpha, so they are restored before the new
            // alpha is applied. The old alpha is replaced, not combined: mask grey 55 gives alpha
            // 200 whatever was there. A fully transparent pixel has no colour left and turns black
            // under a dark mask.
            const QRgb plain = qUnpremultiply(line[x]);
            line[x] = qPremultiply(qRgba(qRed(plain), qGreen(plain), qBlue(plain), 255 - qGray(m[x])));
        }
    }
}

// Breaks the layout's text into lines wrapWidth wide, one under the other;
// answers their height.
double GraphicsLayOutLines(QTextLayout& layout, double wrapWidth) {
    layout.beginLayout();
    double top = 0;
    // createLine answers an invalid line once the text is used up. The width must be set before
    // height is read, since it decides what fits on the line.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(GraphicsBounded(wrapWidth));
        line.setPosition(QPointF(0, top));
        top += line.height();
    }
    layout.endLayout();
    return top;
}

} // namespace

namespace PictureDrawing {

std::shared_ptr<Graphics> DrawingContext(const Picture& picture) {
    const auto pieces = PiecesOf(picture);
    if (!pieces) return nullptr;
    if (!pieces->graphics) pieces->graphics = std::make_unique<Graphics>(picture.get(), pieces->isMask);
    // Shares the picture's reference count but points at the Graphics. Holding it keeps the
    // picture alive, and the table drops an entry only when its picture is gone, so the Graphics
    // stays as well.
    return std::shared_ptr<Graphics>(picture, pieces->graphics.get());
}

std::shared_ptr<RGBSurface> PixelSurface(const Picture& picture) {
    const auto pieces = PiecesOf(picture);
    if (!pieces) return nullptr;
    const QImage& image = picture->Image();
    // Made again when the image has changed size, as the kept surface then no longer fits it.
    if (!pieces->surface || pieces->surface->Width() != image.width() || pieces->surface->Height() != image.height()) {
        pieces->surface = std::make_unique<RGBSurface>(&picture->Image());
    }
    return std::shared_ptr<RGBSurface>(picture, pieces->surface.get());
}

Picture Mask(const Picture& picture, bool make) {
    const auto pieces = PiecesOf(picture, make);
    if (!pieces) return nullptr;
    // A mask has no mask of its own, so asking for one gives nil even with make.
    if (pieces->mask || !make || pieces->isMask) return pieces->mask;
    // Black where the picture is opaque, white where it is transparent.
    const QImage& image = std::as_const(*picture).Image();
    QImage grey(image.size(), QImage::Format_ARGB32_Premultiplied);
    // QImage reports a failed allocation as a null image, whose scan lines must not be written.
    if (grey.isNull()) throw RuntimeException(QStringLiteral("not enough memory for a picture's mask"));
    for (int y = 0; y < image.height(); ++y) {
        const QRgb* from = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        QRgb* to = reinterpret_cast<QRgb*>(grey.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // The reverse of what PictureMaskInto computes: alpha 55 gives grey 200, which turns
            // back into alpha 55. A fresh mask therefore leaves the picture's transparency as it
            // was.
            const int level = 255 - qAlpha(from[x]);
            to[x] = qRgb(level, level, level);
        }
    }
    Picture mask = PictureObject::FromImage(std::move(grey), picture->HorizontalResolution(),
                                            picture->VerticalResolution(), 32, false);
    // PiecesOf takes the table's mutex itself, so no lock may be held here. The mark is set before
    // the mask is stored or returned, so nobody can get a Graphics for it that takes it for an
    // ordinary picture.
    PiecesOf(mask)->isMask = true;
    pieces->mask = mask;
    return mask;
}

bool HasMask(const Picture& picture) {
    // Looks without making, so a mere question leaves no entry in the table.
    const auto pieces = PiecesOf(picture, false);
    return pieces && pieces->mask;
}

QImage MaskedImage(const Picture& picture) {
    if (!picture) return QImage();
    const Picture mask = Mask(picture, false);
    if (!mask) return picture->Image();
    // A deep copy, so the mask goes into the result and the picture's own pixels stay as they are.
    QImage out = picture->Image().copy();
    PictureMaskInto(out, mask->Image());
    return out;
}

void ApplyMask(const Picture& picture) {
    // Changes the picture's own pixels. The mask stays in place, and since alpha is replaced
    // rather than multiplied, applying it again does not fade the picture further.
    if (const Picture mask = Mask(picture, false)) PictureMaskInto(picture->Image(), mask->Image());
}

} // namespace PictureDrawing

Graphics::Graphics(PictureObject* owner, bool isMask) : owner_(owner), isMask_(isMask) {}

QImage& Graphics::Image() const { return owner_->Image(); }

double Graphics::Width() const { return owner_->Width(); }
double Graphics::Height() const { return owner_->Height(); }

QFont Graphics::Font() const {
    QFont font = QGuiApplication::font();
    // No name, or "System" in any case, keeps the application's font family.
    if (!textFont_.isEmpty() && textFont_.compare(QLatin1String("System"), Qt::CaseInsensitive) != 0) {
        font.setFamily(textFont_);
    }
    // Zero, negative and NaN sizes give the default of 12, and the upper bound also catches
    // infinity. The size is in pixels, so a picture's resolution does not change it; 0.4 would
    // round to 0 and is raised to 1 below.
    const double size = textSize_ > 0 && !std::isnan(textSize_) ? std::min(textSize_, 4096.0) : kGraphicsDefaultTextSize;
    font.setPixelSize(std::max(1, int(std::lround(size))));
    font.setBold(bold_);
    font.setItalic(italic_);
    font.setUnderline(underline_);
    return font;
}

void Graphics::FillPen(QPainter& p, const QPainterPath& path) const {
    p.fillPath(path, foreColor_.ToQColor());
}

void Graphics::ClearRect(double x, double y, double width, double height) {
    if (Image().isNull()) return;
    QPainter p(&Image());
    // Source mode overwrites the pixels; with normal blending, filling with a transparent colour
    // would change nothing.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    // In a mask white means transparent, so clearing a mask clears that area of its owner.
    const QColor clear = isMask_ || !owner_->HasAlphaChannel() ? QColor(Qt::white) : QColor(Qt::transparent);
    p.fillRect(GraphicsRect(x, y, width, height), clear);
}

void Graphics::DrawLine(double x1, double y1, double x2, double y2) {
    if (penWidth_ <= 0 || penHeight_ <= 0 || Image().isNull()) return;
    QPainter p(&Image());
    // The given points are the pen's top-left corner, so a thicker pen grows to the right and
    // down. There is no antialiasing here, unlike in the round shapes.
    FillPen(p, GraphicsSweep(QPointF(GraphicsBounded(x1), GraphicsBounded(y1)),
                             QPointF(GraphicsBounded(x2), GraphicsBounded(y2)), double(std::min<int64_t>(penWidth_, 1 << 16)),
                             double(std::min<int64_t>(penHeight_, 1 << 16))));
}

void Graphics::DrawRect(double x, double y, double width, double height) {
    if (penWidth_ <= 0 || penHeight_ <= 0 || width <= 0 || height <= 0 || Image().isNull()) return;
    const QRectF r = GraphicsRect(x, y, width, height);
    // The pen is cut to the rectangle's size, so a thick one fills the rectangle and does not
    // spill over its edges.
    const double pw = std::min(double(penWidth_), r.width()), ph = std::min(double(penHeight_), r.height());
    const QColor c = foreColor_.ToQColor();
    QPainter p(&Image());
    p.fillRect(QRectF(r.x(), r.y(), r.width(), ph), c);
    p.fillRect(QRectF(r.x(), r.bottom() - ph, r.width(), ph), c);
    // The sides run only between the top and bottom strips. A 10 x 6 rectangle with a 2 x 1 pen
    // gets two strips of 10 x 1 and two of 2 x 4, so no corner is painted twice with a translucent
    // colour.
    p.fillRect(QRectF(r.x(), r.y() + ph, pw, r.height() - 2 * ph), c);
    p.fillRect(QRectF(r.right() - pw, r.y() + ph, pw, r.height() - 2 * ph), c);
}

void Graphics::FillRect(double x, double y, double width, double height) {
    if (width <= 0 || height <= 0 || Image().isNull()) return;
    QPainter p(&Image());
    p.fillRect(GraphicsRect(x, y, width, height), foreColor_.ToQColor());
}

namespace {
// An outline inside the rectangle: the shape minus the shape inset by the pen.
template <class AddShape>
QPainterPath GraphicsOutline(const QRectF& r, double pw, double ph, AddShape add) {
    QPainterPath outer;
    add(outer, r);
    QPainterPath inner;
    // Where the pen meets itself in the middle, the inner shape stays empty and the whole shape is
    // filled: a 10 x 10 rectangle keeps a 6 x 6 hole with a pen of 2, and none with a pen of 5.
    if (r.width() > 2 * pw && r.height() > 2 * ph) add(inner, r.adjusted(pw, ph, -pw, -ph));
    return outer.subtracted(inner);
}
} // namespace

void Graphics::DrawRoundRect(double x, double y, double width, double height, double arcWidth, double arcHeight) {
    if (penWidth_ <= 0 || penHeight_ <= 0 || width <= 0 || height <= 0 || Image().isNull()) return;
    // The arc arguments are the full width and height of the corner ellipse, while addRoundedRect
    // takes radii. The inner edge is drawn with the same radii as the outer one.
    const double aw = GraphicsBounded(arcWidth) / 2, ah = GraphicsBounded(arcHeight) / 2;
    QPainter p(&Image());
    p.setRenderHint(QPainter::Antialiasing);
    FillPen(p, GraphicsOutline(GraphicsRect(x, y, width, height), double(penWidth_), double(penHeight_),
                               [aw, ah](QPainterPath& path, const QRectF& r) { path.addRoundedRect(r, aw, ah); }));
}

void Graphics::FillRoundRect(double x, double y, double width, double height, double arcWidth, double arcHeight) {
    if (width <= 0 || height <= 0 || Image().isNull()) return;
    QPainterPath path;
    path.addRoundedRect(GraphicsRect(x, y, width, height), GraphicsBounded(arcWidth) / 2, GraphicsBounded(arcHeight) / 2);
    QPainter p(&Image());
    p.setRenderHint(QPainter::Antialiasing);
    FillPen(p, path);
}

void Graphics::DrawOval(double x, double y, double width, double height) {
    if (penWidth_ <= 0 || penHeight_ <= 0 || width <= 0 || height <= 0 || Image().isNull()) return;
    QPainter p(&Image());
    p.setRenderHint(QPainter::Antialiasing);
    FillPen(p, GraphicsOutline(GraphicsRect(x, y, width, height), double(penWidth_), double(penHeight_),
                               [](QPainterPath& path, const QRectF& r) { path.addEllipse(r); }));
}

void Graphics::FillOval(double x, double y, double width, double height) {
    if (width <= 0 || height <= 0 || Image().isNull()) return;
    QPainterPath path;
    path.addEllipse(GraphicsRect(x, y, width, height));
    QPainter p(&Image());
    p.setRenderHint(QPainter::Antialiasing);
    FillPen(p, path);
}

void Graphics::DrawPolygon(const std::vector<int64_t>& points) {
    const QPolygonF polygon = GraphicsPolygon(points);
    if (polygon.size() < 2 || penWidth_ <= 0 || penHeight_ <= 0 || Image().isNull()) return;
    const double w = double(std::min<int64_t>(penWidth_, 1 << 16)), h = double(std::min<int64_t>(penHeight_, 1 << 16));
    QPainter p(&Image());
    for (qsizetype i = 0; i < polygon.size(); ++i) {
        // The remainder closes the polygon: three points give the edges 0-1, 1-2 and 2-0. Two
        // points give one line, swept there and back.
        FillPen(p, GraphicsSweep(polygon[i], polygon[(i + 1) % polygon.size()], w, h));
    }
}

void Graphics::FillPolygon(const std::vector<int64_t>& points) {
    const QPolygonF polygon = GraphicsPolygon(points);
    if (polygon.size() < 3 || Image().isNull()) return;
    QPainter p(&Image());
    p.setRenderHint(QPainter::Antialiasing);
    // A new painter has a black pen, which would outline the polygon.
    p.setPen(Qt::NoPen);
    p.setBrush(foreColor_.ToQColor());
    // Uses Qt's default odd-even rule, so where the outline crosses itself, areas enclosed twice
    // stay empty.
    p.drawPolygon(polygon);
}

void Graphics::DrawString(const QString& text, double x, double y, double wrapWidth) {
    if (text.isEmpty() || Image().isNull()) return;
    QPainter p(&Image());
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(Font());
    p.setPen(foreColor_.ToQColor());
    const QPointF origin(GraphicsBounded(x), GraphicsBounded(y));
    // Written as a negation so that NaN also means no wrapping. y is the baseline of the text
    // here.
    if (!(wrapWidth > 0)) {
        p.drawText(origin, text);
        return;
    }
    // Measured with the painter's own font and device, so the line breaks match what is drawn.
    QTextLayout layout(text, p.font(), p.device());
    GraphicsLayOutLines(layout, wrapWidth);
    if (layout.lineCount() == 0) return;
    // A layout is placed by its top, so the first line's ascent is taken off to put its baseline
    // at y, as in the unwrapped case: y 100 and ascent 11 give a top of 89.
    layout.draw(&p, QPointF(origin.x(), origin.y() - layout.lineAt(0).ascent()));
}

void Graphics::DrawIcon(const QImage& icon, double x, double y) {
    // Icons not yet prepared are null images and end here without any drawing.
    if (icon.isNull() || Image().isNull()) return;
    QPainter p(&Image());
    p.drawImage(QPointF(GraphicsBounded(x), GraphicsBounded(y)), icon);
}

void Graphics::DrawCautionIcon(double x, double y) {
    QImage icon;
    {
        // Copying a QImage only shares its pixels, so the lock is held briefly and not while
        // painting.
        const std::lock_guard lock(SystemIcons().mutex);
        icon = SystemIcons().caution;
    }
    DrawIcon(icon, x, y);
}

void Graphics::DrawStopIcon(double x, double y) {
    QImage icon;
    {
        const std::lock_guard lock(SystemIcons().mutex);
        icon = SystemIcons().stop;
    }
    DrawIcon(icon, x, y);
}

void Graphics::PrepareSystemIcons() {
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    // Styles and pixmaps belong to the GUI thread. A call from elsewhere, or without a
    // QApplication, does nothing and leaves made false, so a later call can still succeed.
    if (!app || QThread::currentThread() != app->thread()) return;
    GraphicsSystemIcons& icons = SystemIcons();
    {
        const std::lock_guard lock(icons.mutex);
        // The lock is released before the icons are made, so drawing threads do not wait for the
        // style. Only the main thread gets this far, so two calls cannot make them at once.
        if (icons.made) return;
    }
    QStyle* style = QApplication::style();
    const QImage caution = style->standardIcon(QStyle::SP_MessageBoxWarning)
                               .pixmap(kGraphicsIconSide, kGraphicsIconSide)
                               .toImage()
                               .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage stop = style->standardIcon(QStyle::SP_MessageBoxCritical)
                            .pixmap(kGraphicsIconSide, kGraphicsIconSide)
                            .toImage()
                            .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Images and flag change under one lock, so a reader never finds a half-stored image.
    const std::lock_guard lock(icons.mutex);
    icons.caution = caution;
    icons.stop = stop;
    icons.made = true;
}

void Graphics::DrawPicture(const Picture& picture, double x, double y) {
    if (!picture) return;
    DrawPicture(picture, x, y, picture->Width(), picture->Height(), 0, 0, picture->Width(), picture->Height());
}

void Graphics::DrawPicture(const Picture& picture, double x, double y, double width, double height, double sourceX,
                           double sourceY, double sourceWidth, double sourceHeight) {
    if (!picture || Image().isNull() || width <= 0 || height <= 0 || sourceWidth <= 0 || sourceHeight <= 0) return;
    // Applies the source's mask, if it has one, before any scaling; the part asked for is then
    // stretched to the target rectangle.
    QImage source = PictureDrawing::MaskedImage(picture);
    // Drawn onto itself: from a copy of what it was.
    if (picture.get() == owner_) source = source.copy();
    QPainter p(&Image());
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(GraphicsRect(x, y, width, height), source, GraphicsRect(sourceX, sourceY, sourceWidth, sourceHeight));
}

Color Graphics::Pixel(int64_t x, int64_t y) const {
    const QImage& image = std::as_const(Image());
    // Checked in 64 bits before x and y are narrowed, so huge values cannot wrap into the image.
    // Outside it the default Color is answered.
    if (x < 0 || y < 0 || x >= image.width() || y >= image.height()) return Color{};
    // Colours are stored scaled by alpha and restored here; at low alpha the result can differ
    // slightly from what SetPixel was given.
    const QRgb plain = qUnpremultiply(reinterpret_cast<const QRgb*>(image.constScanLine(int(y)))[x]);
    return Color{uint8_t(qRed(plain)), uint8_t(qGreen(plain)), uint8_t(qBlue(plain)), uint8_t(qAlpha(plain))};
}

void Graphics::SetPixel(int64_t x, int64_t y, Color c) {
    QImage& image = Image();
    if (x < 0 || y < 0 || x >= image.width() || y >= image.height()) return;
    // Replaces the pixel without blending. With alpha 0 all four parts are stored as 0, so the
    // colour cannot be read back.
    reinterpret_cast<QRgb*>(image.scanLine(int(y)))[x] = qPremultiply(qRgba(c.r, c.g, c.b, c.a));
}

double Graphics::StringWidth(const QString& text) const {
    // Measured against the image, so that the numbers match text drawn on it.
    return QFontMetricsF(Font(), &Image()).horizontalAdvance(text);
}

double Graphics::StringHeight(const QString& text, double wrapWidth) const {
    const QFont font = Font();
    if (!(wrapWidth > 0)) return QFontMetricsF(font, &Image()).height();
    QTextLayout layout(text, font, &Image());
    const double top = GraphicsLayOutLines(layout, wrapWidth);
    // When the layout made no line, the height of one line is answered instead of 0.
    return layout.lineCount() == 0 ? QFontMetricsF(font, &Image()).height() : top;
}

double Graphics::TextAscent() const { return QFontMetricsF(Font(), &Image()).ascent(); }

double Graphics::TextHeight() const { return QFontMetricsF(Font(), &Image()).height(); }

} // namespace kavio
