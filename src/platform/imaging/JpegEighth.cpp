#include "platform/imaging/JpegEighth.h"

#include "platform/files/RegularFile.h"
#include "platform/imaging/ColorProfiles.h"
#include "platform/imaging/DecodeWatch.h"
#include "platform/imaging/DecodedRows.h"
#include "platform/imaging/ImageFile.h"
#include "runtime/Picture.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <vector>

// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>
// The message codes (JWRN_...).
#include <jerror.h>

namespace kavio::imaging {

namespace {

struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    // A warning said the data broke off (libjpeg then gives grey for the
    // rest) or went wrong part-way; its words.
    bool broken = false;
    char brokenMessage[JMSG_LENGTH_MAX] = {};
};

[[noreturn]] void OnError(j_common_ptr cinfo) {
    std::longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->jump, 1);
}

// Warnings (a premature end, extraneous bytes) do not stop the decode and go
// nowhere: libjpeg would print them on stderr. Those that tell of data
// missing or broken are noted.
void OnMessage(j_common_ptr cinfo, int level) {
    if (level >= 0) return; // trace messages
    auto* errors = reinterpret_cast<ErrorManager*>(cinfo->err);
    const int code = errors->pub.msg_code;
    if (errors->broken || (code != JWRN_JPEG_EOF && code != JWRN_HIT_MARKER && code != JWRN_MUST_RESYNC)) return;
    errors->broken = true;
    (*cinfo->err->format_message)(cinfo, errors->brokenMessage);
}

// Whether the file starts as a JPEG does (its first three bytes read).
bool StartsAsJpeg(std::FILE* file) {
    unsigned char start[3] = {};
    return std::fread(start, 1, 3, file) == 3 && start[0] == 0xFF && start[1] == 0xD8 && start[2] == 0xFF;
}

// Rows of the eighth-size picture. Kept per thread and reused, so a folder of
// pictures costs one allocation, not one per picture.
std::vector<uchar>& Scratch() {
    thread_local std::vector<uchar> scratch;
    return scratch;
}

// True once every component has its DC coefficients (at any precision).
bool DcComplete(const jpeg_decompress_struct& cinfo) {
    for (int c = 0; c < cinfo.num_components; ++c) {
        if (cinfo.coef_bits[c][0] < 0) return false;
    }
    return true;
}

struct Decoded {
    int width = 0;
    int height = 0;
    int stride = 0;
    bool grey = false;
    DecodeStop stop;      // looked at before each row and each scan
    bool stopped = false; // it was asked: the decode ended part-way
};

// Where the decoded rows go: a buffer of `stride` x `height` bytes.
using RowsFor = uchar* (*)(const Decoded& size, void* context);

// The reduction (8, 4 or 2) to decode a file of the stored size at; 0 refuses it.
using ReductionFor = int (*)(int64_t w, int64_t h, const void* context);

// Decodes at the reduction `reductionFor` answers for the stored size, into
// the rows `rowsFor` gives; ends part-way (false, out->stopped) once
// out->stop is asked. Holds nothing but plain data while libjpeg may jump
// out of it.
bool DecodeScaled(std::FILE* file, ReductionFor reductionFor, RowsFor rowsFor, void* context, Decoded* out) {
    jpeg_decompress_struct cinfo;
    ErrorManager errors;
    cinfo.err = jpeg_std_error(&errors.pub);
    errors.pub.error_exit = OnError;
    errors.pub.emit_message = OnMessage;
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    // The coefficient buffer of a progressive file is allocated whole: bound it
    // as the other readers are bounded.
    cinfo.mem->max_memory_to_use = long(kReaderAllocationLimitMB) * 1024 * 1024;
    jpeg_stdio_src(&cinfo, file);
    if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    const int64_t w = cinfo.image_width, h = cinfo.image_height;
    const int denom = w * h <= PictureObject::kMaxPixels ? reductionFor(w, h, context) : 0;
    const bool fits = denom == 2 || denom == 4 || denom == 8;
    const bool colours = cinfo.jpeg_color_space == JCS_GRAYSCALE || cinfo.jpeg_color_space == JCS_YCbCr ||
                         cinfo.jpeg_color_space == JCS_RGB;
    if (!fits || !colours) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    out->grey = cinfo.jpeg_color_space == JCS_GRAYSCALE;
    cinfo.out_color_space = out->grey ? JCS_GRAYSCALE : JCS_EXT_BGRX; // QImage's RGB32 in memory
    cinfo.scale_num = 1;
    cinfo.scale_denom = unsigned(denom);
    cinfo.dct_method = JDCT_IFAST;
    cinfo.do_fancy_upsampling = FALSE;
    cinfo.do_block_smoothing = FALSE; // an eighth shows the DC values alone
    // Only an eighth is whole from the DC values: a larger size reads every scan.
    const bool progressive = denom == 8 && jpeg_has_multiple_scans(&cinfo);
    cinfo.buffered_image = progressive ? TRUE : FALSE;
    jpeg_start_decompress(&cinfo);
    if (progressive) {
        // Read scans until every component has its DC values, then show
        // the picture as of that scan and stop reading.
        for (;;) {
            if (out->stop.Asked()) {
                out->stopped = true;
                longjmp(errors.jump, 1);
            }
            const int status = jpeg_consume_input(&cinfo);
            if (status == JPEG_REACHED_EOI) break;
            if (status == JPEG_SUSPENDED) longjmp(errors.jump, 1); // cannot happen with a file source
            if (status == JPEG_SCAN_COMPLETED && DcComplete(cinfo)) break;
        }
        if (!DcComplete(cinfo)) longjmp(errors.jump, 1);
        jpeg_start_output(&cinfo, cinfo.input_scan_number);
    }
    out->width = int(cinfo.output_width);
    out->height = int(cinfo.output_height);
    out->stride = (out->width * cinfo.output_components + 3) & ~3;
    uchar* const rows = rowsFor(*out, context);
    if (!rows) longjmp(errors.jump, 1);
    while (cinfo.output_scanline < cinfo.output_height) {
        if (out->stop.Asked()) {
            out->stopped = true;
            longjmp(errors.jump, 1);
        }
        JSAMPROW row = rows + size_t(cinfo.output_scanline) * size_t(out->stride);
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    // Nothing more is wanted from the file: no finishing pass over the scans
    // that were never read.
    jpeg_abort_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return out->width > 0 && out->height > 0;
}

// Where the rows of a whole decode go and how far they came; plain data,
// outside the frame libjpeg may jump out of.
struct RowsRead {
    RowSink* sink = nullptr;
    RowTarget target;
    QSize stored;
    int rows = 0;         // written so far
    bool started = false; // rows were asked for: a failure is no refusal
};

// Decodes the whole picture into the rows `sink` gives, telling it as they
// arrive. Holds nothing but plain data while libjpeg may jump out of it. An
// error after the first rows gives those rows, the others filler.
RowDecode DecodeRows(std::FILE* file, const QByteArray& path, RowsRead* work, QString* error) {
    jpeg_decompress_struct cinfo;
    ErrorManager errors;
    cinfo.err = jpeg_std_error(&errors.pub);
    errors.pub.error_exit = OnError;
    errors.pub.emit_message = OnMessage;
    RowSink& sink = *work->sink;
    if (setjmp(errors.jump)) {
        char message[JMSG_LENGTH_MAX] = {};
        (*cinfo.err->format_message)(reinterpret_cast<j_common_ptr>(&cinfo), message);
        *error = QString::fromLocal8Bit(message);
        jpeg_destroy_decompress(&cinfo);
        if (!work->started) return RowDecode::kNotTaken;
        if (work->rows < 1) return RowDecode::kFailed;
        FillRowsFrom(work->target, work->stored, work->rows);
        sink.Arrived(work->stored.height());
        return RowDecode::kDamaged;
    }
    jpeg_create_decompress(&cinfo);
    cinfo.mem->max_memory_to_use = long(kReaderAllocationLimitMB) * 1024 * 1024;
    jpeg_stdio_src(&cinfo, file);
    if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK) {
        jpeg_destroy_decompress(&cinfo);
        return RowDecode::kNotTaken;
    }
    const int64_t w = cinfo.image_width, h = cinfo.image_height;
    const bool colours = cinfo.jpeg_color_space == JCS_GRAYSCALE || cinfo.jpeg_color_space == JCS_YCbCr ||
                         cinfo.jpeg_color_space == JCS_RGB;
    // A picture too large is refused here and told by the general reader.
    if (!colours || !PictureSizeAllowed(QSize(int(w), int(h)))) { // a JPEG's sides take 16 bits
        jpeg_destroy_decompress(&cinfo);
        return RowDecode::kNotTaken;
    }
    // Qt's reader's settings (the accurate integer transform and smooth
    // chroma upsampling are libjpeg's defaults), so the pixels are its own.
    cinfo.out_color_space = JCS_EXT_BGRX; // QImage's RGB32 in memory, grey too
    work->started = true;
    work->stored = QSize(int(w), int(h));
    NoteDecode(path);
    jpeg_start_decompress(&cinfo);
    work->target = sink.Begin(work->stored, QImage::Format_RGB32);
    const RowTarget target = work->target;
    if (!target.bits) longjmp(errors.jump, 1);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW rows[16];
        const int want = int(std::min<JDIMENSION>(16, cinfo.output_height - cinfo.output_scanline));
        for (int i = 0; i < want; ++i) rows[i] = target.bits + qsizetype(cinfo.output_scanline + JDIMENSION(i)) * target.stride;
        jpeg_read_scanlines(&cinfo, rows, JDIMENSION(want));
        work->rows = int(cinfo.output_scanline);
        sink.Arrived(work->rows);
    }
    // What follows the picture is not wanted.
    jpeg_abort_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    if (!errors.broken) return RowDecode::kDone;
    *error = QString::fromLocal8Bit(errors.brokenMessage);
    return RowDecode::kDamaged;
}

// Decodes a CMYK file with its profile into `out`. Holds nothing but plain
// data while libjpeg may jump out of it (the buffers are the caller's).
bool DecodeCmyk(std::FILE* file, QSize atLeast, CmykJpeg* out) {
    jpeg_decompress_struct cinfo;
    ErrorManager errors;
    cinfo.err = jpeg_std_error(&errors.pub);
    errors.pub.error_exit = OnError;
    errors.pub.emit_message = OnMessage;
    JOCTET* icc = nullptr;
    if (setjmp(errors.jump)) {
        std::free(icc);
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    cinfo.mem->max_memory_to_use = long(kReaderAllocationLimitMB) * 1024 * 1024;
    jpeg_stdio_src(&cinfo, file);
    jpeg_save_markers(&cinfo, JPEG_APP0 + 2, 0xFFFF); // the profile's parts
    if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    const QSize stored(int(cinfo.image_width), int(cinfo.image_height));
    unsigned int iccLength = 0;
    const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    if (!cmyk || !PictureSizeAllowed(stored) || !jpeg_read_icc_profile(&cinfo, &icc, &iccLength)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    out->profile = QByteArray(reinterpret_cast<const char*>(icc), qsizetype(iccLength));
    std::free(icc);
    icc = nullptr;
    if (SpaceOfProfile(out->profile) != ProfileSpace::Cmyk) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    int denom = 1;
    if (atLeast.isValid() && !atLeast.isEmpty()) {
        while (denom < 8 && stored.width() / (denom * 2) >= atLeast.width() &&
               stored.height() / (denom * 2) >= atLeast.height())
            denom *= 2;
    }
    cinfo.out_color_space = JCS_CMYK;
    cinfo.scale_num = 1;
    cinfo.scale_denom = unsigned(denom);
    jpeg_start_decompress(&cinfo);
    const int w = int(cinfo.output_width), h = int(cinfo.output_height);
    const qsizetype stride = qsizetype(w) * 4;
    out->stored = stored;
    out->size = QSize(w, h);
    out->inks.resize(stride * h);
    uchar* const rows = reinterpret_cast<uchar*>(out->inks.data());
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = rows + qsizetype(cinfo.output_scanline) * stride;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    // Adobe's files (nearly every CMYK JPEG) store each ink inverted.
    if (cinfo.saw_Adobe_marker) {
        for (uchar* p = rows; p < rows + stride * h; ++p) *p = uchar(255 - *p);
    }
    jpeg_abort_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return w > 0 && h > 0;
}

} // namespace

bool DecodeJpegCmyk(const QByteArray& path, QSize atLeast, CmykJpeg* out) {
    if (!out || path.isEmpty()) return false;
    std::FILE* file = OpenRegularStream(path);
    if (!file) return false;
    bool ok = false;
    if (StartsAsJpeg(file) && std::fseek(file, 0, SEEK_SET) == 0) {
        CmykJpeg decoded;
        ok = DecodeCmyk(file, atLeast, &decoded);
        if (ok) *out = std::move(decoded);
    }
    std::fclose(file);
    return ok;
}

RowDecode DecodeJpegRows(const QByteArray& path, RowSink& sink, QString* error) {
    std::FILE* file = path.isEmpty() ? nullptr : OpenRegularStream(path);
    if (!file) return RowDecode::kNotTaken;
    if (!StartsAsJpeg(file) || std::fseek(file, 0, SEEK_SET) != 0) {
        std::fclose(file);
        return RowDecode::kNotTaken;
    }
    QString message;
    RowsRead work;
    work.sink = &sink;
    const RowDecode result = DecodeRows(file, path, &work, &message);
    std::fclose(file);
    if (error) *error = message;
    return result;
}

QImage DecodeJpegEighth(const QByteArray& path, int box, DecodeStop stop) {
    if (box < 1 || path.isEmpty()) return QImage();
    std::FILE* file = OpenRegularStream(path);
    if (!file) return QImage();
    if (!StartsAsJpeg(file) || std::fseek(file, 0, SEEK_SET) != 0) {
        std::fclose(file);
        return QImage();
    }
    NoteDecode(path);
    Decoded decoded;
    decoded.stop = stop;
    const auto eighth = [](int64_t w, int64_t h, const void* context) {
        return std::max(w, h) >= 8 * int64_t(*static_cast<const int*>(context)) ? 8 : 0;
    };
    const auto rowsFor = [](const Decoded& size, void*) -> uchar* {
        std::vector<uchar>& rows = Scratch();
        const size_t bytes = size_t(size.stride) * size_t(size.height);
        if (rows.size() < bytes) rows.resize(bytes);
        return rows.data();
    };
    const bool ok = DecodeScaled(file, eighth, rowsFor, &box, &decoded);
    std::fclose(file);
    if (decoded.stopped) NoteDecodeStopped(path);
    if (!ok) return QImage();
    const QImage image(Scratch().data(), decoded.width, decoded.height, decoded.stride,
                       decoded.grey ? QImage::Format_Grayscale8 : QImage::Format_RGB32);
    if (decoded.width <= box && decoded.height <= box) return image.copy(); // off the scratch
    const QSize target = image.size().scaled(box, box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    return image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace kavio::imaging
