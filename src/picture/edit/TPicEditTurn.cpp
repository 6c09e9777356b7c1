#include "picture/edit/TPicEditTurn.h"

#include "messages/MC.h"
#include "picture/edit/LineProgress.h"
#include "picture/edit/MPicMng.h"
#include "picture/edit/PicEditClasses.h"
#include "platform/imaging/PictureFactory.h"
#include "platform/imaging/PixelPool.h"

#include <QtGui/QTransform>
#include <algorithm>

namespace kavio {

namespace {
// Result rows (source columns) and result columns done as one block, so the
// source is read a cache line at a time rather than a pixel per line: 64 x 64
// pixels, whose source lines stay in the first-level cache while the block is
// written, and few passes down the source's rows (each row its own page).
constexpr int kRowBlock = 64;
constexpr int kColumnBlock = 64;
} // namespace

TPicEditTurn::TPicEditTurn(const Picture& picture, bool clockwise) : paramImg_(picture) {
    PicEditClasses::RegisterClasses();
    paramDirection_.store(clockwise ? 0 : CounterClockwise);
    SetTaskName(MC::Act_TurnImg());
}

Picture TPicEditTurn::RunPictureTask(const Picture& picture) {
    const Picture source = paramImg_.TakeOr(picture);
    if (!source) {
        SetErrorCode(ErrorNoPicture);
        return nullptr;
    }
    Picture result = Turn(source);
    if (!result) return nullptr;
    // Pixels of 16 bits a channel turn the same way.
    if (const QImage deep = source->DeepImage(); !deep.isNull())
        result->SetDeepImage(deep.transformed(QTransform().rotate(ParamDirection() == CounterClockwise ? 270 : 90)));
    ReportFinished();
    paramImg_.Forget();
    return result;
}

Picture TPicEditTurn::Turn(const Picture& source) {
    SetTaskInfo(MC::Prepareing_r());
    const int w = source->Width(), h = source->Height();
    // Every pixel is written below: no clearing pass first.
    Picture result = imaging::NewPictureToFill(h, w, source->HasAlphaChannel());
    if (!result) {
        SetErrorCode(ErrorNoResult);
        return nullptr;
    }
    SetTaskInfo(MC::FillMsg(MC::Msg_Doing_r(), MC::Act_TurnImg()));
    const bool ccw = ParamDirection() == CounterClockwise;
    const QImage& in = source->Image();
    QImage& out = result->Image();
    const uchar* src = in.constBits();
    uchar* dst = out.bits();
    const qsizetype inBpl = in.bytesPerLine(), outBpl = out.bytesPerLine();
    // Result pixel (j, i) is source (W − 1 − i, j) counter-clockwise and
    // (i, H − 1 − j) clockwise: row i of the result walks source column
    // W − 1 − i downwards, or column i upwards.
    const qsizetype step = ccw ? inBpl : -inBpl;
    const auto column = [&](int i) {
        return ccw ? src + qsizetype(w - 1 - i) * 4 : src + qsizetype(h - 1) * inBpl + qsizetype(i) * 4;
    };
    LineProgress columns([this](int percent) { ReportProgress(percent); }, CancelFlag(), 0, 1, w, false);
    std::atomic<bool> stopped{false};
    imaging::ForEachTile(w, h, [&](int from, int to) {
        for (int i0 = from; i0 < to; i0 += kRowBlock) {
            const int i1 = std::min(to, i0 + kRowBlock);
            for (int i = i0; i < i1; ++i)
                if (!columns.Next()) return stopped.store(true);
            for (int j0 = 0; j0 < h; j0 += kColumnBlock) {
                const int j1 = std::min(h, j0 + kColumnBlock);
                for (int i = i0; i < i1; ++i) {
                    QRgb* d = reinterpret_cast<QRgb*>(dst + i * outBpl);
                    const uchar* s = column(i) + qsizetype(j0) * step;
                    for (int j = j0; j < j1; ++j, s += step) d[j] = *reinterpret_cast<const QRgb*>(s);
                }
            }
        }
    });
    if (stopped.load()) return nullptr;
    return result;
}

DictionaryRef TPicEditTurn::ArchiveTask() const {
    DictionaryRef d = Dictionary::Create();
    d->SetValue(QStringLiteral("Class:TPicEditTurn"), true);
    d->SetValue(QStringLiteral("ParamDirection"), ParamDirection());
    return d;
}

void TPicEditTurn::InitTaskWithArchive(const DictionaryRef& settings) {
    if (!settings || !settings->HasKey(QStringLiteral("Class:TPicEditTurn"))) return;
    paramDirection_.store(int(settings->Value(QStringLiteral("ParamDirection")).IntegerValue()));
}

} // namespace kavio
