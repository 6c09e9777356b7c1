// The makers behind ThumbnailService: the embedded preview of a camera file,
// a JPEG at an eighth of its size, a PNG reduced as its rows arrive, or a
// decode scaled while reading.
#include "platform/desktop/ThumbnailService.h"
#include "platform/files/RegularFile.h"

#include "platform/imaging/BytesFile.h"
#include "platform/imaging/DecodeWatch.h"
#include "platform/imaging/Exiv2.h"
#include "platform/imaging/JpegEighth.h"
#include "platform/imaging/PageCount.h"
#include "platform/imaging/PngReduced.h"

#include <QtCore/QFile>
#include <QtGui/QImageReader>
#include <QtGui/QTransform>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <fcntl.h>
#include <malloc.h>
#include <memory>
#include <mutex>

namespace kavio {

namespace {

QSize FitInside(QSize size, int maxEdge) {
    if (size.width() <= maxEdge && size.height() <= maxEdge) return size;
    return size.scaled(maxEdge, maxEdge, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

QImage ScaleToFit(const QImage& image, int maxEdge) {
    if (image.isNull()) return image;
    const QSize target = FitInside(image.size(), maxEdge);
    if (target == image.size()) return image;
    return image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// Decoding a folder of photos allocates and frees buffers of megabytes, one
// after another. glibc gives blocks that large fresh pages from the kernel
// each time (a page fault for every 4 KB touched) and hands them back on
// free; kept in the heap instead, the next picture reuses them.
constexpr int kKeptTrimThreshold = 128 * 1024 * 1024;
std::atomic<bool> gDecodeBuffersKept{false};

void KeepDecodeBuffers() {
    static std::once_flag once;
    std::call_once(once, [] {
        mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024); // glibc's largest
        mallopt(M_TRIM_THRESHOLD, kKeptTrimThreshold);
        gDecodeBuffersKept = true;
    });
}

// The embedded preview of a camera file, when one is large enough and shows
// the whole picture; upright. Null otherwise. The file's EXIF orientation
// goes to orientationOut whenever its metadata could be read.
QImage EmbeddedPreview(const FolderItem& file, int maxEdge, int* orientationOut) {
    // Only a regular file: a named pipe would keep exiv2 waiting in open().
    const RegularFileForLibrary held(file.PathBytes());
    if (!held.IsOpen()) return QImage();
    imaging::EnsureExiv2();
    try {
        auto image = Exiv2::ImageFactory::open(held.Path().toStdString());
        if (!image.get()) return QImage();
        image->readMetadata();
        int orientation = 1;
        const Exiv2::ExifData& exif = image->exifData();
        const auto it = exif.findKey(Exiv2::ExifKey("Exif.Image.Orientation"));
        if (it != exif.end() && it->count() > 0) orientation = int(it->toLong());
        *orientationOut = orientation;

        const double fullW = image->pixelWidth(), fullH = image->pixelHeight();
        Exiv2::PreviewManager previews(*image);
        Exiv2::PreviewPropertiesList list = previews.getPreviewProperties();
        // The smallest preview whose longer side reaches maxEdge and whose
        // shape matches the picture (no letterboxed previews).
        const Exiv2::PreviewProperties* best = nullptr;
        for (const auto& p : list) {
            if (std::max(p.width_, p.height_) < uint32_t(maxEdge)) continue;
            if (fullW > 0 && fullH > 0 && p.height_ > 0) {
                const double a = fullW / fullH, b = double(p.width_) / double(p.height_);
                if (std::abs(a - b) / a > 0.02) continue;
            }
            if (!best || p.width_ * p.height_ < best->width_ * best->height_) best = &p;
        }
        if (!best) return QImage();
        // The other pages of a TIFF are listed as its previews: the picture
        // shown is its first page, decoded itself.
        if (image->imageType() == Exiv2::ImageType::tiff && imaging::PageCount(file) > 1) return QImage();
        Exiv2::PreviewImage preview = previews.getPreviewImage(*best);
        QImage decoded;
        if (!decoded.loadFromData(preview.pData(), int(preview.size()))) return QImage();
        return ApplyExifOrientation(decoded, orientation);
    } catch (const std::exception&) {
        // No metadata (not a format exiv2 knows, or damaged): the picture
        // itself is decoded instead.
        return QImage();
    }
}

// A reader of the file, opened by its bytes (a regular file only: a named
// pipe would keep the reader waiting). An SVG is read cleaned of references
// to other files (BytesFile). Any other file whose path is text is given by
// name, so that the reader can also go by its extension.
std::unique_ptr<QImageReader> ReaderFor(const FolderItem& file, std::unique_ptr<imaging::BytesFile>& opened) {
    const QByteArray& bytes = file.PathBytes();
    opened = std::make_unique<imaging::BytesFile>(bytes);
    if (!opened->Device()) return nullptr;
    if (opened->IsSvg()) return std::make_unique<QImageReader>(opened->Device(), "svg");
    const QString name = QFile::decodeName(bytes);
    if (QFile::encodeName(name) == bytes) {
        opened.reset();
        return std::make_unique<QImageReader>(name);
    }
    return std::make_unique<QImageReader>(opened->Device());
}

QImage ScaledDecode(const FolderItem& file, int maxEdge) {
    std::unique_ptr<imaging::BytesFile> opened;
    const std::unique_ptr<QImageReader> reader = ReaderFor(file, opened);
    if (!reader) return QImage();
    imaging::NoteDecode(file.PathBytes());
    reader->setAutoTransform(true);
    const QSize declared = reader->size();
    if (!declared.isValid()) {
        QImage image;
        if (!reader->read(&image)) return QImage();
        return ScaleToFit(image, maxEdge);
    }
    // Decoders that can scale while reading (JPEG's DCT scaling) do the heavy
    // part; a final smooth pass gives the exact size.
    const QSize target = FitInside(declared, maxEdge);
    if (target != declared && reader->supportsOption(QImageIOHandler::ScaledSize)) {
        // Ask for about twice the target and let the smooth pass finish, so
        // the fast decoder scaling does not show.
        const QSize coarse = FitInside(declared, maxEdge * 2);
        reader->setScaledSize(coarse);
    }
    QImage image;
    if (!reader->read(&image)) return QImage();
    return ScaleToFit(image, maxEdge);
}

} // namespace

QImage ApplyExifOrientation(const QImage& image, int orientation) {
    if (image.isNull()) return image;
    switch (orientation) {
    case 2: return image.mirrored(true, false);
    case 3: return image.transformed(QTransform().rotate(180));
    case 4: return image.mirrored(false, true);
    case 5: return image.transformed(QTransform().rotate(90)).mirrored(true, false);
    case 6: return image.transformed(QTransform().rotate(90));
    case 7: return image.transformed(QTransform().rotate(-90)).mirrored(true, false);
    case 8: return image.transformed(QTransform().rotate(-90));
    default: return image;
    }
}

void ReleaseDecodeBuffers() {
    if (!gDecodeBuffersKept) {
        malloc_trim(0);
        return;
    }
    // malloc_trim gives back the free chunks of every arena and the main
    // arena's top, but not the top of a thread's own arena, where a worker's
    // freed decode buffers gather: glibc cuts that only when a large free in
    // the arena finds its top above the trim threshold. One such free, with
    // the threshold lowered for it, on the thread whose arena it is.
    mallopt(M_TRIM_THRESHOLD, 128 * 1024);
    if (void* block = malloc(256 * 1024)) {
        // Keeps the compiler from dropping the pair.
        static_cast<volatile char*>(block)[0] = 0;
        free(block);
    }
    mallopt(M_TRIM_THRESHOLD, kKeptTrimThreshold);
    malloc_trim(0);
}

QImage MakeThumbnailImage(const FolderItem& file, int maxEdge, imaging::DecodeStop stop) {
    if (maxEdge < 1 || file.IsNull()) return QImage();
    KeepDecodeBuffers();
    int orientation = 1;
    QImage preview = EmbeddedPreview(file, maxEdge, &orientation);
    if (!preview.isNull()) return ScaleToFit(preview, maxEdge);
    // A JPEG at least eight times the box: an eighth of it, from its first
    // scans when it is progressive. Anything else, or any error there: the
    // general reader.
    const QImage eighth = imaging::DecodeJpegEighth(file.PathBytes(), maxEdge, stop);
    if (!eighth.isNull()) return ApplyExifOrientation(eighth, orientation);
    if (stop.Asked()) return QImage();
    // A PNG larger than the box: reduced by area as its rows arrive, never
    // held at full size.
    const imaging::PngReduced png = imaging::DecodePngReduced(file.PathBytes(), [maxEdge](QSize stored) {
        const QSize fitted = FitInside(stored, maxEdge);
        return fitted == stored ? QSize() : fitted;
    }, stop);
    if (!png.image.isNull()) return ApplyExifOrientation(png.image, orientation);
    if (stop.Asked()) return QImage();
    return ScaledDecode(file, maxEdge);
}

} // namespace kavio
