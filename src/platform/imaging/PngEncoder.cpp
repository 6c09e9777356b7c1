/*
 * Writes a QImage as PNG through libpng, one row at a time, straight to a QIODevice. EncodePng
 * checks its arguments and builds what owns memory (the texts and profile, the row buffer, the
 * Sink) in its own frame, then calls PngEncoderEncode, which drives libpng. The split matters
 * because libpng reports errors by longjmp, which runs no destructors in the frames it leaves. The
 * first error text is kept in the Sink and handed to the caller. After a failure the device keeps
 * the bytes it has already taken.
 */
#include "platform/imaging/PngEncoder.h"

#include <QtGui/QColorSpace>
#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <vector>

namespace kavio::imaging {

namespace {

struct Sink {
    QIODevice* device;
    QString error;
};

// A short write counts as a failure. The device's own message is stored before png_error is
// called, so that OnError keeps it in place of the plain "write failed".
void WriteBytes(png_structp png, png_bytep data, size_t length) {
    auto* sink = static_cast<Sink*>(png_get_io_ptr(png));
    if (sink->device->write(reinterpret_cast<const char*>(data), qint64(length)) != qint64(length)) {
        sink->error = sink->device->errorString();
        png_error(png, "write failed");
    }
}

// Given so that libpng does not fall back on its default flush, which would take the Sink pointer
// for a FILE*.
void Flush(png_structp) {}

// libpng requires that an error handler does not return; the jump lands at the setjmp in
// PngEncoderEncode.
void OnError(png_structp png, png_const_charp message) {
    auto* sink = static_cast<Sink*>(png_get_error_ptr(png));
    if (sink->error.isEmpty()) sink->error = QString::fromUtf8(message);
    png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

// The texts, profile name and profile bytes are kept here, outside the
// frame libpng may jump back into.
struct Extras {
    std::vector<QByteArray> keys, values;
    std::vector<png_text> texts;
    QByteArray profileName, profile;

    explicit Extras(const QImage& image) {
        const QStringList textKeys = image.textKeys();
        keys.reserve(size_t(textKeys.size()));
        values.reserve(size_t(textKeys.size()));
        for (const QString& key : textKeys) {
            if (key.isEmpty()) continue;
            const QString value = image.text(key);
            // A PNG keyword holds at most 79 bytes, and Latin-1 gives no more than one byte per
            // character, so cutting before the conversion is enough.
            keys.push_back(key.left(79).toLatin1());
            // A value that survives the round trip goes out as Latin-1 text, any other as UTF-8 in
            // an iTXt chunk: "é" comes back unchanged, while "€" does not.
            const bool latin1 = QString::fromLatin1(value.toLatin1()) == value;
            values.push_back(latin1 ? value.toLatin1() : value.toUtf8());
            png_text t{};
            t.compression = latin1 ? PNG_TEXT_COMPRESSION_NONE : PNG_ITXT_COMPRESSION_NONE;
            texts.push_back(t);
        }
        // png_text holds bare pointers, so they are taken only once the vectors have stopped
        // growing. The three vectors share one index, as an empty key is skipped in all of them.
        for (size_t i = 0; i < texts.size(); ++i) {
            texts[i].key = keys[i].data();
            texts[i].text = values[i].data();
            if (texts[i].compression == PNG_TEXT_COMPRESSION_NONE) texts[i].text_length = size_t(values[i].size());
            else texts[i].itxt_length = size_t(values[i].size());
        }
        const QColorSpace space = image.colorSpace();
        if (space.isValid()) {
            profile = space.iccProfile();
            profileName = space.description().left(79).toLatin1();
            // PNG does not allow an empty profile name.
            if (profileName.isEmpty()) profileName = "ICC profile";
        }
    }
};

// Everything libpng may jump out of; only plain data lives in this frame.
bool PngEncoderEncode(const QImage& image, Sink* sink, int level, Extras* extras, unsigned char* straight) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, sink, OnError, OnWarning);
    if (!png) {
        sink->error = QStringLiteral("out of memory");
        return false;
    }
    png_infop info = png_create_info_struct(png);
    // Reached when info could not be made, and again by each later jump out of libpng. png and
    // info are not changed between setjmp and the final destroy, so their values still hold after
    // a jump.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        if (sink->error.isEmpty()) sink->error = QStringLiteral("out of memory");
        return false;
    }
    const bool alpha = image.format() != QImage::Format_RGB32;
    const int width = image.width(), height = image.height();
    png_set_write_fn(png, sink, WriteBytes, Flush);
    // libpng refuses to write a few sRGB profiles it knows by their checksums
    // as faulty, among them the widespread 1998 "sRGB IEC61966-2.1" one that
    // many cameras and editors embed, and the whole write would fail. The
    // picture's profile is written as it came, as Qt's writer does.
    png_set_option(png, PNG_SKIP_sRGB_CHECK_PROFILE, PNG_OPTION_ON);
    png_set_compression_level(png, level);
    // Stored blocks gain nothing from row filters.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, level == 0 ? PNG_FILTER_NONE : PNG_ALL_FILTERS);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8,
                 alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    // One known axis is enough to write the chunk. The other is raised to at least 0, since a
    // negative value would turn into a huge unsigned one.
    if (image.dotsPerMeterX() > 0 || image.dotsPerMeterY() > 0)
        png_set_pHYs(png, info, png_uint_32(std::max(0, image.dotsPerMeterX())),
                     png_uint_32(std::max(0, image.dotsPerMeterY())), PNG_RESOLUTION_METER);
    if (!image.offset().isNull())
        png_set_oFFs(png, info, image.offset().x(), image.offset().y(), PNG_OFFSET_PIXEL);
    if (!extras->profile.isEmpty())
        png_set_iCCP(png, info, extras->profileName.constData(), PNG_COMPRESSION_TYPE_BASE,
                     reinterpret_cast<png_const_bytep>(extras->profile.constData()),
                     png_uint_32(extras->profile.size()));
    if (!extras->texts.empty()) png_set_text(png, info, extras->texts.data(), int(extras->texts.size()));
    // Writes the header and what was set on info above, ahead of the first row.
    png_write_info(png, info);
    // A 32-bit pixel lies in memory as B, G, R, A.
    png_set_bgr(png);
    // RGB32 pixels are four bytes but the file stores three: libpng drops the byte after each
    // colour, so rows can be passed as they lie in the image.
    if (!alpha) png_set_filler(png, 0, PNG_FILLER_AFTER);
    const bool premultiplied = image.format() == QImage::Format_ARGB32_Premultiplied;
    for (int y = 0; y < height; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        // PNG stores straight alpha, so the row is converted into the side buffer and the image
        // stays untouched: half-transparent white, 0x80808080, becomes 0x80ffffff. The buffer must
        // hold width * 4 bytes; for other formats it is empty and not used.
        if (premultiplied) {
            auto* out = reinterpret_cast<QRgb*>(straight);
            for (int x = 0; x < width; ++x) out[x] = qUnpremultiply(line[x]);
            png_write_row(png, straight);
        } else {
            png_write_row(png, reinterpret_cast<png_const_bytep>(line));
        }
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

} // namespace

bool PngEncoderTakes(QImage::Format format) {
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    // The encoder hands rows over as B, G, R, A bytes, which is how a QRgb lies in memory only on
    // a little-endian machine. Elsewhere no format is taken and EncodePng refuses.
    return format == QImage::Format_RGB32 || format == QImage::Format_ARGB32 ||
           format == QImage::Format_ARGB32_Premultiplied;
#else
    Q_UNUSED(format);
    return false;
#endif
}

int PngCompressionLevel(int quality) {
    if (quality < 0) return 3;
    // The integer division rounds down: quality 0 gives 900 / 91 = 9, 50 gives 450 / 91 = 4, and
    // 90 to 100 give 0. Qualities above 100 count as 100.
    return std::clamp((100 - std::min(quality, 100)) * 9 / 91, 0, 9);
}

bool EncodePng(const QImage& image, QIODevice* device, int quality, QString* error) {
    auto fail = [error](const QString& text) {
        if (error) *error = text;
        return false;
    };
    if (!PngEncoderTakes(image.format())) return fail(QStringLiteral("the PNG writer does not take this pixel format"));
    if (image.isNull()) return fail(QStringLiteral("there is no picture to write"));
    if (!device || !device->isWritable()) return fail(QStringLiteral("the target cannot be written"));
    Extras extras(image);
    // One row of straight pixels, reused for each line.
    std::vector<unsigned char> straight(image.format() == QImage::Format_ARGB32_Premultiplied
                                            ? size_t(image.width()) * 4
                                            : 0);
    Sink sink{device, QString()};
    if (!PngEncoderEncode(image, &sink, PngCompressionLevel(quality), &extras, straight.data())) return fail(sink.error);
    return true;
}

} // namespace kavio::imaging
