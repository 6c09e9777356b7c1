/*
 * Reads which colour space a colour profile or an image is in, and converts 8-bit CMYK pixels to
 * an sRGB QImage through lcms2. The conversion first checks the profile's space, then builds a
 * context, two profiles and a transform, and any step that fails returns a null image with a
 * reason. The error text belongs to the call, and its context points to it, so calls share no
 * state here.
 */
#include "platform/imaging/ColorProfiles.h"

#include <QtGui/QColorSpace>
#include <lcms2.h>

#include <memory>

namespace kavio::imaging {

namespace {

// The header's data colour space, bytes 16 to 19 ("RGB ", "GRAY", "CMYK"),
// after the profile's size (0-3) and before its "acsp" signature (36-39).
constexpr int kHeaderBytes = 128;
constexpr int kSpaceAt = 16;
constexpr int kSignatureAt = 36;

// What lcms2 reports goes to the caller's `why`, not to stderr.
void NoteError(cmsContext context, cmsUInt32Number, const char* text) {
    // A later report replaces an earlier one, so the caller sees the last.
    if (auto* why = static_cast<QString*>(cmsGetContextUserData(context))) *why = QString::fromLocal8Bit(text);
}

struct ContextGone {
    void operator()(cmsContext c) const { cmsDeleteContext(c); }
};
struct ProfileGone {
    void operator()(void* p) const { cmsCloseProfile(p); }
};
struct TransformGone {
    void operator()(void* t) const { cmsDeleteTransform(t); }
};

} // namespace

ProfileSpace SpaceOfProfile(const QByteArray& profile) {
    // The size test comes first: with 128 bytes present, both four-byte reads lie inside the
    // profile.
    if (profile.size() < kHeaderBytes || profile.mid(kSignatureAt, 4) != "acsp") return ProfileSpace::None;
    const QByteArray space = profile.mid(kSpaceAt, 4);
    // The padding space is part of the four-byte tag, so it must be compared too.
    if (space == "RGB ") return ProfileSpace::Rgb;
    if (space == "GRAY") return ProfileSpace::Grey;
    if (space == "CMYK") return ProfileSpace::Cmyk;
    return ProfileSpace::Other;
}

ProfileSpace SpaceOfPixels(const QImage& image) {
    const QImage::Format f = image.format();
    // Every other format counts as Rgb, even that of a null image.
    return f == QImage::Format_Grayscale8 || f == QImage::Format_Grayscale16 ? ProfileSpace::Grey : ProfileSpace::Rgb;
}

QImage CmykThroughProfile(const uchar* inks, int width, int height, qsizetype stride, const QByteArray& profile,
                          QString* why) {
    QString error;
    const auto fail = [&](const QString& text) {
        if (why) *why = error.isEmpty() ? text : text + QStringLiteral(": ") + error;
        return QImage();
    };
    if (!inks || width < 1 || height < 1) return fail(QStringLiteral("no pixels to convert"));
    if (SpaceOfProfile(profile) != ProfileSpace::Cmyk) return fail(QStringLiteral("the profile is not a CMYK profile"));
    // Destruction runs in reverse order: transform, profiles, context, and last the error string
    // the context points to. Keep these declarations in this order.
    const std::unique_ptr<_cmsContext_struct, ContextGone> context(cmsCreateContext(nullptr, &error));
    if (!context) return fail(QStringLiteral("no colour management context"));
    cmsSetLogErrorHandlerTHR(context.get(), NoteError);
    const std::unique_ptr<void, ProfileGone> from(
        cmsOpenProfileFromMemTHR(context.get(), profile.constData(), cmsUInt32Number(profile.size())));
    if (!from) return fail(QStringLiteral("the CMYK profile cannot be read"));
    const std::unique_ptr<void, ProfileGone> to(cmsCreate_sRGBProfileTHR(context.get()));
    if (!to) return fail(QStringLiteral("no sRGB profile"));
    // BGRA in memory is QImage's RGB32 on a little-endian machine; the
    // fourth byte is not written (no alpha is copied), so it stays 0xff.
    const std::unique_ptr<void, TransformGone> transform(cmsCreateTransformTHR(
        context.get(), from.get(), TYPE_CMYK_8, to.get(), Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? TYPE_BGRA_8 : TYPE_ARGB_8,
        INTENT_RELATIVE_COLORIMETRIC, 0));
    if (!transform) return fail(QStringLiteral("the CMYK profile cannot convert to sRGB"));
    QImage out(width, height, QImage::Format_RGB32);
    if (out.isNull()) return fail(QStringLiteral("not enough memory for %1 x %2 pixels").arg(width).arg(height));
    out.fill(0xffffffffu);
    // Both strides are in bytes, so row padding is skipped: 3 pixels take 12 bytes, and a stride
    // of 16 passes over 4.
    cmsDoTransformLineStride(transform.get(), inks, out.bits(), cmsUInt32Number(width), cmsUInt32Number(height),
                             cmsUInt32Number(stride), cmsUInt32Number(out.bytesPerLine()), 0, 0);
    // This only labels the pixels, which are already sRGB; it converts nothing.
    out.setColorSpace(QColorSpace::SRgb);
    return out;
}

} // namespace kavio::imaging
