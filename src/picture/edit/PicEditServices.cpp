/*
 * Copies, turns, recolours and draws 32-bit premultiplied pictures. The turn and the colour
 * changes wrap a row kernel: the wrapper makes a gate from the cancel flag and catches exceptions,
 * while the kernel spreads the rows over the pixel pool and asks the gate before each one. The
 * colour kernels share one row walker and differ in the per-pixel work they give it. A turn first
 * computes its geometry, which fixes the size of the result, and then fills the result from it.
 * Pointers to the target pixels are taken before the pool starts, so no worker detaches an image.
 */
#include "picture/edit/PicEditServices.h"

#include "core/errors/ErrMng.h"
#include "core/errors/ModMessage.h"
#include "core/threads/MainThreadCallbackExecutor.h"
#include "messages/MC.h"
#include "picture/edit/MPicMng.h"
#include "platform/imaging/PictureFactory.h"
#include "platform/imaging/PixelPool.h"

#include <QtGui/QPainter>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <exception>
#include <vector>

namespace kavio::PicEditServices {

namespace {

const QString kPicEditServicesSender = QStringLiteral("PicEditServices");

// The user hears of a failed operation only on the main thread: a worker
// never opens a modal box (its task reports the failure itself). It is
// logged either way.
void TellUser(const QString& action) {
    if (!MainThreadCallbackExecutor::IsMainThread()) return;
    ModMessage::Msg_ShowMessage(MC::FillMsg(MC::Msg_Fail(), action), QString(), MC::OK(), QString(), 3);
}

// Runs the body and passes its answer on; an exception is logged, handed to TellUser and replaced
// by a default-made answer: a null Picture for copy and turn, and plain void for the colour
// changes, where the same return statement is valid.
template <class F>
auto Guarded(const QString& action, F body) -> decltype(body()) {
    try {
        return body();
    } catch (const std::exception& e) {
        ErrMng::LogError(kPicEditServicesSender, e);
    } catch (...) {
        ErrMng::LogError(kPicEditServicesSender, QStringLiteral("Exception@") + action);
    }
    TellUser(action);
    return decltype(body())();
}

bool Cancelled(const std::atomic<bool>* cancel) { return cancel && cancel->load(std::memory_order_acquire); }

// The services' gate: their cancel flag, when they have one.
RowGate CancelGate(const std::atomic<bool>* cancel) {
    if (!cancel) return {};
    // Captures the pointer, not the flag's value, so the flag must outlive the walk.
    return [cancel] { return !Cancelled(cancel); };
}

inline uint32_t Premultiplied(Color c) { return qPremultiply(qRgba(c.r, c.g, c.b, c.a)); }

// Walks the rows of `from` on the pixel pool, fn(source row, target row,
// width) writing row y of `to`; `to` may be `from` itself.
template <class F>
bool MapRows(const QImage& from, QImage& to, const RowGate& beforeRow, F fn) {
    const int w = from.width();
    uchar* dst = to.bits(); // detaches once, here, not on the pool
    // Taken after bits(): when both arguments are one image, a detach gives it a new buffer, and a
    // pointer read earlier would still name the old one.
    const uchar* src = from.constBits();
    const qsizetype inBpl = from.bytesPerLine(), outBpl = to.bytesPerLine();
    std::atomic<bool> stopped{false};
    imaging::ForEachTile(from.height(), w, [&](int a, int b) {
        for (int y = a; y < b; ++y) {
            // Ends only this tile; the other tiles stop when their own gate call answers false.
            // Relaxed order is enough, as the flag carries no other data and is read after
            // ForEachTile has returned.
            if (beforeRow && !beforeRow()) return stopped.store(true, std::memory_order_relaxed);
            fn(reinterpret_cast<const QRgb*>(src + y * inBpl), reinterpret_cast<QRgb*>(dst + y * outBpl), w);
        }
    });
    return !stopped.load();
}

// A component plus an offset, truncated toward zero and limited to 0..255
// (not-a-number gives 0).
uint32_t OffsetComponent(int value, double offset) {
    const double sum = double(value) + offset;
    // Both limits are tested before the cast, because converting a double outside the integer's
    // range is undefined. 100 + 20.7 gives 120, 10 - 30 gives 0.
    if (!(sum > 0.0)) return 0;
    if (sum >= 255.0) return 255;
    return uint32_t(sum);
}

// The opaque colour with the alpha of the (premultiplied) pixel it was made
// from: a change of colour leaves the picture's transparency as it was.
inline QRgb WithAlphaOf(QRgb pixel, QRgb colour) {
    const int alpha = qAlpha(pixel);
    return alpha == 255 ? colour : qPremultiply(qRgba(qRed(colour), qGreen(colour), qBlue(colour), alpha));
}

} // namespace

Picture CopyPicture(const Picture& source, bool) {
    if (!source) return nullptr;
    return Guarded(MC::Act_CopyImg(), [&]() -> Picture {
        const QImage& from = source->Image();
        // The runtime's picture with an alpha channel: transparent, so that
        // drawing the source into it gives back the source's pixels exactly.
        Picture copy = PictureObject::CreateWithAlpha(from.width(), from.height());
        QImage& to = copy->Image();
        const int rowBytes = from.width() * 4;
        const uchar* src = from.constBits();
        uchar* dst = to.bits();
        imaging::ForEachTile(from.height(), from.width(), [&](int a, int b) {
            for (int y = a; y < b; ++y)
                std::memcpy(dst + y * to.bytesPerLine(), src + y * from.bytesPerLine(), size_t(rowBytes));
        });
        copy->SetDeepImage(source->DeepImage());
        return copy;
    });
}

Picture TurnPictureWithRadian(const Picture& source, double radians, bool enlarge, Color background,
                              const std::atomic<bool>* cancel) {
    if (!source) return nullptr;
    return Guarded(MC::Act_TurnImg(), [&]() -> Picture {
        const TurnGeometry g = TurnGeometryFor(source->Width(), source->Height(), radians, enlarge);
        Picture result = imaging::NewPictureLike(source, g.ResultWidth(), g.ResultHeight());
        // The second test catches a cancel raised after the last row had passed its gate: the
        // picture is complete then, but is still dropped.
        if (!TurnRows(source->Image(), result->Image(), g, background, CancelGate(cancel)) || Cancelled(cancel))
            return nullptr;
        return result;
    });
}

TurnGeometry TurnGeometryFor(int64_t w, int64_t h, double radians, bool enlarge) {
    TurnGeometry g;
    g.width = w;
    g.height = h;
    g.sine = float(std::sin(radians));
    g.cosine = float(std::cos(radians));
    const double s = g.sine, c = g.cosine;
    g.centreX = int64_t(double(w) * 0.5);
    g.centreY = int64_t(double(h) * 0.5);
    if (enlarge) {
        // Half the growth of the bounding box, rounded up and later added on both sides. For 100 x
        // 50 at 45 degrees the turned width is 106.07, half the growth is 3.03, the margin 4 and
        // the result 108 wide; the height gets margin 29 and also becomes 108.
        g.marginX = int64_t(std::ceil((std::abs(double(w) * c) + std::abs(double(h) * s) - double(w)) * 0.5));
        g.marginY = int64_t(std::ceil((std::abs(double(h) * c) + std::abs(double(w) * s) - double(h)) * 0.5));
    }
    return g;
}

// Walks the result, not the source, so that rounding leaves no holes in it. For 100 x 50 at 45
// degrees with enlarge (centre 50, 25; margins 4, 29), result pixel (64, 54) has j = 10 and i = 0
// and reads source pixel (57, 32). The two images must be different ones: a turn in place would
// read pixels already overwritten.
bool TurnRows(const QImage& in, QImage& out, const TurnGeometry& g, Color background, const RowGate& beforeRow) {
    const int ow = out.width();
    const double s = g.sine, c = g.cosine;
    // (j − cx)·c and (j − cx)·s per result column, computed once: the same
    // products the per-pixel formula makes, so the sums round alike.
    std::vector<double> colC(static_cast<size_t>(ow)), colS(static_cast<size_t>(ow));
    for (int x = 0; x < ow; ++x) {
        const double j = double(int64_t(x) - g.marginX - g.centreX);
        colC[size_t(x)] = j * c;
        colS[size_t(x)] = j * s;
    }
    const QRgb* src = reinterpret_cast<const QRgb*>(in.constBits());
    const qsizetype srcStride = in.bytesPerLine() / 4;
    const QRgb bg = Premultiplied(background);
    const double cxd = double(g.centreX), cyd = double(g.centreY);
    const unsigned uw = unsigned(g.width), uh = unsigned(g.height);
    uchar* outBits = out.bits();
    const qsizetype outBpl = out.bytesPerLine();
    std::atomic<bool> stopped{false};
    imaging::ForEachTile(out.height(), ow, [&](int from, int to) {
        for (int y = from; y < to; ++y) {
            if (beforeRow && !beforeRow()) return stopped.store(true, std::memory_order_relaxed);
            const double i = double(int64_t(y) - g.marginY - g.centreY);
            const double rowS = i * s, rowC = i * c;
            QRgb* line = reinterpret_cast<QRgb*>(outBits + y * outBpl);
            for (int x = 0; x < ow; ++x) {
                const int sx = int(colC[size_t(x)] - rowS + cxd);
                const int sy = int(colS[size_t(x)] + rowC + cyd);
                // A negative coordinate becomes a huge unsigned number, so one comparison per axis
                // tests both ends; -1 turns into 4294967295.
                line[x] = (unsigned(sx) < uw && unsigned(sy) < uh) ? src[sy * srcStride + sx] : bg;
            }
        }
    });
    return !stopped.load();
}

double ChangeAngleToRadian(double degrees) { return degrees * 3.141592653589 / 180.0; }

HSV RgbToHsv(int r, int g, int b) {
    const int mx = std::max({r, g, b});
    const int mn = std::min({r, g, b});
    HSV out;
    out.v = float(mx) / 255.0f;
    const int d = mx - mn;
    // Black and greys have no hue; leaving h and s at 0 also avoids dividing by zero below.
    if (mx == 0 || d == 0) return out;
    out.s = float(d) / float(mx);
    float h;
    if (mx == r) {
        h = float(g - b) / float(d);
    } else if (mx == g) {
        h = 2.0f + float(b - r) / float(d);
    } else {
        h = 4.0f + float(r - g) / float(d);
    }
    h /= 6.0f;
    // Only the red branch can go negative: (255, 0, 128) gives -0.502 / 6 = -0.084, which wraps to
    // 0.916.
    if (h < 0.0f) h += 1.0f;
    out.h = h;
    return out;
}

uint32_t HsvToRgb(float h, float s, float v) {
    h -= std::floor(h);
    s = std::clamp(s, 0.0f, 1.0f);
    v = std::clamp(v, 0.0f, 1.0f);
    const auto byte = [](float f) { return uint32_t(f * 255.0f + 0.5f); };
    if (s <= 0.0f) {
        const uint32_t g = byte(v);
        return 0xff000000u | (g << 16) | (g << 8) | g;
    }
    const float h6 = h * 6.0f;
    int sector = int(h6);
    const float f = h6 - float(sector);
    // A tiny negative hue wraps to exactly 1 in single precision and lands in sector 6 with f = 0,
    // which is the red where sector 0 starts.
    if (sector >= 6) sector = 0;
    // p is the lowest component, while q falls and t rises across the sector. With h = 0.25, s = 1
    // and v = 1, h6 is 1.5, so sector 1 and f = 0.5 give q = 0.5, and the colour is 0xff80ff00.
    const float p = v * (1.0f - s);
    const float q = v * (1.0f - s * f);
    const float t = v * (1.0f - s * (1.0f - f));
    float r, g, b;
    switch (sector) {
    case 0: r = v, g = t, b = p; break;
    case 1: r = q, g = v, b = p; break;
    case 2: r = p, g = v, b = t; break;
    case 3: r = p, g = q, b = v; break;
    case 4: r = t, g = p, b = v; break;
    default: r = v, g = p, b = q; break;
    }
    return 0xff000000u | (byte(r) << 16) | (byte(g) << 8) | byte(b);
}

void ChangeColorHSV(const Picture& picture, float hueShift, float saturationFactor, float valueFactor,
                    const std::atomic<bool>* cancel) {
    if (!picture) return;
    Guarded(MC::Act_AdjustColorHSV(), [&] {
        QImage& image = picture->Image();
        ChangeColorHSVRows(image, image, hueShift, saturationFactor, valueFactor, CancelGate(cancel));
    });
}

void ChangeColorRGB(const Picture& picture, int red, int green, int blue, const std::atomic<bool>* cancel) {
    if (!picture) return;
    Guarded(MC::Act_AdjustColorRGB(), [&] {
        QImage& image = picture->Image();
        ChangeColorRGBRows(image, image, red, green, blue, CancelGate(cancel));
    });
}

bool ChangeColorHSVRows(const QImage& from, QImage& to, double hueShift, double saturationFactor,
                        double valueFactor, const RowGate& beforeRow) {
    return MapRows(from, to, beforeRow, [&](const QRgb* in, QRgb* out, int w) {
        // Neighbouring pixels of a photo often repeat: keep the last answer.
        QRgb lastIn = 0, lastOut = 0;
        // Needed because 0, the start value of lastIn, is also a real pixel, the fully transparent
        // one. The remembered answer is local to a row, so pool threads do not share it.
        bool have = false;
        for (int x = 0; x < w; ++x) {
            const QRgb px = in[x];
            if (!have || px != lastIn) {
                const QRgb c = qAlpha(px) == 255 ? px : qUnpremultiply(px);
                const HSV hsv = RgbToHsv(qRed(c), qGreen(c), qBlue(c));
                const float h1 = float(double(hsv.h) + hueShift);
                const float h2 = h1 - std::floor(h1);
                const float s2 = float(double(hsv.s) * saturationFactor);
                const float v2 = float(double(hsv.v) * valueFactor);
                lastIn = px;
                lastOut = WithAlphaOf(px, HsvToRgb(h2, s2, v2));
                have = true;
            }
            out[x] = lastOut;
        }
    });
}

bool ChangeColorRGBRows(const QImage& from, QImage& to, double red, double green, double blue,
                        const RowGate& beforeRow) {
    // Each offset is the same for the whole picture, so 256 answers per channel are worked out
    // once, already shifted into place. With red = 20.7, lr[100] holds 120 << 16.
    std::array<uint32_t, 256> lr{}, lg{}, lb{};
    for (int v = 0; v < 256; ++v) {
        lr[size_t(v)] = OffsetComponent(v, red) << 16;
        lg[size_t(v)] = OffsetComponent(v, green) << 8;
        lb[size_t(v)] = OffsetComponent(v, blue);
    }
    return MapRows(from, to, beforeRow, [&](const QRgb* in, QRgb* out, int w) {
        for (int x = 0; x < w; ++x) {
            const QRgb px = in[x];
            const QRgb c = qAlpha(px) == 255 ? px : qUnpremultiply(px);
            out[x] = WithAlphaOf(px, 0xff000000u | lr[(c >> 16) & 0xff] | lg[(c >> 8) & 0xff] | lb[c & 0xff]);
        }
    });
}

void PaintPicture(QPainter* painter, const Picture& picture, double maxScale) {
    if (!painter || !painter->device() || !picture || maxScale <= 0) return;
    const double cw = painter->device()->width(), ch = painter->device()->height();
    const double pw = picture->Width(), ph = picture->Height();
    if (pw <= 0 || ph <= 0) return;
    // The tighter side decides: a 1000 x 500 picture on a 400 x 300 device with maxScale 1 gets k
    // = min(1, 0.4, 0.6) = 0.4, is drawn 400 x 200 and starts at (0, 50).
    const double k = std::min(maxScale, std::min(cw / pw, ch / ph));
    const double x = std::trunc((cw - pw * k) * 0.5);
    const double y = std::trunc((ch - ph * k) * 0.5);
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter->drawImage(QRectF(x, y, pw * k, ph * k), picture->Image());
    painter->restore();
}

} // namespace kavio::PicEditServices
