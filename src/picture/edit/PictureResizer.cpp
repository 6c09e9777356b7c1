/*
 * Scales a picture onto a new canvas according to stored settings, and saves and restores those
 * settings. Resize asks GetSizeFor for two sizes, that of the canvas and that of the drawn image,
 * checks them, then draws the image centred on the canvas. The settings travel through a signed
 * dictionary, which Archive turns into bytes and InitWithArchive reads back. Failures caught here
 * are logged under one sender name; Resize then answers nullptr.
 */
#include "picture/edit/PictureResizer.h"

#include "core/archive/DictionaryServices.h"
#include "core/errors/ErrMng.h"

#include <QtGui/QPainter>
#include <algorithm>
#include <cmath>
#include <exception>

namespace kavio {

namespace {

const QString kPictureResizerSender = QStringLiteral("PictureResizer");

// A size in pixels: + 0.5, the fraction dropped (toward zero). Values no
// picture can have are held at a bound far outside the valid range, and
// not-a-number gives 0, so the range check refuses them.
int64_t ToPixels(double value) {
    constexpr double kBound = 1e15;
    if (std::isnan(value)) return 0;
    // The clamp comes before the cast because converting a double outside the 64-bit range is
    // undefined. 99.5 gives 100, 0.4 gives 0.
    return int64_t(std::trunc(std::clamp(value + 0.5, -kBound, kBound)));
}

// Only the canvas has an upper limit, since it is what gets allocated; the image may be larger and
// hang over its edges.
bool IsValid(const Coordinates::sSize& canvas, const Coordinates::sSize& image) {
    const auto inRange = [](int64_t v) { return v >= 1 && v <= PictureResizer::kMaxCanvasSide; };
    return inRange(canvas.w) && inRange(canvas.h) && image.w >= 1 && image.h >= 1;
}

} // namespace

PictureResizer::PictureResizer(double width, double height, eResizeMethod method, eUnit unit, eClipMethod clip)
    : ResizeMethod(method), Width(width), Height(height), Unit(unit), ClipMethod(clip) {}

// Fit with Trim shrinks the canvas to the scaled picture: 1600 × 1200 with limits 800 × 800 gives
// 800 × 600, without margins.
PictureResizer PictureResizer::CreateMaxPixelResizer(int64_t maxWidth, int64_t maxHeight) {
    return PictureResizer(double(maxWidth), double(maxHeight), Fit, Pixel, Trim);
}

// A null picture leaves both outputs as the caller passed them.
void PictureResizer::GetSizeFor(const Picture& picture, Coordinates::sSize& canvas,
                                Coordinates::sSize& image) const {
    if (!picture) return;
    const double w = picture->Width(), h = picture->Height();
    double tw = 0, th = 0;
    if (Unit == Percent) {
        tw = w * Width * 0.01;
        th = h * Height * 0.01;
    } else if (Unit == Pixel) {
        tw = Width;
        th = Height;
    }
    // A unit or method matching no branch keeps these zeros, which IsValid then refuses.
    double cw = 0, ch = 0, iw = 0, ih = 0;
    if (ResizeMethod == Stretch) {
        cw = iw = tw;
        ch = ih = th;
    } else if (ResizeMethod == Fit || ResizeMethod == Fill) {
        const double sx = tw / w, sy = th / h;
        // For 400 × 200 into 100 × 100 the ratios are 0.25 and 0.5: Fit draws 100 × 50, inside the
        // box, and Fill 200 × 100, covering it.
        const double s = ResizeMethod == Fit ? std::min(sx, sy) : std::max(sx, sy);
        iw = w * s;
        ih = h * s;
        // In these two pairings the canvas follows the image; otherwise it stays the target box,
        // so Fit leaves margins and Fill is cut off.
        const bool toImage = (ResizeMethod == Fit && ClipMethod == Trim) || (ResizeMethod == Fill && ClipMethod == Extend);
        cw = toImage ? iw : tw;
        ch = toImage ? ih : th;
    }
    canvas = Coordinates::sSize{ToPixels(cw), ToPixels(ch)};
    image = Coordinates::sSize{ToPixels(iw), ToPixels(ih)};
}

Picture PictureResizer::Resize(const Picture& picture) const {
    if (!picture) return nullptr;
    Coordinates::sSize canvas, image;
    GetSizeFor(picture, canvas, image);
    if (!IsValid(canvas, image)) {
        ErrMng::LogError(kPictureResizerSender, QStringLiteral("Invalid Size : CSize=[") + Coordinates::SizeToString(canvas) +
                                      QStringLiteral("],ISize=[") + Coordinates::SizeToString(image) +
                                      QStringLiteral("]"));
        return nullptr;
    }
    Picture result;
    try {
        result = PictureObject::CreateWithAlpha(canvas.w, canvas.h);
    } catch (const std::exception& e) {
        ErrMng::LogError(kPictureResizerSender, e);
        return nullptr;
    }
    // Offsets turn negative when the image exceeds the canvas: 200 wide on 100 starts at x −50,
    // cutting both sides equally.
    const QRectF target((double(canvas.w) - double(image.w)) * 0.5, (double(canvas.h) - double(image.h)) * 0.5,
                        double(image.w), double(image.h));
    QPainter painter(&result->Image());
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.drawImage(target, picture->Image());
    painter.end();
    return result;
}

DictionaryRef PictureResizer::ArchiveAsDict() const {
    // The enums are stored as numbers, so renumbering them would change the meaning of saved
    // archives. InitWithArchiveDict reads the same keys.
    DictionaryRef d = DictionaryServices::CreateSignedDict(*this);
    d->SetValue(QStringLiteral("ClipMethod"), int64_t(ClipMethod));
    d->SetValue(QStringLiteral("ResizeMethod"), int64_t(ResizeMethod));
    d->SetValue(QStringLiteral("Unit"), int64_t(Unit));
    d->SetValue(QStringLiteral("Width"), Width);
    d->SetValue(QStringLiteral("Height"), Height);
    d->SetValue(QStringLiteral("OnlyCondense"), OnlyCondense);
    return d;
}

void PictureResizer::InitWithArchiveDict(const DictionaryRef& d) {
    try {
        // A dictionary refused here returns before any setting is assigned.
        if (!DictionaryServices::CheckSignedDict(d, *this)) {
            ErrMng::LogError(kPictureResizerSender, QStringLiteral("Invalid archived string."));
            return;
        }
        ClipMethod = eClipMethod(d->Value(QStringLiteral("ClipMethod")).IntegerValue());
        ResizeMethod = eResizeMethod(d->Value(QStringLiteral("ResizeMethod")).IntegerValue());
        Unit = eUnit(d->Value(QStringLiteral("Unit")).IntegerValue());
        Width = d->Value(QStringLiteral("Width")).DoubleValue();
        Height = d->Value(QStringLiteral("Height")).DoubleValue();
        OnlyCondense = d->Value(QStringLiteral("OnlyCondense")).BooleanValue();
    } catch (const std::exception& e) {
        ErrMng::LogError(kPictureResizerSender, QStringLiteral("Invalid archived string : ") + ErrMng::MessageOf(e));
    }
}

QByteArray PictureResizer::Archive() const { return DictionaryServices::Dictionary_Description(ArchiveAsDict()); }

// Bytes that cannot be parsed are logged and the current settings stay.
void PictureResizer::InitWithArchive(const QByteArray& archive) {
    DictionaryRef d;
    try {
        d = DictionaryServices::Dictionary_InitDictWithArchive(archive);
    } catch (const std::exception& e) {
        ErrMng::LogError(kPictureResizerSender, QStringLiteral("Invalid archived string : ") + ErrMng::MessageOf(e));
        return;
    }
    InitWithArchiveDict(d);
}

} // namespace kavio
