// The value layer of our Core Image stand-in: vectors, colours, affine
// transforms, images with their extents, and contexts that render a region
// of an image into pixels or draw it into a painter. The filters
// (CoreImageFilter.h) take these as their inputs and give images back.
//
// Coordinates are Core Image's: x to the right, y upwards, the origin at the
// lower left. A rectangle QRectF(x, y, w, h) here means the lower-left corner
// (x, y) and the size; read it only through x(), y(), width() and height().
// An image made from pixels covers (0, 0, width, height) with its top row at
// the top (highest y).
//
// Images are immutable and shared (CIImageRef); a filter's output is a
// recipe that renders only the region asked for, asking its inputs in turn
// for the regions it needs. Rendering may run on any thread; one image may be
// rendered from several threads at once. A context cuts a render into tiles
// of rows and renders them on the shared pixel pool (PixelPool.h); since every
// pixel of a recipe depends only on its place and the inputs, the result is
// the same byte for byte whatever the tiling and the number of threads.
#pragma once

#include "runtime/Picture.h"
#include "runtime/Variant.h"

#include <QtCore/QPointF>
#include <QtCore/QRect>
#include <QtCore/QRectF>
#include <QtGui/QColor>
#include <QtGui/QImage>
#include <QtGui/QTransform>
#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class QPainter;

namespace kavio::CocoaLibMod {

// A vector of one to four numbers (a point, an offset, a rectangle).
class CIVector {
public:
    CIVector() = default;
    // The arguments are 32-bit floats, kept widened to 64 bits.
    static CIVector vectorWithX(float x);
    static CIVector vectorWithXY(float x, float y);
    static CIVector vectorWithXYZW(float x, float y, float z, float w);

    int count() const { return count_; }
    // Component i (0 to 3); 0 for a component the vector does not have.
    double valueAtIndex(int i) const { return i >= 0 && i < count_ ? v_[size_t(i)] : 0.0; }
    double X() const { return valueAtIndex(0); }
    double Y() const { return valueAtIndex(1); }
    double Z() const { return valueAtIndex(2); }
    double W() const { return valueAtIndex(3); }
    QPointF ToPoint() const { return {X(), Y()}; }

    friend bool operator==(const CIVector&, const CIVector&) = default;

private:
    int count_ = 0;
    std::array<double, 4> v_{0, 0, 0, 0};
};

// A colour with components from 0 to 1 (straight, not premultiplied).
class CIColor {
public:
    CIColor() = default; // opaque black
    static CIColor colorWithRedGreenBlue(float red, float green, float blue);
    static CIColor colorWithRedGreenBlueAlpha(float red, float green, float blue, float alpha);
    // The runtime colour's red, green and blue, each divided by 255 (in 64
    // bits, then narrowed to a 32-bit float); opaque whatever its alpha.
    static CIColor ColorWithZbColor(Color color);

    double red() const { return r_; }
    double green() const { return g_; }
    double blue() const { return b_; }
    double alpha() const { return a_; }
    // Components limited to 0-1.
    QColor ToQColor() const;

    friend bool operator==(const CIColor&, const CIColor&) = default;

private:
    CIColor(double r, double g, double b, double a) : r_(r), g_(g), b_(b), a_(a) {}
    double r_ = 0, g_ = 0, b_ = 0, a_ = 1;
};

// An affine transform of the plane. Each change applies before what the
// transform already does (as Foundation's transforms change): after
// translateXByYBy(10, 0) then rotateByDegrees(90), the point (1, 0) is
// first turned to (0, 1), then moved to (10, 1). Angles count
// counter-clockwise (y upwards).
class NSAffinTransform {
public:
    // The identity.
    static NSAffinTransform transform() { return NSAffinTransform(); }

    void translateXByYBy(float x, float y);
    void rotateByDegrees(float angle);
    void rotateByRadians(float angle);
    // The same factor on both axes.
    void scaleBy(float factor);

    QPointF Map(const QPointF& point) const { return t_.map(point); }
    QRectF MapRect(const QRectF& rect) const { return t_.mapRect(rect); }
    const QTransform& ToQTransform() const { return t_; }

    friend bool operator==(const NSAffinTransform& a, const NSAffinTransform& b) { return a.t_ == b.t_; }

private:
    QTransform t_;
};

class CIImage;
using CIImageRef = std::shared_ptr<const CIImage>;

class CIImage {
public:
    // Renders the part `region` (whole pixels, Core Image coordinates) of an
    // image into a Format_ARGB32_Premultiplied image of the region's size,
    // its top row the region's top edge. Pixels outside the image's extent
    // are transparent. Must be safe to call from several threads at once.
    using RegionRenderer = std::function<QImage(const QRect& region)>;
    // Renders the part `region` into `into`, an image of the region's size
    // and format Format_ARGB32_Premultiplied (often a view over some rows of
    // a larger image): every pixel must be written, transparent outside the
    // extent. Must be safe to call from several threads at once, on
    // different `into` images.
    using TileRenderer = std::function<void(const QRect& region, QImage& into)>;

    // The largest region rendered at once, in pixels (1 GiB of pixels);
    // larger requests raise InvalidArgumentException.
    static constexpr int64_t kMaxRenderPixels = int64_t(1) << 28;

    // An image of the pixels, covering (0, 0, width, height). The pixels are
    // copied (shared until either side changes), so the image stays as it
    // is whatever becomes of the source. A null image raises
    // ZbCocoaUtil::CocoaException.
    static CIImageRef imageWithCGImage(const QImage& image);
    // An image of a picture's pixels, as imageWithCGImage makes it: it stays
    // as it is whatever becomes of the picture. A null picture raises
    // NilObjectException; a picture without pixels CocoaException.
    static CIImageRef ImageWithZbPicture(const Picture& picture);
    // An image computed on demand over `extent`: filters make their outputs
    // this way. An empty renderer raises InvalidArgumentException.
    static CIImageRef imageWithRenderer(const QRectF& extent, RegionRenderer renderer);
    // The same for a renderer that writes into the caller's pixels (no copy
    // of each region): the filters' kernels make their outputs this way.
    static CIImageRef imageWithTileRenderer(const QRectF& extent, TileRenderer renderer);
    // The same for a renderer whose every pixel comes from the pixels at its
    // own place of images made from pixels, so that a band of a few rows
    // costs no more than its own pixels: renders that work row by row (see
    // CIContext::RenderOver) draw such images in bands that stay in the
    // cache.
    static CIImageRef imageWithLocalTileRenderer(const QRectF& extent, TileRenderer renderer);

    // The rectangle the image covers (may be fractional, may start below 0).
    QRectF extent() const { return extent_; }

    // The region rendered (see RegionRenderer). An empty region gives a null
    // image; one larger than kMaxRenderPixels raises InvalidArgumentException.
    QImage RenderRegion(const QRect& region) const;
    // Renders the region into `into`, which must have the region's size and
    // format Format_ARGB32_Premultiplied (InvalidArgumentException if not).
    // Nothing for an empty region.
    void RenderRegionInto(const QRect& region, QImage& into) const;

    // The pixels of an image made from pixels (imageWithCGImage), top row
    // first, covering (0, 0, width, height); nullptr for a computed image.
    // Kernels read them directly instead of rendering a copy.
    const QImage* Bitmap() const { return bitmap_ ? &*bitmap_ : nullptr; }
    // True for images made from pixels and by imageWithLocalTileRenderer.
    bool RendersLocally() const { return local_; }

    // The smallest rectangle of whole pixels that covers `rect`.
    static QRect IntegralRect(const QRectF& rect);

private:
    CIImage(QRectF extent, TileRenderer renderer) : extent_(extent), renderer_(std::move(renderer)) {}

    QRectF extent_;
    TileRenderer renderer_;
    std::optional<QImage> bitmap_;
    bool local_ = false;
};

class CIContext;
using CIContextRef = std::shared_ptr<CIContext>;

// Renders images: into new pixels (createCGImageFromRect) or into the
// painter it was made with (drawImageAtPointFromRect). Used by one thread at
// a time.
class CIContext {
public:
    // A context that draws into the painter's paint device, in Core Image
    // coordinates of that device (y upwards from its bottom edge). The
    // painter must outlive the context. A null painter raises
    // NilObjectException.
    static CIContextRef contextWithCGContext(QPainter* painter);
    // A context without a destination: it only renders into new pixels, and
    // drawing through it does nothing.
    static CIContextRef context();

    // The part `rect` of the image (widened to whole pixels) as new pixels
    // (Format_ARGB32_Premultiplied, top row at the top), rendered in tiles of
    // rows on the shared pixel pool. A null image for an empty rectangle.
    // Raises NilObjectException for a null image, InvalidArgumentException
    // for a region beyond CIImage::kMaxRenderPixels; an error of a tile
    // reaches the caller once the other tiles are done. While the cancel flag
    // is raised, tiles not yet begun are skipped: the pixels are then
    // incomplete, and the one who raised the flag drops them.
    QImage createCGImageFromRect(const CIImageRef& image, const QRectF& rect) const;
    // The same into pixels the caller keeps: `into` is made anew only when it
    // has not the region's size or format, so that frame after frame of one
    // size renders without allocating. A null `into` for an empty rectangle.
    void RenderIntoImage(const CIImageRef& image, const QRectF& rect, QImage& into) const;

    // What RenderOver lays a render over: a picture of the target's size
    // (top-left corners together), else one premultiplied colour, else the
    // target's own pixels.
    struct Under {
        const QImage* picture = nullptr;
        std::optional<uint32_t> colour;
    };
    // Renders the part `rect` of the image (widened to whole pixels) and lays
    // it, source over (as OSLib::SourceOver), with its top-left corner at
    // `topLeft` of `target` (top-down; cut off at the target's edges) over
    // what `under` says, into `target` (Format_ARGB32_Premultiplied; made so
    // if it is not). Under a picture or a colour the target's own pixels are
    // not read, and those the render does not reach become the picture's or
    // the colour. No picture of the whole render is made in between: each tile
    // of the target's rows is rendered into its rows and laid over at once, on
    // the shared pixel pool. Raises as createCGImageFromRect; after an error
    // or a cancel the target is drawn in part.
    void RenderOver(const CIImageRef& image, const QRectF& rect, QImage& target, QPoint topLeft,
                    const Under& under) const;

    // The flag renders look at between tiles (nullptr: none). The flag must
    // outlive the renders; it may be raised from any thread.
    void SetCancelFlag(const std::atomic<bool>* flag) { cancel_ = flag; }

    // Draws the part `fromRect` of the image with its lower-left corner at
    // `atPoint` of the destination, over what is there. A runtime error while
    // rendering is shown in a message box reading "error" and the drawing is
    // skipped. Raises NilObjectException for a null image.
    void drawImageAtPointFromRect(const CIImageRef& image, const QPointF& atPoint, const QRectF& fromRect);
    // The same, with every error reaching the caller and nothing shown: for
    // code that logs its own failures, such as a paint event drawing frame
    // after frame.
    void DrawImageAtPointFromRectRaising(const CIImageRef& image, const QPointF& atPoint, const QRectF& fromRect);

    // The context keeps no caches or resources between renders: these do
    // nothing, and are here for the callers that ask.
    void reclaimResources() {}
    void clearCaches() {}

private:
    explicit CIContext(QPainter* painter) : painter_(painter) {}
    QPainter* painter_ = nullptr;
    const std::atomic<bool>* cancel_ = nullptr;
};

} // namespace kavio::CocoaLibMod
