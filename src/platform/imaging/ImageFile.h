// Image files: decoding the first image of a file through Qt's image plugins
// with a bounded allocation, turning it upright by its EXIF orientation, the
// image properties of a file, the Quick Look-sized rendering and an image
// destination that writes one image of a given type.
#pragma once

#include "platform/cocoa/Foundation.h"
#include "platform/files/RegularFile.h"
#include "runtime/FolderItem.h"
#include "runtime/Picture.h"
#include "runtime/PictureCopyRequest.h"
#include "runtime/PictureFileReading.h"
#include "runtime/Variant.h"

#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtGui/QImage>

#include <functional>

namespace kavio::imaging {

// The allocation limit given to Qt's image readers, in megabytes: room for a
// picture of PictureObject::kMaxPixels at 4 bytes a pixel.
constexpr int kReaderAllocationLimitMB = 1024;

// Whether a picture of `size` may be made: both sides at least 1 and at most
// PictureObject::kMaxSide, at most PictureObject::kMaxPixels pixels.
inline bool PictureSizeAllowed(QSize size) {
    return size.width() >= 1 && size.height() >= 1 && size.width() <= PictureObject::kMaxSide &&
           size.height() <= PictureObject::kMaxSide &&
           int64_t(size.width()) * int64_t(size.height()) <= PictureObject::kMaxPixels;
}

struct DecodedImage {
    QImage image;        // null when nothing was decoded
    QSize storedSize;    // the size the file declares for its first image
    QString error;       // why nothing was decoded
    bool tooLarge = false; // the declared size is beyond what a picture may be
    // The data broke off or went wrong part-way (a file cut short): the
    // image holds what could be read, the rest filler (DecodedRows.h).
    bool damaged = false;
};

// Decodes the first image (frame, page) of a file. A CMYK JPEG that embeds
// its colour profile is converted through that profile into sRGB (the
// image's colour space then says so). The declared size is
// checked before any pixel is decoded: a file declaring more than
// PictureObject::kMaxPixels (or a side above kMaxSide) is refused with
// tooLarge set. With a valid maxSize the image is decoded scaled down to fit
// it (aspect kept, never enlarged). No orientation is applied here.
DecodedImage DecodeFirstImage(const QString& path, QSize maxSize = {});
// The same for a file item, read by the bytes of its path: a name that is no
// UTF-8 opens too.
DecodedImage DecodeFirstImage(const FolderItem& file, QSize maxSize = {});

// The EXIF orientation of a file ("Exif.Image.Orientation"), 0 when it has
// none or its metadata cannot be read. Values outside 1-8 are returned as
// stored.
int ReadOrientation(const QString& path);
int ReadOrientation(const FolderItem& file);

// The stored image turned upright for an EXIF orientation: 2 mirrored left to
// right, 3 turned 180°, 4 mirrored top to bottom, 5 transposed, 6 turned a
// quarter clockwise, 7 transversed, 8 turned a quarter counter-clockwise.
// 0, 1 and every value outside 1-8 leave the image as stored.
QImage ApplyOrientation(const QImage& stored, int orientation);
// The size of the upright picture for a stored size and an orientation.
QSize OrientedSize(QSize stored, int orientation);

// Why a file that did not open gave no picture, when its type is one that has
// no decoder here (PICT, QuickTime image, MacPaint, SGI, Photoshop, EPS,
// PDF): "PICT pictures cannot be opened here: no decoder for this type is
// installed". Empty for other files.
QString NoDecoderReason(const QString& path);
QString NoDecoderReason(const FolderItem& file);

// Whether the file is, by its name, a picture of a type that the file-type
// table does not hold but that is read here all the same: WebP (".webp"),
// while Qt's reader for it is installed. Such a file converts as the table's
// pictures do. Reads nothing of the file.
bool IsReadableBeyondTypeTable(const FolderItem& file);

// Whether the picture viewer can show a file, told from its first bytes
// before a window is opened for it. Only a regular file is opened (without
// waiting on it); its first image must be one that a reader here takes, by
// its content or, for a type without a signature of its own (TGA), by its
// name's extension.
struct ShowCheck {
    PathKind kind = PathKind::Missing; // what the path leads to
    bool showable = false;             // a reader takes the file
    bool noDecoder = false;            // a picture type that no reader here decodes
    QString typeName;                  // the type users know ("Photoshop image"), by content, else by name
    QString error;                     // why the file could not be opened; empty when no reader takes its content
};
ShowCheck CheckShowable(const FolderItem& file);

} // namespace kavio::imaging

namespace kavio::OSLib {

// The file's first image at full size, upright by its EXIF orientation, in a
// new 32-bit picture at 72 dpi (parts with alpha drawn over white, as over a
// new 32-bit picture). Nil when the path is empty, the file does not exist or
// cannot be decoded; `whyNot` then tells why when it is known. Raises
// ErrMng::KavioException ("Cant create new picture: Width=...") when the
// image is larger than a picture may be; nothing is decoded in that case.
Picture OpenAsPictureByCoreGraphics(const QString& path, QString* whyNot = nullptr);
// The same for a file item, read by the bytes of its path (a name that is no
// UTF-8 included).
Picture OpenAsPictureByCoreGraphics(const FolderItem& file, QString* whyNot = nullptr);

// The runtime's own picture reader: the same decoder, the image as stored
// (no EXIF orientation applied), transparency kept. Nil and errors as above.
Picture OpenAsPictureAsStored(const QString& path, QString* whyNot = nullptr);
Picture OpenAsPictureAsStored(const FolderItem& file, QString* whyNot = nullptr);
// The same for the bytes of a picture file made in memory (the program's own
// encoding, KavioGraphicsExporter::EncodedPicture): no file is read.
Picture PictureAsStoredFromBytes(const QByteArray& bytes, QString* whyNot = nullptr);

// The file read as a picture that may be written again (the picture viewer,
// the picture-edit and conversion tasks): turned upright as the first reader
// does, or as stored as the second does, but with its transparency kept in
// either case; the picture then has an alpha channel, and it is drawn over
// white only where it is shown or written to a format without alpha. The
// pixels of a 16-bit file, colour or grey, are also kept at their depth
// (PictureObject::DeepImage), for a write to a format that holds them.
Picture OpenAsPicture(const FolderItem& file, PictureFileReading reading, QString* whyNot = nullptr);
// The same picture, and in `copy` the picture reduced by area to the size
// the request answers for the picture's (upright) size, made from the same
// decode: for a JPEG or PNG from its rows as they arrive, on a thread of its
// own while the decode goes on (imaging::DecodeFirstImageWithCopy); for
// another file from the picture once decoded. No copy (null) when the size
// answered is empty or larger than the picture, or when there is no picture.
// The copy also grows as the rows arrive when the request asks for it (a
// JPEG or PNG only; see imaging::PartialCopies). Raises as OpenAsPicture.
// A JPEG or PNG is decoded by its row decoder even when no copy is asked
// for: one cut short or damaged part-way gives what could be read, the rest
// filler, with `damaged` set (and `whyNot` telling the decoder's words).
Picture OpenAsPictureWithCopy(const FolderItem& file, PictureFileReading reading, const PictureCopyRequest& request,
                              Picture* copy, QString* whyNot = nullptr, bool* damaged = nullptr);

// The properties of the file's first image: "PixelWidth", "PixelHeight",
// "Orientation", "DPIWidth", "DPIHeight", "ColorModel", "Depth", "HasAlpha"
// and the groups "{TIFF}", "{Exif}" and "{GPS}". With `nested` the groups are
// Dictionaries, else the text "(Dictionary)". Nil when the path is empty, the
// file does not exist or is no image that can be read.
DictionaryRef GetImageSourceCopyProperties(const QString& path, bool nested);
// The same for a file item, read by the bytes of its path (a name that is no
// UTF-8 included).
DictionaryRef GetImageSourceCopyProperties(const FolderItem& file, bool nested);

// The file rendered at the pixel size its properties give, upright, in a new
// 32-bit picture; Nil when the properties lack "PixelWidth" or "PixelHeight"
// or on any error (nothing raised, nothing logged).
Picture OpenAsPictureByQuickLook(const QString& path);

// Writes exactly one image of a uniform type identifier ("public.jpeg",
// "public.png", "public.tiff", "com.microsoft.bmp") to a file. Create gives
// nullptr for a type that cannot be written here. Nothing reaches the target
// before Finalize, which writes through a temporary file renamed over it and
// answers whether the file was written; a destination dropped before
// Finalize writes nothing.
// The property key of a lossy format's quality, a number from 0 to 1.
inline const QString kCGImageDestinationLossyCompressionQuality =
    QStringLiteral("kCGImageDestinationLossyCompressionQuality");
// The type identifiers a destination can write here, in the order offered to
// users (JPEG, PNG, TIFF, BMP, then GIF and WebP where their encoders are
// installed).
QStringList CGImageDestinationCopyTypeIdentifiers();
// The short name users see for a writable type ("JPEG", "PNG"); empty for
// any other identifier.
QString CGImageDestinationTypeName(const QString& type);
// Whether the type takes a quality (JPEG and WebP).
bool CGImageDestinationTypeIsLossy(const QString& type);

class CGImageDestination {
public:
    static std::unique_ptr<CGImageDestination> CGImageDestinationCreateWithURL(const QString& path,
                                                                               const QString& type);
    // The same at a "file:" URL; nullptr for any other URL.
    static std::unique_ptr<CGImageDestination> CGImageDestinationCreateWithURL(const CocoaLibMod::NSURL& url,
                                                                               const QString& type);
    // Properties read: "kCGImageDestinationLossyCompressionQuality" (0.0-1.0).
    void CGImageDestinationAddImage(const QImage& image, const DictionaryRef& properties);
    bool CGImageDestinationFinalize();
    // Why Finalize failed.
    QString ErrorString() const { return error_; }

private:
    CGImageDestination(QString path, QByteArray format) : path_(std::move(path)), format_(std::move(format)) {}
    QString path_;
    QByteArray format_;
    QImage image_;
    int quality_ = -1;
    bool added_ = false;
    QString error_;
};

} // namespace kavio::OSLib
