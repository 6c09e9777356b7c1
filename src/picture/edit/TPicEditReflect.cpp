#include "picture/edit/TPicEditReflect.h"

#include "messages/MC.h"
#include "picture/edit/LineProgress.h"
#include "picture/edit/PicEditClasses.h"
#include "picture/edit/PicEditServices.h"
#include "platform/imaging/PictureFactory.h"
#include "platform/imaging/PixelPool.h"

#include <algorithm>
#include <cstring>

namespace kavio {

TPicEditReflect::TPicEditReflect(const Picture& picture, bool h, bool v) : paramImg_(picture) {
    PicEditClasses::RegisterClasses();
    paramH_.store(h);
    paramV_.store(v);
    SetTaskName(MC::Act_ReflectImg());
}

Picture TPicEditReflect::RunPictureTask(const Picture& picture) {
    const Picture source = paramImg_.TakeOr(picture);
    if (!source) return nullptr;
    if (!ParamH() && !ParamV()) return PicEditServices::CopyPicture(source, false);
    Picture result = Reflect(source);
    if (!result) return nullptr;
    // Pixels of 16 bits a channel turn the same way: ParamH turns the rows
    // upside down, ParamV mirrors them left to right.
    if (const QImage deep = source->DeepImage(); !deep.isNull()) result->SetDeepImage(deep.mirrored(ParamV(), ParamH()));
    ReportFinished();
    paramImg_.Forget();
    return result;
}

Picture TPicEditReflect::Reflect(const Picture& source) {
    SetTaskInfo(MC::Prepareing_r());
    const int w = source->Width(), h = source->Height();
    const bool flipH = ParamH(), flipV = ParamV();
    const int64_t total = int64_t(w) * h * (flipH && flipV ? 2 : 1);
    SetTaskInfo(MC::Running_r());
    // Every pixel is written below: no clearing pass first.
    Picture result = imaging::NewPictureToFill(w, h, source->HasAlphaChannel());
    if (!result) {
        SetErrorCode(ErrorNoResult);
        return nullptr;
    }
    const auto report = [this](int percent) { ReportProgress(percent); };
    const QImage& in = source->Image();
    QImage& out = result->Image();
    const uchar* src = in.constBits();
    uchar* dst = out.bits();
    const qsizetype inBpl = in.bytesPerLine(), outBpl = out.bytesPerLine();
    std::atomic<bool> stopped{false};
    if (flipH) {
        LineProgress rows(report, CancelFlag(), 0, w, total, true);
        imaging::ForEachTile(h, w, [&](int from, int to) {
            for (int y = from; y < to; ++y) {
                if (!rows.Next()) return stopped.store(true);
                // With both flags the left-to-right pass writes every pixel
                // from the source turned both ways: this pass only counts.
                if (!flipV) std::memcpy(dst + y * outBpl, src + (h - 1 - y) * inBpl, size_t(w) * 4);
            }
        });
        if (stopped.load()) return nullptr;
    }
    if (flipV) {
        // Reads the source, its rows turned round when the upside-down pass
        // ran: the same pixels as that pass's outcome, never overwritten here.
        const auto sourceRow = [&](int y) {
            return reinterpret_cast<const QRgb*>(src + (flipH ? h - 1 - y : y) * inBpl);
        };
        const int64_t base = flipH ? int64_t(w) * h : 0;
        if (int64_t(w) * h < imaging::PixelPool::CurrentLimits().parallelFrom) {
            // Column by column: progress and the cancel test before each.
            LineProgress columns(report, CancelFlag(), base, h, total, true);
            for (int x = 0; x < w; ++x) {
                if (!columns.Next()) return nullptr;
                for (int y = 0; y < h; ++y) reinterpret_cast<QRgb*>(dst + y * outBpl)[x] = sourceRow(y)[w - 1 - x];
            }
        } else {
            // A big picture row by row on the pixel pool's threads: the same
            // pixels, each row read and written in one stream (columns would
            // have every thread touch every row of both pictures, several
            // times slower); progress in the same units (each row one h-th
            // of the pass) and the cancel test before each row.
            LineProgress rows(report, CancelFlag(), base, w, total, true);
            imaging::ForEachTile(h, w, [&](int from, int to) {
                for (int y = from; y < to; ++y) {
                    if (!rows.Next()) return stopped.store(true);
                    const QRgb* s = sourceRow(y);
                    QRgb* d = reinterpret_cast<QRgb*>(dst + y * outBpl);
                    for (int x = 0; x < w; ++x) d[x] = s[w - 1 - x];
                }
            });
            if (stopped.load()) return nullptr;
        }
    }
    return result;
}

DictionaryRef TPicEditReflect::ArchiveTask() const {
    DictionaryRef d = Dictionary::Create();
    d->SetValue(QStringLiteral("Class:TPicEditReflect"), true);
    d->SetValue(QStringLiteral("ParamH"), ParamH());
    d->SetValue(QStringLiteral("ParamV"), ParamV());
    d->SetValue(QStringLiteral("ArchiveInfoText"), ParamH() ? MC::Act_ReflectY() : MC::Act_ReflectX());
    return d;
}

void TPicEditReflect::InitTaskWithArchive(const DictionaryRef& settings) {
    if (!settings) return;
    // Keys match whatever their case: this finds "Class:TPicEditReflect".
    if (!settings->Value(QStringLiteral("Class:TPicEditreflect")).BooleanValue()) return;
    paramH_.store(settings->Value(QStringLiteral("ParamH")).BooleanValue());
    paramV_.store(settings->Value(QStringLiteral("ParamV")).BooleanValue());
}

} // namespace kavio
