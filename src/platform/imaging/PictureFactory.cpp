/*
 * Makes new pictures by three routes and tests an existing one for transparency. NewPicture has
 * PictureObject::Create build the picture; NewPictureToFill wraps a QImage whose pixels are left
 * unset, and NewPictureLike starts from NewPicture and refills the result when the source has
 * alpha. Refusals leave as a KavioException that carries the first exception as its cause.
 * std::current_exception has something to give only while an exception is being handled, so
 * NewPictureToFill throws and catches its own before it calls refuse.
 */
#include "platform/imaging/PictureFactory.h"

#include "core/errors/ErrMng.h"
#include "runtime/RuntimeException.h"

#include <QtGui/QImage>

namespace kavio::imaging {

Picture NewPicture(int64_t width, int64_t height, int64_t depth, int64_t hScale, int64_t vScale) {
    Picture picture;
    try {
        // Create takes an int: without this test a depth of 2^32 + 32 would be narrowed to 32 and
        // pass.
        if (depth < INT32_MIN || depth > INT32_MAX) {
            throw InvalidArgumentException(QStringLiteral("picture depth %1 is not supported").arg(depth));
        }
        picture = PictureObject::Create(width, height, int(depth));
    } catch (...) {
        throw ErrMng::KavioException(QStringLiteral("Cant create new picture: Width=%1,Height=%2,Depth=%3")
                                         .arg(width)
                                         .arg(height)
                                         .arg(depth),
                                     0, std::current_exception());
    }
    picture->SetHorizontalResolution(72.0 * double(hScale));
    picture->SetVerticalResolution(72.0 * double(vScale));
    return picture;
}

Picture NewPictureToFill(int64_t width, int64_t height, bool hasAlpha) {
    const auto refuse = [&] {
        return ErrMng::KavioException(QStringLiteral("Cant create new picture: Width=%1,Height=%2,Depth=32")
                                          .arg(width)
                                          .arg(height),
                                      0, std::current_exception());
    };
    // The sides are tested before the product, so width * height is worked out only when both lie
    // within 1 to kMaxSide.
    if (width < 1 || height < 1 || width > PictureObject::kMaxSide || height > PictureObject::kMaxSide ||
        width * height > PictureObject::kMaxPixels) {
        try {
            throw InvalidArgumentException(
                QStringLiteral("picture size %1 x %2 is out of range").arg(width).arg(height));
        } catch (...) {
            throw refuse();
        }
    }
    QImage image(int(width), int(height), QImage::Format_ARGB32_Premultiplied);
    // QImage reports a failed allocation by a null image, not by an exception.
    if (image.isNull()) {
        try {
            throw RuntimeException(QStringLiteral("not enough memory for a %1 x %2 picture").arg(width).arg(height));
        } catch (...) {
            throw refuse();
        }
    }
    return PictureObject::FromImage(std::move(image), 72.0, 72.0, 32, hasAlpha);
}

Picture NewPictureLike(const Picture& source, int64_t width, int64_t height) {
    Picture picture = NewPicture(width, height, 32, 1, 1);
    if (source && source->HasAlphaChannel()) {
        picture->Image().fill(Qt::transparent);
        picture = PictureObject::FromImage(std::move(picture->Image()), 72.0, 72.0, 32, true);
    }
    return picture;
}

bool ShowsTransparency(const Picture& picture) {
    if (!picture || !picture->HasAlphaChannel()) return false;
    const QImage& image = picture->Image();
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        QRgb all = 0xff000000u;
        // The AND of a row's pixels keeps an alpha of 0xff only if each pixel has it: 0xff and
        // 0x80 give 0x80. The scan ends at the first row that fails.
        for (int x = 0; x < image.width(); ++x) all &= line[x];
        if ((all & 0xff000000u) != 0xff000000u) return true;
    }
    return false;
}

} // namespace kavio::imaging
