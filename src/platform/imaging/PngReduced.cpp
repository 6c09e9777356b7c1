#include "platform/imaging/PngReduced.h"

#include "platform/files/RegularFile.h"
#include "platform/imaging/AreaReduce.h"
#include "platform/imaging/DecodeWatch.h"
#include "platform/imaging/DecodedRows.h"
#include "platform/imaging/ImageFile.h"
#include "runtime/Picture.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <sys/stat.h>
#include <memory>
#include <vector>

namespace kavio::imaging {

namespace {

struct PngFailure {
    QString message;
};

void OnPngReadError(png_structp png, png_const_charp message) {
    auto* failure = static_cast<PngFailure*>(png_get_error_ptr(png));
    if (failure->message.isEmpty()) failure->message = QString::fromUtf8(message);
    png_longjmp(png, 1);
}

// Warnings (a damaged ancillary chunk) do not stop the decode and go nowhere.
void OnPngReadWarning(png_structp, png_const_charp) {}

// Rows into premultiplied ARGB32 in place.
void PremultiplyRow(uint32_t* row, int width) {
    for (int x = 0; x < width; ++x) row[x] = qPremultiply(row[x]);
}

// What the frame libpng may jump out of works on: allocated before the
// decoding starts, released after it ends either way.
struct ReducedRead {
    std::FILE* file = nullptr;
    const std::function<QSize(QSize)>* sizeFor = nullptr;
    std::unique_ptr<AreaRowReducer> reducer;
    std::vector<uint32_t> rows; // one row, or every row of an interlaced file
    PngReduced* out = nullptr;
    PngFailure failure;
    DecodeStop stop;
    bool stopped = false;
};

// The caller no longer wants the picture (the program quits, a window's
// read of the file takes over): the decode ends at the row it reached.
void EndIfStopped(png_structp png, ReducedRead* work) {
    if (!work->stop.Asked()) return;
    work->stopped = true;
    work->failure.message = QStringLiteral("stopped");
    png_longjmp(png, 1);
}

// Sets up the transformations to 8-bit BGRA (QImage's ARGB32 in memory).
void ReadAsArgb32(png_structp png, png_infop info, bool* alpha) {
    const int type = png_get_color_type(png, info);
    const bool transparencyKey = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    if (png_get_bit_depth(png, info) == 16) png_set_scale_16(png);
    if (type == PNG_COLOR_TYPE_PALETTE || png_get_bit_depth(png, info) < 8 || transparencyKey) png_set_expand(png);
    if (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    png_set_bgr(png);
    *alpha = transparencyKey || (type & PNG_COLOR_MASK_ALPHA) != 0;
    if (!*alpha) png_set_filler(png, 0xff, PNG_FILLER_AFTER);
}

// Everything libpng may jump out of; only plain data lives in this frame.
bool DecodeRows(ReducedRead* work) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &work->failure, OnPngReadError, OnPngReadWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
        return false;
    }
    png_init_io(png, work->file);
    png_set_sig_bytes(png, 8);
    // A reduced picture is a preview: the checksums, a good part of the
    // work, are not verified (the full read still does).
    png_set_crc_action(png, PNG_CRC_QUIET_USE, PNG_CRC_QUIET_USE);
#ifdef PNG_IGNORE_ADLER32
    png_set_option(png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
#endif
    png_read_info(png, info);
    const QSize stored(int(png_get_image_width(png, info)), int(png_get_image_height(png, info)));
    work->out->storedSize = stored;
    const int64_t pixels = int64_t(stored.width()) * stored.height();
    if (stored.isEmpty() || pixels > PictureObject::kMaxPixels || stored.width() > PictureObject::kMaxSide ||
        stored.height() > PictureObject::kMaxSide) {
        work->failure.message = QStringLiteral("the image declares more pixels than a picture may hold");
        png_longjmp(png, 1);
    }
    const QSize size = (*work->sizeFor)(stored);
    if (size.isEmpty() || size.width() > stored.width() || size.height() > stored.height()) {
        work->failure.message = QStringLiteral("no reduced size for this picture");
        png_longjmp(png, 1);
    }
    bool alpha = false;
    ReadAsArgb32(png, info, &alpha);
    work->out->hasAlpha = alpha;
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != size_t(stored.width()) * 4) {
        work->failure.message = QStringLiteral("unexpected row layout");
        png_longjmp(png, 1);
    }
    work->reducer = std::make_unique<AreaRowReducer>(stored, size);
    if (work->reducer->IsNull()) {
        work->failure.message = QStringLiteral("out of memory");
        png_longjmp(png, 1);
    }
    const size_t width = size_t(stored.width());
    if (passes > 1) {
        // Each pass refines rows already read: the rows are gathered whole.
        work->rows.assign(width * size_t(stored.height()), 0);
        for (int pass = 0; pass < passes; ++pass)
            for (int y = 0; y < stored.height(); ++y) {
                EndIfStopped(png, work);
                png_read_row(png, reinterpret_cast<png_bytep>(work->rows.data() + width * size_t(y)), nullptr);
            }
        for (int y = 0; y < stored.height(); ++y) {
            uint32_t* row = work->rows.data() + width * size_t(y);
            if (alpha) PremultiplyRow(row, stored.width());
            work->reducer->AddRow(row);
        }
    } else {
        work->rows.assign(width, 0);
        for (int y = 0; y < stored.height(); ++y) {
            EndIfStopped(png, work);
            png_read_row(png, reinterpret_cast<png_bytep>(work->rows.data()), nullptr);
            if (alpha) PremultiplyRow(work->rows.data(), stored.width());
            work->reducer->AddRow(work->rows.data());
        }
    }
    // The chunks after the pixels are not wanted.
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

// What DecodeWholeRows works on, plain data only (libpng may jump out).
struct WholeRead {
    QByteArray path;
    std::FILE* file = nullptr;
    RowSink* sink = nullptr;
    bool started = false; // rows were asked for: a failure is no refusal
    RowTarget target;
    QSize stored;
    int rows = 0; // written so far
    size_t idatReadSize = 8192;
    PngFailure failure;
};

// How much of the compressed data libpng reads at a time: a file cut short
// loses the rows of its last read, so a small file is read in small pieces,
// about a 256th of its size (between 64 bytes and libpng's own 8 KB).
size_t IdatReadSize(std::FILE* file) {
    struct stat st;
    if (::fstat(::fileno(file), &st) != 0) return 8192;
    return std::clamp<size_t>(size_t(st.st_size) / 256, 64, 8192);
}

// Decodes every row into the sink, as RGB32 (no transparency) or ARGB32 as
// Qt's reader gives them; refuses what it does not take before any row.
RowDecode DecodeWholeRows(WholeRead* work) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &work->failure, OnPngReadError, OnPngReadWarning);
    if (!png) return RowDecode::kNotTaken;
    png_infop info = png_create_info_struct(png);
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
        if (!work->started) return RowDecode::kNotTaken;
        if (work->rows < 1) return RowDecode::kFailed;
        // Cut short or damaged part-way: the rows read, the others filler.
        FillRowsFrom(work->target, work->stored, work->rows);
        work->sink->Arrived(work->stored.height());
        return RowDecode::kDamaged;
    }
    png_init_io(png, work->file);
    png_set_sig_bytes(png, 8);
    png_set_compression_buffer_size(png, work->idatReadSize);
    png_read_info(png, info);
    const QSize stored(int(png_get_image_width(png, info)), int(png_get_image_height(png, info)));
    work->stored = stored;
    // Larger pictures, 16-bit components and interlaced files are the
    // general reader's.
    if (!PictureSizeAllowed(stored) || png_get_bit_depth(png, info) > 8 ||
        png_get_interlace_type(png, info) != PNG_INTERLACE_NONE) {
        png_destroy_read_struct(&png, &info, nullptr);
        return RowDecode::kNotTaken;
    }
    bool alpha = false;
    ReadAsArgb32(png, info, &alpha);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != size_t(stored.width()) * 4) {
        png_destroy_read_struct(&png, &info, nullptr);
        return RowDecode::kNotTaken;
    }
    work->started = true;
    NoteDecode(work->path);
    work->target = work->sink->Begin(stored, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    const RowTarget target = work->target;
    if (!target.bits) {
        work->failure.message = QStringLiteral("out of memory");
        png_longjmp(png, 1);
    }
    for (int y = 0; y < stored.height(); ++y) {
        png_read_row(png, target.bits + qsizetype(y) * target.stride, nullptr);
        work->rows = y + 1;
        if ((y & 15) == 15 || y + 1 == stored.height()) work->sink->Arrived(y + 1);
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return RowDecode::kDone;
}

} // namespace

RowDecode DecodePngRows(const QByteArray& path, RowSink& sink, QString* error) {
    std::FILE* file = path.isEmpty() ? nullptr : OpenRegularStream(path);
    if (!file) return RowDecode::kNotTaken;
    png_byte signature[8];
    if (std::fread(signature, 1, sizeof signature, file) != sizeof signature || png_sig_cmp(signature, 0, 8) != 0) {
        std::fclose(file);
        return RowDecode::kNotTaken;
    }
    WholeRead work;
    work.path = path;
    work.file = file;
    work.sink = &sink;
    work.idatReadSize = IdatReadSize(file);
    const RowDecode result = DecodeWholeRows(&work);
    std::fclose(file);
    if ((result == RowDecode::kFailed || result == RowDecode::kDamaged) && error)
        *error = work.failure.message.isEmpty() ? QStringLiteral("cannot decode the PNG file") : work.failure.message;
    return result;
}

PngReduced DecodePngReduced(const QByteArray& path, const std::function<QSize(QSize stored)>& sizeFor,
                            DecodeStop stop) {
    PngReduced out;
    std::FILE* file = path.isEmpty() ? nullptr : OpenRegularStream(path);
    if (!file) {
        out.error = QStringLiteral("cannot open the file");
        return out;
    }
    png_byte signature[8];
    if (std::fread(signature, 1, sizeof signature, file) != sizeof signature || png_sig_cmp(signature, 0, 8) != 0) {
        std::fclose(file);
        out.error = QStringLiteral("not a PNG file");
        return out;
    }
    NoteDecode(path);
    ReducedRead work;
    work.file = file;
    work.sizeFor = &sizeFor;
    work.out = &out;
    work.stop = stop;
    const bool decoded = DecodeRows(&work);
    std::fclose(file);
    if (work.stopped) NoteDecodeStopped(path);
    if (!decoded) {
        out.error = work.failure.message.isEmpty() ? QStringLiteral("cannot decode the PNG file") : work.failure.message;
        return out;
    }
    out.image = work.reducer->Result();
    return out;
}

} // namespace kavio::imaging
