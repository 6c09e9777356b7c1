/*
 * Makes pictures in one 32-bit premultiplied format and keeps optional 16-bit pixels beside them.
 * The factories check or convert their input, then the constructor stamps the resolution on the
 * image through the two setters. Image() hands out a reference, so edits go unreported; DeepImage
 * finds them by comparing the image's cache key with the stored one. Code that changes image_ but
 * not its pixels must therefore store the key again, as the setters do.
 */
#include "runtime/Picture.h"

#include "runtime/RuntimeException.h"

#include <cmath>

namespace kavio {

namespace {

void CheckSize(int64_t width, int64_t height) {
    // The sides are tested before the product, so it is at most 2^40 and cannot overflow int64_t.
    // 16384 x 16384 is exactly 2^28 pixels and passes.
    if (width < 1 || height < 1 || width > PictureObject::kMaxSide || height > PictureObject::kMaxSide ||
        width * height > PictureObject::kMaxPixels) {
        throw InvalidArgumentException(QStringLiteral("picture size %1 x %2 is out of range").arg(width).arg(height));
    }
}

QImage Allocate(int64_t width, int64_t height) {
    QImage image(int(width), int(height), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) {
        throw RuntimeException(QStringLiteral("not enough memory for a %1 x %2 picture").arg(width).arg(height));
    }
    // The pixels are still uninitialised here; each caller fills them.
    return image;
}

} // namespace

namespace {
constexpr double kInchesPerMetre = 1.0 / 0.0254;
// Resolutions a QImage can carry (dots per metre in an int).
bool Representable(double dpi) { return dpi > 0 && dpi < 1.0e7; }
// 72 dpi gives 72 / 0.0254 = 2834.6, rounded to 2835. Below the limit of 1.0e7 dpi the result
// stays under 4.0e8, which fits an int.
int DotsPerMetre(double dpi) { return int(std::lround(dpi * kInchesPerMetre)); }
} // namespace

PictureObject::PictureObject(QImage image, double hRes, double vRes, int depth, bool hasAlpha)
    : image_(std::move(image)), hRes_(hRes), vRes_(vRes), depth_(depth), hasAlpha_(hasAlpha) {
    SetHorizontalResolution(hRes);
    SetVerticalResolution(vRes);
}

// A value the image cannot carry is still kept in hRes_, while the image keeps its former density.
// Whether the deep pixels are valid must be asked before the density is set, because setting it
// changes the cache key.
void PictureObject::SetHorizontalResolution(double dpi) {
    hRes_ = dpi;
    if (!Representable(dpi)) return;
    // A new resolution leaves the pixels as they are: deep ones stay valid.
    const bool deep = !DeepImage().isNull();
    image_.setDotsPerMeterX(DotsPerMetre(dpi));
    if (deep) deepKey_ = image_.cacheKey();
}

void PictureObject::SetVerticalResolution(double dpi) {
    vRes_ = dpi;
    if (!Representable(dpi)) return;
    const bool deep = !DeepImage().isNull();
    image_.setDotsPerMeterY(DotsPerMetre(dpi));
    if (deep) deepKey_ = image_.cacheKey();
}

QImage PictureObject::DeepImage() const {
    // Any change of image_ (its bits, a painter, a new image) changes its
    // cache key.
    if (deep_.isNull() || image_.cacheKey() != deepKey_ || deep_.size() != image_.size()) return QImage();
    return deep_;
}

// Deep pixels of the wrong size or depth are dropped without an error, and any earlier ones go
// with them.
void PictureObject::SetDeepImage(QImage deep) {
    const bool sixteen = deep.depth() == 64 || deep.format() == QImage::Format_Grayscale16;
    if (!deep.isNull() && (deep.size() != image_.size() || !sixteen)) deep = QImage();
    deep_ = std::move(deep);
    deepKey_ = image_.cacheKey();
}

QImage PictureObject::DeepImageWithResolution() const {
    QImage out = DeepImage();
    if (out.isNull()) return out;
    if (Representable(hRes_)) out.setDotsPerMeterX(DotsPerMetre(hRes_));
    if (Representable(vRes_)) out.setDotsPerMeterY(DotsPerMetre(vRes_));
    return out;
}

Picture PictureObject::Create(int64_t width, int64_t height, int depth) {
    switch (depth) {
    case 1: case 2: case 4: case 8: case 16: case 24: case 32: break;
    default: throw InvalidArgumentException(QStringLiteral("picture depth %1 is not supported").arg(depth));
    }
    CheckSize(width, height);
    QImage image = Allocate(width, height);
    image.fill(Qt::white);
    return std::make_shared<PictureObject>(std::move(image), 72.0, 72.0, depth, false);
}

Picture PictureObject::CreateWithAlpha(int64_t width, int64_t height) {
    CheckSize(width, height);
    QImage image = Allocate(width, height);
    image.fill(Qt::transparent);
    return std::make_shared<PictureObject>(std::move(image), 72.0, 72.0, 32, true);
}

Picture PictureObject::Duplicate(const Picture& picture, bool ownPixels) {
    if (!picture) return nullptr;
    Picture copy = FromImage(ownPixels ? picture->Image().copy() : picture->Image(), picture->HorizontalResolution(),
                             picture->VerticalResolution(), picture->Depth(), picture->HasAlphaChannel());
    // Set only now, so that the key comes from the copy's own image after its constructor stamped
    // the resolution.
    if (copy) copy->SetDeepImage(picture->DeepImage());
    return copy;
}

Picture PictureObject::FromImage(QImage image, double hRes, double vRes, int depth, bool hasAlpha) {
    if (image.isNull()) return nullptr;
    if (image.format() == QImage::Format_RGB32) {
        // 0xffRRGGBB is already a valid premultiplied pixel: no copy.
        image.reinterpretAsFormat(QImage::Format_ARGB32_Premultiplied);
    } else if (image.format() != QImage::Format_ARGB32_Premultiplied) {
        image.convertTo(QImage::Format_ARGB32_Premultiplied);
        if (image.isNull()) return nullptr;
    }
    return std::make_shared<PictureObject>(std::move(image), hRes, vRes, depth, hasAlpha);
}

QImage PictureObject::ImageWithResolution() const {
    QImage out = image_;
    // The test avoids a needless write: out shares its pixels with image_, and setting a density
    // would detach it and copy them.
    if (Representable(hRes_) && out.dotsPerMeterX() != DotsPerMetre(hRes_)) out.setDotsPerMeterX(DotsPerMetre(hRes_));
    if (Representable(vRes_) && out.dotsPerMeterY() != DotsPerMetre(vRes_)) out.setDotsPerMeterY(DotsPerMetre(vRes_));
    return out;
}

} // namespace kavio
