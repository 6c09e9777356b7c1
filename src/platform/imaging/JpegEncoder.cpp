#include "platform/imaging/JpegEncoder.h"

#include "platform/imaging/PixelPool.h"

#include <QtGui/QColorSpace>

#include <algorithm>
#include <array>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>

namespace kavio::imaging {

namespace {

// 4:2:0: an MCU covers 16 × 16 pixels.
constexpr int kJpegMcuSide = 16;
// About this many pixels a band.
constexpr int64_t kJpegBandPixels = int64_t(1) << 20;
// A restart interval counts MCUs in 16 bits.
constexpr int kMaxRestartInterval = 65535;

struct JpegWriteErrors {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void OnJpegWriteError(j_common_ptr cinfo) {
    auto* errors = reinterpret_cast<JpegWriteErrors*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, errors->message);
    std::longjmp(errors->jump, 1);
}

void OnJpegWriteMessage(j_common_ptr, int) {} // warnings go nowhere (libjpeg would print them)

// The encoded bytes of one band, gathered in memory.
struct JpegDestination {
    jpeg_destination_mgr pub{};
    std::vector<uint8_t> bytes;
    bool noMemory = false;
    std::array<JOCTET, 1 << 16> buffer{};
};

JpegDestination* JpegDestinationOf(j_compress_ptr cinfo) { return reinterpret_cast<JpegDestination*>(cinfo->dest); }

void StartJpegBuffer(j_compress_ptr cinfo) {
    JpegDestination* d = JpegDestinationOf(cinfo);
    d->pub.next_output_byte = d->buffer.data();
    d->pub.free_in_buffer = d->buffer.size();
}

void KeepJpegBytes(j_compress_ptr cinfo, size_t count) {
    JpegDestination* d = JpegDestinationOf(cinfo);
    try {
        d->bytes.insert(d->bytes.end(), d->buffer.begin(), d->buffer.begin() + std::ptrdiff_t(count));
    } catch (const std::bad_alloc&) {
        d->noMemory = true;
    }
    if (d->noMemory) {
        cinfo->err->msg_code = JERR_OUT_OF_MEMORY;
        (*cinfo->err->error_exit)(reinterpret_cast<j_common_ptr>(cinfo));
    }
}

boolean JpegBufferFull(j_compress_ptr cinfo) {
    KeepJpegBytes(cinfo, JpegDestinationOf(cinfo)->buffer.size());
    StartJpegBuffer(cinfo);
    return TRUE;
}

void EndJpegBuffer(j_compress_ptr cinfo) {
    JpegDestination* d = JpegDestinationOf(cinfo);
    KeepJpegBytes(cinfo, d->buffer.size() - d->pub.free_in_buffer);
}

// What every band is written with, and what the first band's header holds
// beside it.
struct JpegSettings {
    int quality = 75;
    UINT8 densityUnit = 1;
    UINT16 xDensity = 72, yDensity = 72;
    std::vector<QByteArray> comments;
    QByteArray profile;
};

// The resolution as Qt writes it: in dots per inch where that is the closer
// whole number, else in dots per centimetre.
void SetJpegDensity(const QImage& image, JpegSettings& s) {
    const double x = image.dotsPerMeterX(), y = image.dotsPerMeterY();
    const double diffInch = std::abs(x * 2.54 / 100 - std::round(x * 2.54 / 100)) +
                            std::abs(y * 2.54 / 100 - std::round(y * 2.54 / 100));
    const double diffCm =
        (std::abs(x / 100 - std::round(x / 100)) + std::abs(y / 100 - std::round(y / 100))) * 2.54;
    if (diffInch < diffCm) {
        s.densityUnit = 1;
        s.xDensity = UINT16(std::lround(x * 2.54 / 100));
        s.yDensity = UINT16(std::lround(y * 2.54 / 100));
    } else {
        s.densityUnit = 2;
        s.xDensity = UINT16((image.dotsPerMeterX() + 50) / 100);
        s.yDensity = UINT16((image.dotsPerMeterY() + 50) / 100);
    }
}

// The texts as comments, "key: value" (the value alone for an empty key),
// each cut to what a marker holds.
std::vector<QByteArray> JpegComments(const QImage& image) {
    std::vector<QByteArray> out;
    for (const QString& key : image.textKeys()) {
        QByteArray comment = key.toUtf8();
        if (!comment.isEmpty()) comment += ": ";
        comment += image.text(key).toUtf8();
        if (comment.size() > 65530) comment.truncate(65530);
        out.push_back(comment);
    }
    return out;
}

// Rows [top, top + rows) of the image as a JPEG file of their own in
// `destination`; the first band also carries the comments and the profile.
// False with libjpeg's words in `message`.
bool EncodeJpegBand(const QImage& image, int top, int rows, const JpegSettings& s, bool first, JpegDestination& destination,
                char* message) {
    jpeg_compress_struct cinfo{};
    JpegWriteErrors errors{};
    cinfo.err = jpeg_std_error(&errors.pub);
    errors.pub.error_exit = OnJpegWriteError;
    errors.pub.emit_message = OnJpegWriteMessage;
    if (setjmp(errors.jump)) {
        jpeg_destroy_compress(&cinfo);
        std::memcpy(message, errors.message, sizeof errors.message);
        return false;
    }
    jpeg_create_compress(&cinfo);
    destination.pub.init_destination = StartJpegBuffer;
    destination.pub.empty_output_buffer = JpegBufferFull;
    destination.pub.term_destination = EndJpegBuffer;
    cinfo.dest = &destination.pub;
    cinfo.image_width = JDIMENSION(image.width());
    cinfo.image_height = JDIMENSION(rows);
    // The picture's own bytes: blue, green, red and a filler in memory order
    // on a little-endian processor.
    cinfo.input_components = 4;
    cinfo.in_color_space = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? JCS_EXT_BGRX : JCS_EXT_XRGB;
    jpeg_set_defaults(&cinfo);
    cinfo.density_unit = s.densityUnit;
    cinfo.X_density = s.xDensity;
    cinfo.Y_density = s.yDensity;
    jpeg_set_quality(&cinfo, s.quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    if (first) {
        for (const QByteArray& comment : s.comments)
            jpeg_write_marker(&cinfo, JPEG_COM, reinterpret_cast<const JOCTET*>(comment.constData()),
                              unsigned(comment.size()));
        if (!s.profile.isEmpty())
            jpeg_write_icc_profile(&cinfo, reinterpret_cast<const JOCTET*>(s.profile.constData()),
                                   unsigned(s.profile.size()));
    }
    std::array<JSAMPROW, kJpegMcuSide> pointers{};
    while (cinfo.next_scanline < cinfo.image_height) {
        const int from = int(cinfo.next_scanline);
        const int count = std::min(kJpegMcuSide, rows - from);
        for (int k = 0; k < count; ++k) pointers[size_t(k)] = const_cast<JSAMPROW>(image.constScanLine(top + from + k));
        jpeg_write_scanlines(&cinfo, pointers.data(), JDIMENSION(count));
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return true;
}

// A band's file cut into its parts: the header up to its scan (SOI, JFIF,
// comments, profile, tables, frame) and the scan's header, then the
// entropy-coded data up to the closing EOI.
struct JpegBandParts {
    size_t frame = 0;     // where the SOF0 segment starts
    size_t scan = 0;      // where the SOS segment starts
    size_t dataStart = 0; // the first byte after the SOS segment
    size_t dataEnd = 0;   // where the EOI starts
};

bool JpegBandPartsOf(const std::vector<uint8_t>& b, JpegBandParts& parts) {
    if (b.size() < 4 || b[0] != 0xFF || b[1] != 0xD8 || b[b.size() - 2] != 0xFF || b[b.size() - 1] != 0xD9) return false;
    size_t at = 2;
    bool frame = false;
    while (at + 4 <= b.size()) {
        if (b[at] != 0xFF) return false;
        const uint8_t code = b[at + 1];
        const size_t length = size_t(b[at + 2]) << 8 | b[at + 3];
        if (code == 0xC0) {
            parts.frame = at;
            frame = true;
        }
        if (code == 0xDA) {
            parts.scan = at;
            parts.dataStart = at + 2 + length;
            parts.dataEnd = b.size() - 2;
            return frame && parts.dataStart <= parts.dataEnd;
        }
        at += 2 + length;
    }
    return false;
}

bool PutJpegBytes(QIODevice* device, const void* data, size_t size, QString* error) {
    if (size == 0 || device->write(static_cast<const char*>(data), qint64(size)) == qint64(size)) return true;
    if (error) *error = device->errorString();
    return false;
}

bool RefuseJpeg(QString* error, const QString& text) {
    if (error) *error = text;
    return false;
}

} // namespace

bool JpegEncoderTakes(QImage::Format format) { return format == QImage::Format_RGB32; }

int JpegBandRows(int width) {
    const int mcusPerRow = (std::max(1, width) + kJpegMcuSide - 1) / kJpegMcuSide;
    const int byInterval = kMaxRestartInterval / mcusPerRow;
    if (byInterval < 1) return std::numeric_limits<int>::max(); // too wide for restarts: one band
    const int bySize = int(std::max<int64_t>(1, kJpegBandPixels / (int64_t(kJpegMcuSide) * std::max(1, width))));
    return kJpegMcuSide * std::min(byInterval, bySize);
}

bool EncodeJpeg(const QImage& image, QIODevice* device, int quality, QString* error) {
    if (!JpegEncoderTakes(image.format())) return RefuseJpeg(error, QStringLiteral("the JPEG writer takes RGB32 pictures only"));
    if (image.isNull()) return RefuseJpeg(error, QStringLiteral("there is no picture to write"));
    JpegSettings s;
    s.quality = quality >= 0 ? std::min(quality, 100) : 75;
    SetJpegDensity(image, s);
    s.comments = JpegComments(image);
    s.profile = image.colorSpace().iccProfile();

    const int bandRows = JpegBandRows(image.width());
    const int bands = int((int64_t(image.height()) + bandRows - 1) / bandRows);
    const auto count = static_cast<size_t>(bands);
    std::vector<std::unique_ptr<JpegDestination>> encoded(count);
    std::vector<std::array<char, JMSG_LENGTH_MAX>> messages(count);
    std::vector<char> ok(count, 0);
    try {
        for (auto& d : encoded) d = std::make_unique<JpegDestination>();
        // Each band writes only its own slots.
        ForEachTile(bands, int64_t(image.width()) * std::min(bandRows, image.height()), [&](int from, int to) {
            for (int b = from; b < to; ++b) {
                const int top = b * bandRows;
                ok[size_t(b)] = EncodeJpegBand(image, top, std::min(bandRows, image.height() - top), s, b == 0,
                                           *encoded[size_t(b)], messages[size_t(b)].data());
            }
        });
    } catch (const std::bad_alloc&) {
        return RefuseJpeg(error, QStringLiteral("not enough memory to write the picture"));
    }
    for (int b = 0; b < bands; ++b)
        if (!ok[size_t(b)]) return RefuseJpeg(error, QString::fromLocal8Bit(messages[size_t(b)].data()));
    const std::vector<uint8_t>& first = encoded[0]->bytes;
    if (bands == 1) return PutJpegBytes(device, first.data(), first.size(), error);

    // One file: the first band's header with the whole height in its frame
    // and the restart interval before its scan, then each band's data, a
    // restart marker between each two.
    std::vector<JpegBandParts> parts(count);
    for (int b = 0; b < bands; ++b)
        if (!JpegBandPartsOf(encoded[size_t(b)]->bytes, parts[size_t(b)]))
            return RefuseJpeg(error, QStringLiteral("the JPEG encoder wrote a band that cannot be joined"));
    std::vector<uint8_t> header(first.begin(), first.begin() + std::ptrdiff_t(parts[0].scan));
    // SOF0: FF C0, length (2), precision (1), then the height (2).
    header[parts[0].frame + 5] = uint8_t(image.height() >> 8);
    header[parts[0].frame + 6] = uint8_t(image.height() & 0xff);
    const int interval = (image.width() + kJpegMcuSide - 1) / kJpegMcuSide * (bandRows / kJpegMcuSide);
    const uint8_t restart[6] = {0xFF, 0xDD, 0x00, 0x04, uint8_t(interval >> 8), uint8_t(interval & 0xff)};
    header.insert(header.end(), restart, restart + 6);
    header.insert(header.end(), first.begin() + std::ptrdiff_t(parts[0].scan),
                  first.begin() + std::ptrdiff_t(parts[0].dataStart));
    if (!PutJpegBytes(device, header.data(), header.size(), error)) return false;
    for (int b = 0; b < bands; ++b) {
        if (b > 0) {
            const uint8_t marker[2] = {0xFF, uint8_t(0xD0 + (b - 1) % 8)};
            if (!PutJpegBytes(device, marker, 2, error)) return false;
        }
        const std::vector<uint8_t>& bytes = encoded[size_t(b)]->bytes;
        const JpegBandParts& p = parts[size_t(b)];
        if (!PutJpegBytes(device, bytes.data() + p.dataStart, p.dataEnd - p.dataStart, error)) return false;
    }
    const uint8_t end[2] = {0xFF, 0xD9};
    return PutJpegBytes(device, end, 2, error);
}

} // namespace kavio::imaging
