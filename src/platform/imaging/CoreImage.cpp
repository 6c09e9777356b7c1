/*
 * Makes images that are recipes, an extent plus a function that fills a requested region, and
 * renders them into pixel buffers or onto a painter. A context rounds the wanted rectangle to
 * whole pixels, checks its size, splits its rows into tiles and asks the image for each tile,
 * which ends in the image's renderer. Regions count y upwards while buffer rows count from the
 * top, so each step between the two turns the rows over. A set cancel flag makes the remaining
 * tiles return without writing. Bad arguments and lack of memory are thrown;
 * drawImageAtPointFromRect alone turns runtime errors into a message.
 */
#include "platform/imaging/CoreImage.h"

#include "core/errors/ModMessage.h"
#include "messages/MC.h"
#include "platform/cocoa/ZbCocoaUtil.h"
#include "platform/imaging/CoreGraphics.h"
#include "platform/imaging/PixelPool.h"
#include "runtime/RuntimeException.h"

#include <QtGui/QPainter>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace kavio::CocoaLibMod {

// ---- CIVector --------------------------------------------------------------

CIVector CIVector::vectorWithX(float x) {
    // count_ says how many entries of v_ were given; the others keep their initial value.
    CIVector v;
    v.count_ = 1;
    v.v_[0] = double(x);
    return v;
}

CIVector CIVector::vectorWithXY(float x, float y) {
    CIVector v;
    v.count_ = 2;
    v.v_[0] = double(x);
    v.v_[1] = double(y);
    return v;
}

CIVector CIVector::vectorWithXYZW(float x, float y, float z, float w) {
    CIVector v;
    v.count_ = 4;
    v.v_ = {double(x), double(y), double(z), double(w)};
    return v;
}

// ---- CIColor ---------------------------------------------------------------

CIColor CIColor::colorWithRedGreenBlue(float red, float green, float blue) {
    return colorWithRedGreenBlueAlpha(red, green, blue, 1.0f);
}

CIColor CIColor::colorWithRedGreenBlueAlpha(float red, float green, float blue, float alpha) {
    return CIColor(double(red), double(green), double(blue), double(alpha));
}

// Channels go from 0-255 to 0-1, so 51 becomes 0.2, held at float precision. Alpha comes out as 1.
CIColor CIColor::ColorWithZbColor(Color color) {
    return colorWithRedGreenBlue(float(double(color.r) / 255.0), float(double(color.g) / 255.0),
                                 float(double(color.b) / 255.0));
}

QColor CIColor::ToQColor() const {
    // NaN needs its own test: std::clamp compares with < and would hand it back unchanged.
    // Otherwise 1.5 becomes 1 and −0.2 becomes 0.
    auto unit = [](double v) { return std::isnan(v) ? 0.0 : std::clamp(v, 0.0, 1.0); };
    return QColor::fromRgbF(float(unit(r_)), float(unit(g_)), float(unit(b_)), float(unit(a_)));
}

// ---- NSAffinTransform ------------------------------------------------------

void NSAffinTransform::translateXByYBy(float x, float y) {
    t_.translate(double(x), double(y));
}

void NSAffinTransform::rotateByDegrees(float angle) {
    t_.rotate(double(angle));
}

void NSAffinTransform::rotateByRadians(float angle) {
    t_.rotateRadians(double(angle));
}

void NSAffinTransform::scaleBy(float factor) {
    t_.scale(double(factor), double(factor));
}

// ---- CIImage ---------------------------------------------------------------

CIImageRef CIImage::imageWithCGImage(const QImage& image) {
    if (image.isNull()) throw ZbCocoaUtil::CocoaException(QStringLiteral("CIImage.imageWithCGImage: no image"));
    // Converted once, here, to four bytes a pixel, so the renderer can copy rows as they are.
    const QImage pixels = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int w = pixels.width();
    const int h = pixels.height();
    // The lambda holds its own QImage, which shares the pixel data and keeps it alive as long as
    // the renderer exists.
    TileRenderer renderer = [pixels, w, h](const QRect& region, QImage& into) {
        // The region's top row is Core Image row region.y() + height − 1,
        // which is pixel row h − region.y() − height counted from the top.
        const QRect source(region.x(), h - region.y() - region.height(), region.width(), region.height());
        const QRect inside = source.intersected(QRect(0, 0, w, h));
        // Clearing is needed just when part of the region lies off the bitmap; otherwise the copy
        // below writes every pixel.
        if (inside != source) into.fill(Qt::transparent);
        if (inside.isEmpty()) return;
        const qsizetype bytes = qsizetype(inside.width()) * 4;
        for (int row = inside.top(); row <= inside.bottom(); ++row) {
            const uchar* from = pixels.constScanLine(row) + qsizetype(inside.left()) * 4;
            // Skips the columns left of the bitmap: a region starting at x −2 puts bitmap column 0
            // into target column 2.
            uchar* to = into.scanLine(row - source.top()) + qsizetype(inside.left() - source.left()) * 4;
            std::memcpy(to, from, size_t(bytes));
        }
    };
    std::shared_ptr<CIImage> made(new CIImage(QRectF(0, 0, w, h), std::move(renderer)));
    made->bitmap_ = pixels;
    // A copy of rows needs nothing from outside the region, so this image can be drawn in small
    // bands at no extra cost.
    made->local_ = true;
    return made;
}

CIImageRef CIImage::ImageWithZbPicture(const Picture& picture) {
    // A picture whose Image() is null passes this test and fails in imageWithCGImage with a
    // CocoaException instead.
    if (!picture) throw NilObjectException(QStringLiteral("CIImage.ImageWithZbPicture: no picture"));
    return imageWithCGImage(picture->Image());
}

CIImageRef CIImage::imageWithRenderer(const QRectF& extent, RegionRenderer renderer) {
    if (!renderer) throw InvalidArgumentException(QStringLiteral("CIImage.imageWithRenderer: no renderer"));
    // Adapts a renderer that returns a new image to one that fills a given buffer.
    TileRenderer tiles = [renderer = std::move(renderer)](const QRect& region, QImage& into) {
        QImage out = renderer(region);
        // The row copies below rely on this size. Empty regions are turned away in
        // RenderRegionInto, so a null image from the renderer always fails here.
        if (out.size() != region.size())
            throw RuntimeException(QStringLiteral("CIImage: the renderer gave %1 × %2 pixels for a region of %3 × %4")
                                       .arg(out.width())
                                       .arg(out.height())
                                       .arg(region.width())
                                       .arg(region.height()));
        if (out.format() != QImage::Format_ARGB32_Premultiplied) out.convertTo(QImage::Format_ARGB32_Premultiplied);
        const size_t bytes = size_t(region.width()) * 4;
        // Copied row by row because the target may be a view into a wider image, with a longer
        // line stride than the renderer's own.
        for (int row = 0; row < region.height(); ++row)
            std::memcpy(into.scanLine(row), out.constScanLine(row), bytes);
    };
    return CIImageRef(new CIImage(extent, std::move(tiles)));
}

CIImageRef CIImage::imageWithTileRenderer(const QRectF& extent, TileRenderer renderer) {
    if (!renderer) throw InvalidArgumentException(QStringLiteral("CIImage.imageWithTileRenderer: no renderer"));
    return CIImageRef(new CIImage(extent, std::move(renderer)));
}

CIImageRef CIImage::imageWithLocalTileRenderer(const QRectF& extent, TileRenderer renderer) {
    if (!renderer) throw InvalidArgumentException(QStringLiteral("CIImage.imageWithLocalTileRenderer: no renderer"));
    std::shared_ptr<CIImage> made(new CIImage(extent, std::move(renderer)));
    // This flag is the one difference from imageWithTileRenderer. The renderer must give the same
    // pixels however a region is cut up.
    made->local_ = true;
    return made;
}

// Rounds outwards so that no partly covered pixel is lost: x 0.5 with width 2 spans 0.5 to 2.5 and
// becomes x 0, width 3.
QRect CIImage::IntegralRect(const QRectF& rect) {
    // Written as negated comparisons so that a NaN side also counts as empty.
    if (!(rect.width() > 0) || !(rect.height() > 0)) return {};
    // Edges are held within ±2^30, since converting a larger double to int would be undefined.
    constexpr double kLimit = double(1 << 30);
    auto limit = [&](double v) { return std::clamp(v, -kLimit, kLimit); };
    const double x0 = std::floor(limit(rect.x()));
    const double y0 = std::floor(limit(rect.y()));
    const double x1 = std::ceil(limit(rect.x() + rect.width()));
    const double y1 = std::ceil(limit(rect.y() + rect.height()));
    // Catches a rectangle wholly beyond the limit, whose edges are clamped to the same value, and
    // an edge that came out as NaN, as infinite x plus infinite width can.
    if (!(x1 > x0) || !(y1 > y0)) return {};
    // Edges at −2^30 and 2^30 are 2^31 apart, one more than an int holds, so the side is capped as
    // well.
    const double w = std::min(x1 - x0, kLimit);
    const double h = std::min(y1 - y0, kLimit);
    return QRect(int(x0), int(y0), int(w), int(h));
}

namespace {

void CheckRegionSize(const QRect& region) {
    // Multiplied as 64-bit: 65536 × 65536 would overflow an int and could slip under the limit.
    if (int64_t(region.width()) * int64_t(region.height()) > CIImage::kMaxRenderPixels)
        throw InvalidArgumentException(QStringLiteral("CIImage: a region of %1 × %2 pixels is too large to render")
                                           .arg(region.width())
                                           .arg(region.height()));
}

// A view over the rows [from, to) of an image (no copy).
QImage Rows(uchar* bits, qsizetype bytesPerLine, int width, int from, int to) {
    // The view does not own the memory, so the buffer must outlive it. It keeps the whole image's
    // stride, and row 0 of the view is row `from`.
    return QImage(bits + bytesPerLine * from, width, to - from, bytesPerLine, QImage::Format_ARGB32_Premultiplied);
}

} // namespace

// An empty region gives a null image, not an error. The size is checked before any memory is asked
// for.
QImage CIImage::RenderRegion(const QRect& region) const {
    if (region.width() <= 0 || region.height() <= 0) return {};
    CheckRegionSize(region);
    // New QImage pixels are uninitialised, so a renderer has to write its whole region,
    // transparent parts included.
    QImage out(region.size(), QImage::Format_ARGB32_Premultiplied);
    if (out.isNull())
        throw RuntimeException(QStringLiteral("CIImage: no memory for %1 × %2 pixels").arg(region.width()).arg(region.height()));
    RenderRegionInto(region, out);
    return out;
}

void CIImage::RenderRegionInto(const QRect& region, QImage& into) const {
    if (region.width() <= 0 || region.height() <= 0) return;
    // Renderers write rows of region width × 4 bytes without checking, so a smaller target or
    // another pixel format must be stopped here.
    if (into.size() != region.size() || into.format() != QImage::Format_ARGB32_Premultiplied)
        throw InvalidArgumentException(QStringLiteral("CIImage: a render target of %1 × %2 pixels for a region of %3 × %4")
                                           .arg(into.width())
                                           .arg(into.height())
                                           .arg(region.width())
                                           .arg(region.height()));
    renderer_(region, into);
}

// ---- CIContext -------------------------------------------------------------

CIContextRef CIContext::contextWithCGContext(QPainter* painter) {
    if (!painter) throw NilObjectException(QStringLiteral("CIContext.contextWithCGContext: no context"));
    return CIContextRef(new CIContext(painter));
}

CIContextRef CIContext::context() {
    // With no painter the context can still render into images; its draw calls return without
    // drawing.
    return CIContextRef(new CIContext(nullptr));
}

QImage CIContext::createCGImageFromRect(const CIImageRef& image, const QRectF& rect) const {
    QImage out;
    RenderIntoImage(image, rect, out);
    return out;
}

void CIContext::RenderIntoImage(const CIImageRef& image, const QRectF& rect, QImage& into) const {
    if (!image) throw NilObjectException(QStringLiteral("CIContext.createCGImageFromRect: no image"));
    const QRect region = CIImage::IntegralRect(rect);
    // An empty rectangle resets the caller's image to null, so no earlier render is mistaken for
    // this one.
    if (region.isEmpty()) {
        into = QImage();
        return;
    }
    CheckRegionSize(region);
    // A buffer of the right size and format is used again, which saves an allocation when the same
    // area is rendered repeatedly.
    if (into.size() != region.size() || into.format() != QImage::Format_ARGB32_Premultiplied) {
        into = QImage(region.size(), QImage::Format_ARGB32_Premultiplied);
        if (into.isNull())
            throw RuntimeException(
                QStringLiteral("CIContext: no memory for %1 × %2 pixels").arg(region.width()).arg(region.height()));
    }
    // bits() detaches an image that shares its pixels, so it is called once before the tiles
    // start, and they write through the plain pointer.
    uchar* bits = into.bits();
    const qsizetype bytesPerLine = into.bytesPerLine();
    // Rows [from, to) of the result, counted from its top, are the Core Image
    // rows from the region's top edge downwards.
    imaging::ForEachTile(region.height(), region.width(), [&](int from, int to) {
        // A skipped tile leaves its rows as the buffer had them, so after a cancel the result is
        // incomplete and should not be used.
        if (cancel_ && cancel_->load(std::memory_order_acquire)) return;
        QImage rows = Rows(bits, bytesPerLine, region.width(), from, to);
        // In a region at y 0 of height 100, tile rows 0 to 25 ask for y 75 with height 25, the
        // topmost rows. `rows` is the sole holder of its view, so writing to it does not detach
        // and reaches the shared buffer.
        image->RenderRegionInto(QRect(region.x(), region.y() + region.height() - to, region.width(), to - from), rows);
    });
}

namespace {

// Each pixel of the row laid over the pixel under it. Opaque pixels stay as
// they are: sixteen at a time are tested at once.
void LayRowOver(uint32_t* row, int count, const uint32_t* under, std::optional<uint32_t> colour) {
    using Quad = uint32_t __attribute__((vector_size(16)));
    int i = 0;
    for (; i + 16 <= count; i += 16) {
        Quad q[4];
        // Copied rather than read through a cast, because the row need not start on a 16-byte
        // boundary.
        std::memcpy(q, row + i, sizeof q);
        const Quad all = q[0] & q[1] & q[2] & q[3];
        // The AND of sixteen alphas is 255 only if each of them is 255; one clear bit anywhere
        // sends the block to the loop below.
        if ((all[0] & all[1] & all[2] & all[3]) >> 24 == 255) continue;
        for (int k = i; k < i + 16; ++k) row[k] = OSLib::SourceOver(row[k], under ? under[k] : *colour);
    }
    // The pixels after the last full block: of 35, two blocks take 32 and three are done here.
    // `colour` must be set whenever `under` is null.
    for (; i < count; ++i) row[i] = OSLib::SourceOver(row[i], under ? under[i] : *colour);
}

// The pixels of a band RenderOver draws of an image that renders locally.
constexpr int64_t kOverBandPixels = int64_t(1) << 15;

// A render's scratch rows, kept by each thread from render to render.
QImage ScratchRows(int width, int height) {
    thread_local QImage scratch;
    // Each side grows to the larger of old and new, so 100 × 50 followed by 40 × 80 gives 100 × 80
    // and both sizes then fit.
    if (scratch.width() < width || scratch.height() < height)
        scratch = QImage(std::max(width, scratch.width()), std::max(height, scratch.height()),
                         QImage::Format_ARGB32_Premultiplied);
    if (scratch.isNull()) throw RuntimeException(QStringLiteral("CIContext: no memory for %1 × %2 pixels").arg(width).arg(height));
    // The view points into the thread's buffer and still holds old pixels. It is good until the
    // next call on the same thread, which may replace or reuse that memory.
    return QImage(scratch.bits(), width, height, scratch.bytesPerLine(), QImage::Format_ARGB32_Premultiplied);
}

} // namespace

// Works in two ways. With a picture or colour under it, the whole target is rewritten: that
// background fills what the render does not reach, and the render is drawn straight into the
// target and blended there. With neither, the render goes to scratch rows and is laid over the
// target's own pixels. A picture wins over a colour when both are given.
void CIContext::RenderOver(const CIImageRef& image, const QRectF& rect, QImage& target, QPoint topLeft,
                           const Under& under) const {
    if (!image) throw NilObjectException(QStringLiteral("CIContext.RenderOver: no image"));
    if (target.isNull()) return;
    // The picture is read at the same row and column as the target, so both must have the same
    // size and pixel layout.
    if (under.picture && (under.picture->size() != target.size() ||
                          under.picture->format() != QImage::Format_ARGB32_Premultiplied))
        throw InvalidArgumentException(QStringLiteral("CIContext.RenderOver: the picture under is not the target's size"));
    if (target.format() != QImage::Format_ARGB32_Premultiplied) target.convertTo(QImage::Format_ARGB32_Premultiplied);
    const QRect region = CIImage::IntegralRect(rect);
    if (!region.isEmpty()) CheckRegionSize(region);
    // The part that lands on the target. A 100 × 50 region at top left (10, −5) in a 200 × 100
    // target gives columns 10 to 109 and rows 0 to 44; the five rows cut off are the region's
    // topmost.
    const QRect area = region.isEmpty() ? QRect() : QRect(topLeft, region.size()).intersected(target.rect());
    const bool own = !under.picture && !under.colour;
    // Nothing would change here. With a background given, work goes on, as the target must still
    // be filled.
    if (own && area.isEmpty()) return;
    uchar* bits = target.bits();
    const qsizetype bytesPerLine = target.bytesPerLine();
    auto row = [&](int y) { return reinterpret_cast<uint32_t*>(bits + bytesPerLine * y); };
    auto underRow = [&](int y) {
        return under.picture ? reinterpret_cast<const uint32_t*>(under.picture->constScanLine(y)) : nullptr;
    };
    // Over the target's own pixels only the area's rows change.
    const int firstRow = own ? area.top() : 0;
    const int rows = own ? area.height() : target.height();
    imaging::ForEachTile(rows, target.width(), [&](int from, int to) {
        if (cancel_ && cancel_->load(std::memory_order_acquire)) return;
        const int top = firstRow + from, bottom = firstRow + to;
        // With an empty area both bounds become `top`, so no row counts as rendered and each is
        // filled across its full width.
        const int renderTop = area.isEmpty() ? top : std::max(top, area.top());
        // QRect::bottom() is the last row inside the rectangle, hence + 1 for an end that is not
        // included.
        const int renderBottom = area.isEmpty() ? top : std::min(bottom, area.bottom() + 1);
        if (!own) {
            // What the render does not reach: the picture or the colour.
            for (int y = top; y < bottom; ++y) {
                const bool rendered = y >= renderTop && y < renderBottom;
                auto fill = [&](int x0, int x1) {
                    if (x1 <= x0) return;
                    if (under.picture)
                        std::memcpy(row(y) + x0, underRow(y) + x0, size_t(x1 - x0) * 4);
                    else
                        std::fill(row(y) + x0, row(y) + x1, *under.colour);
                };
                if (!rendered) {
                    fill(0, target.width());
                } else {
                    fill(0, area.left());
                    fill(area.right() + 1, target.width());
                }
            }
        }
        // True for a tile wholly above or below the area, where the bounds cross.
        if (renderTop >= renderBottom) return;
        // Target rows [renderTop, renderBottom) show the Core Image rows from
        // this one up.
        const QRect part(region.x() + (area.left() - topLeft.x()),
                         region.y() + region.height() - (renderBottom - topLeft.y()), area.width(),
                         renderBottom - renderTop);
        if (own) {
            // The target still holds the pixels to be covered, and blending needs them, so the
            // render cannot go straight into it.
            QImage pixels = ScratchRows(part.width(), part.height());
            image->RenderRegionInto(part, pixels);
            for (int y = renderTop; y < renderBottom; ++y) {
                const auto* s = reinterpret_cast<const uint32_t*>(pixels.constScanLine(y - renderTop));
                uint32_t* d = row(y) + area.left();
                for (int i = 0; i < area.width(); ++i) d[i] = OSLib::SourceOver(s[i], d[i]);
            }
            return;
        }
        // An image that renders locally is drawn in bands of rows that are
        // laid over while they are in the cache; others in one piece.
        const int band = image->RendersLocally() ? int(std::max<int64_t>(1, kOverBandPixels / area.width()))
                                                 : renderBottom - renderTop;
        // An area 1000 wide gives 32768 / 1000 = 32 rows a band; one wider than 32768 still gets a
        // row at a time.
        for (int first = renderTop; first < renderBottom; first += band) {
            const int last = std::min(renderBottom, first + band);
            QImage rowsView(reinterpret_cast<uchar*>(row(first) + area.left()), part.width(), last - first,
                            bytesPerLine, QImage::Format_ARGB32_Premultiplied);
            // Bands run down the target and so from the top of `part` downwards: of 100 rows in
            // bands of 32, the first asks for part.y() + 68 and the last, 4 rows high, for
            // part.y().
            image->RenderRegionInto(QRect(part.x(), part.y() + (renderBottom - last), part.width(), last - first),
                                    rowsView);
            for (int y = first; y < last; ++y) {
                const uint32_t* u = underRow(y);
                // The rows now hold the bare render; this blends them in place with the picture's
                // row or, when `u` is null, the colour.
                LayRowOver(row(y) + area.left(), area.width(), u ? u + area.left() : nullptr, under.colour);
            }
        }
    });
}

void CIContext::DrawImageAtPointFromRectRaising(const CIImageRef& image, const QPointF& atPoint,
                                                const QRectF& fromRect) {
    if (!image) throw NilObjectException(QStringLiteral("CIContext.drawImageAtPointFromRect: no image"));
    // Without a painter that is drawing on a device there is nothing to do, and this is not
    // treated as an error.
    if (!painter_ || !painter_->isActive() || !painter_->device()) return;
    const QImage pixels = createCGImageFromRect(image, fromRect);
    if (pixels.isNull()) return;
    // atPoint is the bottom left corner. On a device 100 high, 30 rows of pixels at y 20 are drawn
    // from top 50. The size is that of the rounded render, so a fractional fromRect causes no
    // scaling.
    const OSLib::CGRect at{atPoint.x(), atPoint.y(), double(pixels.width()), double(pixels.height())};
    painter_->drawImage(OSLib::FlipRect(at, painter_->device()->height()).topLeft(), pixels);
}

void CIContext::drawImageAtPointFromRect(const CIImageRef& image, const QPointF& atPoint, const QRectF& fromRect) {
    // Tested outside the try block, so a missing image reaches the caller as an exception and not
    // as a message.
    if (!image) throw NilObjectException(QStringLiteral("CIContext.drawImageAtPointFromRect: no image"));
    try {
        DrawImageAtPointFromRectRaising(image, atPoint, fromRect);
    } catch (const RuntimeException&) {
        // The caller returns normally after this message and is not told that nothing was drawn.
        ModMessage::Msg_ShowMessage(QStringLiteral("error"), QString(), MC::OK(), QString(), 0);
    }
}

} // namespace kavio::CocoaLibMod
