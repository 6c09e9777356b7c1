#include "picture/edit/PicUtil.h"

#include "picture/edit/MPicMng.h"

#include <QtGui/QPainter>

#include <algorithm>
#include <cmath>

namespace kavio::PicUtil {

namespace {

// The whole source drawn stretched over the whole target.
void DrawStretched(const Picture& source, const Picture& target) {
    QPainter g(&target->Image());
    g.setRenderHint(QPainter::SmoothPixmapTransform);
    g.drawImage(QRectF(0, 0, target->Width(), target->Height()), source->Image());
}

// A side scaled by the ratio, halves rounded up; a thin picture keeps at
// least one pixel across (a long side below 1 is left to the factory).
int64_t Scaled(int side, double ratio, int64_t longSide) {
    const int64_t scaled = int64_t(std::trunc(side * ratio + 0.5));
    return longSide >= 1 ? std::max<int64_t>(1, scaled) : scaled;
}

} // namespace

Picture PicUtil_ResizePictureWithLongSide(const Picture& picture, int64_t longSide) {
    if (!picture) return nullptr;
    const double ratio = double(longSide) / double(std::max(picture->Width(), picture->Height()));
    const Picture result = MPicMng::NewMPicture(Scaled(picture->Width(), ratio, longSide),
                                                Scaled(picture->Height(), ratio, longSide), 32, 1, 1);
    DrawStretched(picture, result);
    return result;
}

} // namespace kavio::PicUtil
