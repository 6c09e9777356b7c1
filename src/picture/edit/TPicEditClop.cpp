#include "picture/edit/TPicEditClop.h"

#include "core/archive/DictionaryServices.h"
#include "messages/MC.h"
#include "picture/edit/MPicMng.h"
#include "picture/edit/PicEditClasses.h"
#include "platform/imaging/PixelPool.h"

#include <algorithm>
#include <cstring>

namespace kavio {

TPicEditClop::TPicEditClop(const Coordinates::sRect& rect) : paramSel_(rect) {
    PicEditClasses::RegisterClasses();
    SetTaskName(MC::Act_Clip());
}

Coordinates::sRect TPicEditClop::ParamSel() const {
    std::lock_guard lock(mutex_);
    return paramSel_;
}

Picture TPicEditClop::RunPictureTask(const Picture& picture) {
    if (!picture) return nullptr;
    const Coordinates::sRect r = ParamSel();
    if (r.w < 1 || r.h < 1) return nullptr;
    Picture result = MPicMng::NewMPicture(r.w, r.h, 32, 1, 1);
    // The pixels copied keep their alpha; the picture then has a channel.
    if (picture->HasAlphaChannel()) result = PictureObject::FromImage(std::move(result->Image()), 72.0, 72.0, 32, true);
    // Only the part of the rectangle inside the input is copied (r.w and r.h
    // are small now: the factory took them, so the sums cannot overflow).
    const int64_t w = picture->Width(), h = picture->Height();
    if (r.x >= w || r.y >= h) return result;
    const int64_t x0 = std::max<int64_t>(r.x, 0), x1 = std::min<int64_t>(r.x + r.w, w);
    const int64_t y0 = std::max<int64_t>(r.y, 0), y1 = std::min<int64_t>(r.y + r.h, h);
    if (x0 >= x1 || y0 >= y1) return result;
    const QImage& in = picture->Image();
    QImage& out = result->Image();
    const uchar* src = in.constBits();
    uchar* dst = out.bits();
    const qsizetype inBpl = in.bytesPerLine(), outBpl = out.bytesPerLine();
    const size_t bytes = size_t(x1 - x0) * 4;
    imaging::ForEachTile(int(y1 - y0), x1 - x0, [&](int from, int to) {
        for (int k = from; k < to; ++k) {
            const int64_t y = y0 + k;
            std::memcpy(dst + (y - r.y) * outBpl + (x0 - r.x) * 4, src + y * inBpl + x0 * 4, bytes);
        }
    });
    // Pixels of 16 bits a channel are cut the same way when the rectangle
    // lies inside the picture.
    if (const QImage deep = picture->DeepImage(); !deep.isNull() && x0 == r.x && y0 == r.y && x1 == r.x + r.w &&
                                                  y1 == r.y + r.h)
        result->SetDeepImage(deep.copy(int(r.x), int(r.y), int(r.w), int(r.h)));
    return result;
}

DictionaryRef TPicEditClop::ArchiveTask() const {
    DictionaryRef d = DictionaryServices::CreateSignedDict(*this);
    d->SetValue(QStringLiteral("ParamSel"), Variant::FromBytes(ParamSel().StringValue(true)));
    return d;
}

void TPicEditClop::InitTaskWithArchive(const DictionaryRef& settings) {
    if (!settings || !DictionaryServices::CheckSignedDict(settings, *this)) return;
    const QByteArray raw = settings->Value(QStringLiteral("ParamSel")).ToBytes();
    Coordinates::sRect rect;
    rect.SetStringValue(true, raw);
    std::lock_guard lock(mutex_);
    paramSel_ = rect;
}

} // namespace kavio
