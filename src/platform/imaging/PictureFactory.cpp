#include "platform/imaging/PictureFactory.h"

#include "core/errors/ErrMng.h"

namespace kavio::imaging {

Picture NewPicture(int64_t width, int64_t height, int64_t depth, int64_t hScale, int64_t vScale) {
    Picture picture;
    try {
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

} // namespace kavio::imaging
