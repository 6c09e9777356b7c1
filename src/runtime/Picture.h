// Picture: the runtime's picture, a reference type. One PictureObject holds a
// QImage (always Format_ARGB32_Premultiplied), its resolution in dots per inch
// and the bit depth it was made with. "The same picture" is pointer identity;
// weak references are std::weak_ptr. Pictures are made and changed on workers
// as QImage only (never QPixmap).
#pragma once

#include "runtime/CountedObject.h"
#include "runtime/Object.h"

#include <QtGui/QImage>
#include <cstdint>
#include <memory>

namespace kavio {

class PictureObject;
using Picture = std::shared_ptr<PictureObject>;
using WeakPicture = std::weak_ptr<PictureObject>;

class PictureObject : public Object, private CountedObject<PictureObject> {
public:
    // The largest picture the runtime makes, in pixels (1 GiB at 4 bytes a
    // pixel); anything larger is refused before memory is asked for.
    static constexpr int64_t kMaxPixels = int64_t(1) << 28;
    static constexpr int64_t kMaxSide = 1 << 20;

    // The runtime's picture constructor by size and depth (1, 2, 4, 8, 16, 24
    // or 32): an opaque picture filled with white, 72 dpi. Raises
    // InvalidArgumentException for a size or depth it refuses, RuntimeException
    // when the memory cannot be had.
    static Picture Create(int64_t width, int64_t height, int depth = 32);
    // The runtime's picture with an alpha channel: fully transparent, 72 dpi.
    static Picture CreateWithAlpha(int64_t width, int64_t height);
    // Wraps an image (converted to Format_ARGB32_Premultiplied). Nil for a null image.
    static Picture FromImage(QImage image, double hRes = 72.0, double vRes = 72.0, int depth = 32,
                             bool hasAlpha = true);
    // A picture object of its own showing the same picture: its pixels
    // (shared until either object changes them, or copied now with
    // `ownPixels`), resolution, depth, alpha and deep pixels. Nil for nil.
    static Picture Duplicate(const Picture& picture, bool ownPixels = false);

    QString FullTypeName() const override { return QStringLiteral("Picture"); }

    int Width() const { return image_.width(); }
    int Height() const { return image_.height(); }
    int Depth() const { return depth_; }
    bool HasAlphaChannel() const { return hasAlpha_; }
    double HorizontalResolution() const { return hRes_; }
    double VerticalResolution() const { return vRes_; }
    // The resolution is kept on the image too (as dots per metre).
    void SetHorizontalResolution(double dpi);
    void SetVerticalResolution(double dpi);

    // The pixels. Paint on Image() with a QPainter; keep the format.
    QImage& Image() { return image_; }
    const QImage& Image() const { return image_; }

    // The image carrying the resolution as dots per metre, ready for an
    // encoder (a copy is made only when Image() was replaced since).
    QImage ImageWithResolution() const;

    // The same pixels at 16 bits a channel (Format_RGBX64, RGBA64 or
    // RGBA64_Premultiplied; Format_Grayscale16 for a grey file), held beside
    // Image() for a picture read from a 16-bit file to be written again (a
    // grey one as grey), and carried by the edits that move
    // pixels without changing them (quarter turns, reflections, crops).
    // Null when there is none, or once Image() was changed or replaced
    // since it was set: the deep pixels then no longer show the picture.
    QImage DeepImage() const;
    // Sets the deep pixels for the image as it is now (null: none). The
    // size must be the picture's.
    void SetDeepImage(QImage deep);
    // DeepImage() carrying the resolution, null when there is none.
    QImage DeepImageWithResolution() const;

    PictureObject(QImage image, double hRes, double vRes, int depth, bool hasAlpha);

private:
    QImage image_;
    double hRes_ = 72.0;
    double vRes_ = 72.0;
    int depth_ = 32;
    bool hasAlpha_ = false;
    QImage deep_;
    qint64 deepKey_ = 0; // image_'s cache key when deep_ was set
};

} // namespace kavio
