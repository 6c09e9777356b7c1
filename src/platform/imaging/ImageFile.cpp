#include "platform/imaging/ImageFile.h"

#include "core/errors/ErrMng.h"
#include "platform/imaging/AreaReduce.h"
#include "platform/imaging/BytesFile.h"
#include "platform/imaging/ColorProfiles.h"
#include "platform/imaging/DecodeWatch.h"
#include "platform/imaging/DecodedRows.h"
#include "platform/imaging/ExifReader.h"
#include "platform/imaging/HugePageImage.h"
#include "platform/imaging/ImageEncoder.h"
#include "platform/imaging/JpegEighth.h"

#include <QtCore/QBuffer>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QMimeDatabase>
#include <QtGui/QImageReader>
#include <QtGui/QTransform>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <optional>
#include <unistd.h>

namespace kavio::imaging {

namespace {

void EnsureReaderLimit() {
    static std::once_flag once;
    std::call_once(once, [] { QImageReader::setAllocationLimit(kReaderAllocationLimitMB); });
}

// Draws the premultiplied pixels over white in place, as a drawing into a new
// (white) 32-bit picture would: every pixel ends opaque.
void FlattenOverWhite(QImage& image) {
    for (int y = 0; y < image.height(); ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = row[x];
            const int a = qAlpha(p);
            if (a == 255) continue;
            const int add = 255 - a;
            row[x] = qRgba(qRed(p) + add, qGreen(p) + add, qBlue(p) + add, 255);
        }
    }
}

QImage ToPremultiplied(QImage image) {
    if (image.format() == QImage::Format_RGB32) {
        image.reinterpretAsFormat(QImage::Format_ARGB32_Premultiplied);
    } else if (image.format() != QImage::Format_ARGB32_Premultiplied) {
        image.convertTo(QImage::Format_ARGB32_Premultiplied);
    }
    return image;
}

DecodedImage DecodeWith(QImageReader& reader, QSize maxSize);

// A CMYK JPEG with its profile, through that profile into sRGB (Qt's reader
// would take each ink for the lack of a colour, as no profile says). Not
// taken for any other file, or when the profile cannot be used (told to
// the developer log): the general reader then reads it.
std::optional<DecodedImage> DecodeCmykJpeg(const FolderItem& file, QSize maxSize) {
    CmykJpeg cmyk;
    if (!DecodeJpegCmyk(file.PathBytes(), maxSize, &cmyk)) return std::nullopt;
    QString why;
    QImage image = CmykThroughProfile(reinterpret_cast<const uchar*>(cmyk.inks.constData()), cmyk.size.width(),
                                      cmyk.size.height(), qsizetype(cmyk.size.width()) * 4, cmyk.profile, &why);
    if (image.isNull()) {
        ErrMng::LogError(QStringLiteral("imaging.DecodeFirstImage"),
                         QStringLiteral("CMYK colours of ") + file.NativePath() + QStringLiteral(" not converted : ") + why);
        return std::nullopt;
    }
    if (maxSize.isValid() && (cmyk.stored.width() > maxSize.width() || cmyk.stored.height() > maxSize.height())) {
        const QSize scaled = cmyk.stored.scaled(maxSize, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
        if (scaled != image.size()) image = image.scaled(scaled, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    DecodedImage out;
    out.storedSize = cmyk.stored;
    out.image = std::move(image);
    return out;
}

// The reader's format named by the file's extension ("tga"), when a reader
// here has one of that name; empty otherwise.
QByteArray FormatByExtension(const FolderItem& file) {
    const QByteArray name = file.NameBytes();
    const qsizetype dot = name.lastIndexOf('.');
    if (dot <= 0) return {};
    const QByteArray ext = name.mid(dot + 1).toLower();
    return QImageReader::supportedImageFormats().contains(ext) ? ext : QByteArray();
}

// Sets the reader on the file's device. The content chooses the reader,
// save for a type without a signature of its own (TGA), which goes by its
// extension: by content a TGA passes for a cursor. A file whose content no
// reader claims is tried by its extension as well. Answers whether the
// reader can read it.
bool AimReader(QImageReader& reader, QIODevice* device, const FolderItem& file) {
    const QByteArray byName = FormatByExtension(file);
    const bool nameFirst = byName == "tga";
    device->seek(0);
    reader.setDevice(device);
    reader.setFormat(nameFirst ? byName : QByteArray());
    reader.setDecideFormatFromContent(!nameFirst);
    if (reader.canRead()) return true;
    if (nameFirst || byName.isEmpty() || !device->seek(0)) return false;
    reader.setDevice(device);
    reader.setFormat(byName);
    reader.setDecideFormatFromContent(false);
    return reader.canRead();
}

} // namespace

DecodedImage DecodeFirstImage(const QString& path, QSize maxSize) {
    return DecodeFirstImage(path.isEmpty() ? FolderItem() : FolderItem::FromNativeBytes(QFile::encodeName(path)),
                            maxSize);
}

DecodedImage DecodeFirstImage(const FolderItem& file, QSize maxSize) {
    BytesFile opened(file.PathBytes());
    if (!opened.Device()) {
        DecodedImage out;
        out.error = opened.Error();
        return out;
    }
    EnsureReaderLimit();
    NoteDecode(file.PathBytes());
    QImageReader reader;
    AimReader(reader, opened.Device(), file);
    if (reader.format() == "jpeg") {
        if (std::optional<DecodedImage> cmyk = DecodeCmykJpeg(file, maxSize)) return std::move(*cmyk);
    }
    return DecodeWith(reader, maxSize);
}

namespace {

DecodedImage DecodeWith(QImageReader& reader, QSize maxSize) {
    DecodedImage out;
    reader.setAutoTransform(false);
    if (!reader.canRead()) {
        out.error = reader.errorString();
        return out;
    }
    const QSize declared = reader.size();
    if (declared.isValid()) {
        out.storedSize = declared;
        if (!PictureSizeAllowed(declared)) {
            out.tooLarge = true;
            out.error = QStringLiteral("the image declares %1 x %2 pixels, more than a picture may hold")
                            .arg(declared.width())
                            .arg(declared.height());
            return out;
        }
        if (maxSize.isValid() && (declared.width() > maxSize.width() || declared.height() > maxSize.height())) {
            QSize scaled = declared.scaled(maxSize, Qt::KeepAspectRatio);
            scaled = scaled.expandedTo(QSize(1, 1));
            reader.setScaledSize(scaled);
        }
    }
    QImage image;
    // A large JPEG or PNG at full size goes into memory of huge pages
    // (HugePageImage). Their readers write every row of an image handed to
    // them that has the size and format they decode to, and make their own
    // when it has not; others may read what the image held before.
    const QByteArray type = reader.format();
    if (declared.isValid() && !reader.scaledSize().isValid() && (type == "jpeg" || type == "png"))
        image = HugePageImage(declared, reader.imageFormat());
    if (!reader.read(&image)) image = QImage();
    if (image.isNull()) {
        out.error = reader.errorString();
        return out;
    }
    if (!declared.isValid()) {
        out.storedSize = image.size();
        if (!PictureSizeAllowed(image.size())) {
            out.tooLarge = true;
            out.error = QStringLiteral("the image holds more pixels than a picture may hold");
            return out;
        }
    }
    out.image = std::move(image);
    return out;
}

} // namespace

int ReadOrientation(const QString& path) { return ReadExifOrientation(path); }

int ReadOrientation(const FolderItem& file) { return ReadExifOrientationAt(file.PathBytes()); }

QImage ApplyOrientation(const QImage& stored, int orientation) {
    switch (orientation) {
    case 2: return stored.mirrored(true, false);
    case 3: return stored.mirrored(true, true);
    case 4: return stored.mirrored(false, true);
    case 5: return stored.transformed(QTransform().rotate(90)).mirrored(true, false);
    case 6: return stored.transformed(QTransform().rotate(90));
    case 7: return stored.transformed(QTransform().rotate(90)).mirrored(false, true);
    case 8: return stored.transformed(QTransform().rotate(270));
    default: return stored; // 0 (none), 1, and values outside 1-8
    }
}

QSize OrientedSize(QSize stored, int orientation) {
    return (orientation >= 5 && orientation <= 8) ? stored.transposed() : stored;
}

QString NoDecoderReason(const QString& path) {
    if (path.isEmpty()) return {};
    return NoDecoderReason(FolderItem::FromNativeBytes(QFile::encodeName(path)));
}

bool IsReadableBeyondTypeTable(const FolderItem& file) {
    static const bool webp = QImageReader::supportedImageFormats().contains("webp");
    const QByteArray name = file.NameBytes();
    return webp && name.size() > 5 && name.right(5).toLower() == ".webp";
}

namespace {

// The type's name when it is a picture type that has no decoder here; empty
// otherwise.
QString NoDecoderTypeOf(const QMimeType& type) {
    static const std::map<QString, QString> kNoDecoder = {
        {QStringLiteral("image/x-pict"), QStringLiteral("PICT")},
        {QStringLiteral("image/x-quicktime"), QStringLiteral("QuickTime image")},
        {QStringLiteral("image/x-macpaint"), QStringLiteral("MacPaint")},
        {QStringLiteral("image/x-sgi"), QStringLiteral("SGI")},
        {QStringLiteral("image/vnd.adobe.photoshop"), QStringLiteral("Photoshop (PSD)")},
        {QStringLiteral("image/x-eps"), QStringLiteral("EPS")},
        {QStringLiteral("application/postscript"), QStringLiteral("EPS")},
        {QStringLiteral("application/pdf"), QStringLiteral("PDF")},
        {QStringLiteral("application/illustrator"), QStringLiteral("PDF")},
    };
    for (const auto& [mime, name] : kNoDecoder)
        if (type.inherits(mime)) return name;
    return {};
}

// The reason for the types of a file by its content and by its name.
QString NoDecoderReasonOf(const QMimeType& byContent, const QMimeType& byName) {
    for (const QMimeType& t : {byContent, byName}) {
        const QString name = NoDecoderTypeOf(t);
        if (!name.isEmpty())
            return QStringLiteral("%1 pictures cannot be opened here: no decoder for this type is installed").arg(name);
    }
    return {};
}

} // namespace

QString NoDecoderReason(const FolderItem& file) {
    if (file.IsNull()) return {};
    const QMimeDatabase db;
    // The name's extension is read from the decoded name, the content by bytes.
    const QMimeType byName = db.mimeTypeForFile(file.Name(), QMimeDatabase::MatchExtension);
    BytesFile opened(file.PathBytes());
    const QMimeType byContent = opened.Device() ? db.mimeTypeForData(opened.Device()) : QMimeType();
    return NoDecoderReasonOf(byContent, byName);
}

ShowCheck CheckShowable(const FolderItem& file) {
    ShowCheck out;
    const QMimeDatabase db;
    if (file.IsNull()) return out;
    const QMimeType byName = db.mimeTypeForFile(file.Name(), QMimeDatabase::MatchExtension);
    BytesFile opened(file.PathBytes());
    out.kind = opened.Kind();
    QIODevice* device = opened.Device();
    if (!device) {
        out.typeName = byName.comment();
        out.error = opened.Error();
        return out;
    }
    EnsureReaderLimit();
    {
        // A reader that refuses the content tells no reason ("Unknown
        // error"): the caller says what is true, that the content is not one
        // read here.
        QImageReader reader;
        out.showable = AimReader(reader, device, file);
    }
    if (out.showable) return out;
    // The type by content, else by name; a picture type no reader here knows
    // has no decoder. The file is not opened again for it.
    device->seek(0);
    const QMimeType byContent = db.mimeTypeForData(device);
    const QMimeType type = byContent.isValid() && !byContent.isDefault() && byContent.name() != QLatin1String("text/plain")
                               ? byContent
                               : byName;
    out.typeName = type.comment();
    static const QStringList readable = [] {
        QStringList names;
        for (const QByteArray& name : QImageReader::supportedMimeTypes()) names << QString::fromLatin1(name);
        return names;
    }();
    const bool pictureType =
        type.name().startsWith(QLatin1String("image/")) || !NoDecoderReasonOf(byContent, byName).isEmpty();
    bool known = false;
    for (const QString& name : readable) known = known || type.inherits(name);
    out.noDecoder = pictureType && !known;
    return out;
}

} // namespace kavio::imaging

namespace kavio::OSLib {

namespace {

[[noreturn]] void RaiseTooLarge(QSize size) {
    auto cause = std::make_exception_ptr(InvalidArgumentException(
        QStringLiteral("picture size %1 x %2 is out of range").arg(size.width()).arg(size.height())));
    throw ErrMng::KavioException(QStringLiteral("Cant create new picture: Width=%1,Height=%2,Depth=32")
                                     .arg(size.width())
                                     .arg(size.height()),
                                 0, std::move(cause));
}

// The picture of a decoded image: premultiplied, turned upright by the
// orientation, and, unless asStored, drawn over white where it has alpha.
// Null when turning fails.
QImage UprightPixels(QImage image, int orientation, bool flatten) {
    QImage upright = imaging::ApplyOrientation(imaging::ToPremultiplied(std::move(image)), orientation);
    if (upright.isNull()) return upright;
    upright = imaging::ToPremultiplied(std::move(upright));
    if (flatten) imaging::FlattenOverWhite(upright);
    return upright;
}

// Whether a decoded image holds more than 8 bits a channel.
bool IsDeep(const QImage& image) {
    return image.depth() == 64 || image.format() == QImage::Format_Grayscale16;
}

// Decodes, turns upright and makes the picture; shared by the readers. The
// runtime's reader (asStored) leaves the orientation. Transparency is kept
// (the picture then has an alpha channel) unless `overWhite`: the readers of
// pictures only shown draw it over white. With `keepDeep`, the pixels of a
// 16-bit file are kept at their depth beside the picture's (DeepImage).
// With a copy asked for, also the copy (see OpenAsPictureWithCopy).
Picture OpenUpright(const FolderItem& file, QSize maxSize, QString* whyNot, bool asStored = false,
                    const PictureCopyRequest* request = nullptr, Picture* copy = nullptr, bool overWhite = false,
                    bool keepDeep = false, bool* damaged = nullptr) {
    if (whyNot) whyNot->clear();
    if (damaged) *damaged = false;
    if (file.IsNull() || !file.Exists()) return nullptr;
    const int orientation = asStored ? 1 : imaging::ReadOrientation(file);
    imaging::DecodedWithCopy decoded;
    if (request) {
        // The copy is reduced as stored: its size turned back.
        imaging::PartialCopies partial;
        partial.pending = request->pending;
        if (request->partial) {
            // Opaque parts are left as they are by the drawing over white.
            partial.arrived = [&](const QImage& grown) {
                request->partial(
                    PictureObject::FromImage(UprightPixels(grown, orientation, !asStored), 72.0, 72.0, 32, false));
            };
        }
        std::function<QSize(QSize)> copySize;
        if (request->size) {
            copySize = [&](QSize stored) {
                return imaging::OrientedSize(request->size(imaging::OrientedSize(stored, orientation)), orientation);
            };
        }
        decoded = imaging::DecodeFirstImageWithCopy(file, copySize, partial);
    } else {
        decoded.decoded = imaging::DecodeFirstImage(file, maxSize);
    }
    if (decoded.decoded.tooLarge) RaiseTooLarge(imaging::OrientedSize(decoded.decoded.storedSize, orientation));
    if (decoded.decoded.image.isNull()) {
        if (whyNot) {
            const QString reason = imaging::NoDecoderReason(file);
            *whyNot = reason.isEmpty() ? decoded.decoded.error : reason;
        }
        return nullptr;
    }
    if (decoded.decoded.damaged) {
        if (damaged) *damaged = true;
        if (whyNot) *whyNot = decoded.decoded.error;
    }
    if (request && request->whole && !decoded.copy.isNull())
        request->whole(decoded.copy, asStored ? 0 : orientation, decoded.decoded.storedSize);
    const bool alpha = decoded.decoded.image.hasAlphaChannel();
    const bool flatten = alpha && overWhite;
    // 16 bits a channel (colour or grey), kept for a write that can hold them.
    QImage deep;
    if (keepDeep && !overWhite && IsDeep(decoded.decoded.image))
        deep = imaging::ApplyOrientation(decoded.decoded.image, orientation);
    QImage upright = UprightPixels(std::move(decoded.decoded.image), orientation, flatten);
    if (upright.isNull()) RaiseTooLarge(imaging::OrientedSize(decoded.decoded.storedSize, orientation));
    const bool publish = request && request->whole && decoded.copy.isNull();
    if (copy || publish) {
        QImage reduced;
        if (!decoded.copy.isNull()) {
            reduced = UprightPixels(std::move(decoded.copy), orientation, flatten);
        } else if (request && request->size) {
            // Read the general way: reduced from the picture itself.
            const QSize size = request->size(upright.size());
            if (!size.isEmpty() && size.width() <= upright.width() && size.height() <= upright.height())
                reduced = imaging::AreaReduce(upright, size);
        }
        // The thumbnails of this file take theirs from this copy too: it is
        // upright already (as stored when asStored, where they turn it).
        if (publish && !reduced.isNull()) request->whole(reduced, asStored ? 0 : 1, decoded.decoded.storedSize);
        if (copy)
            *copy = reduced.isNull() ? nullptr
                                     : PictureObject::FromImage(std::move(reduced), 72.0, 72.0, 32, alpha && !flatten);
    }
    // Moved: a second holder would make the resolution's setting copy it.
    Picture picture = PictureObject::FromImage(std::move(upright), 72.0, 72.0, 32, alpha && !flatten);
    if (picture && !deep.isNull()) picture->SetDeepImage(std::move(deep));
    return picture;
}

// A path given as text: its bytes as Qt makes them.
FolderItem TextPath(const QString& path) {
    return path.isEmpty() ? FolderItem() : FolderItem::FromNativeBytes(QFile::encodeName(path));
}

} // namespace

Picture OpenAsPictureByCoreGraphics(const QString& path, QString* whyNot) {
    return OpenUpright(TextPath(path), {}, whyNot, false, nullptr, nullptr, true);
}

Picture OpenAsPictureByCoreGraphics(const FolderItem& file, QString* whyNot) {
    return OpenUpright(file, {}, whyNot, false, nullptr, nullptr, true);
}

Picture OpenAsPictureAsStored(const QString& path, QString* whyNot) {
    return OpenUpright(TextPath(path), {}, whyNot, true);
}

Picture OpenAsPictureAsStored(const FolderItem& file, QString* whyNot) { return OpenUpright(file, {}, whyNot, true); }

Picture PictureAsStoredFromBytes(const QByteArray& bytes, QString* whyNot) {
    if (whyNot) whyNot->clear();
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer);
    QImage image;
    if (!reader.read(&image)) {
        if (whyNot) *whyNot = reader.errorString();
        return nullptr;
    }
    const bool alpha = image.hasAlphaChannel();
    QImage pixels = UprightPixels(std::move(image), 1, false);
    if (pixels.isNull()) return nullptr;
    return PictureObject::FromImage(std::move(pixels), 72.0, 72.0, 32, alpha);
}

Picture OpenAsPicture(const FolderItem& file, PictureFileReading reading, QString* whyNot) {
    return OpenUpright(file, {}, whyNot, reading == PictureFileReading::AsStored, nullptr, nullptr, false, true);
}

Picture OpenAsPictureWithCopy(const FolderItem& file, PictureFileReading reading, const PictureCopyRequest& request,
                              Picture* copy, QString* whyNot, bool* damaged) {
    if (copy) *copy = nullptr;
    return OpenUpright(file, {}, whyNot, reading == PictureFileReading::AsStored, &request, copy, false, true, damaged);
}

Picture OpenAsPictureByQuickLook(const QString& path) {
    try {
        const DictionaryRef props = GetImageSourceCopyProperties(path, false);
        if (!props || !props->HasKey(QStringLiteral("PixelWidth")) || !props->HasKey(QStringLiteral("PixelHeight"))) {
            return nullptr;
        }
        const auto side = [&](const char* key) {
            return int(std::clamp<int64_t>(props->Value(QString::fromLatin1(key)).IntegerValue(), 0, INT32_MAX));
        };
        const QSize size(side("PixelWidth"), side("PixelHeight"));
        if (!size.isValid() || size.isEmpty()) return nullptr;
        return OpenUpright(TextPath(path), size, nullptr, false, nullptr, nullptr, true);
    } catch (...) {
        return nullptr;
    }
}

namespace {

struct DestinationFormat {
    const char* type;
    const char* name;
    const char* format;
    bool lossy;
};

// Writable types, in the order users are offered them.
constexpr DestinationFormat kDestinationFormats[] = {
    {"public.jpeg", "JPEG", "jpeg", true},          {"public.png", "PNG", "png", false},
    {"public.tiff", "TIFF", "tiff", false},         {"com.microsoft.bmp", "BMP", "bmp", false},
    {"com.compuserve.gif", "GIF", "gif", false},    {"org.webmproject.webp", "WebP", "webp", true},
};

const DestinationFormat* WritableDestinationFormat(const QString& type) {
    for (const DestinationFormat& f : kDestinationFormats) {
        if (type.compare(QLatin1String(f.type), Qt::CaseInsensitive) == 0)
            return imaging::CanEncode(f.format) ? &f : nullptr;
    }
    return nullptr;
}

} // namespace

QStringList CGImageDestinationCopyTypeIdentifiers() {
    QStringList out;
    for (const DestinationFormat& f : kDestinationFormats) {
        if (imaging::CanEncode(f.format)) out << QString::fromLatin1(f.type);
    }
    return out;
}

QString CGImageDestinationTypeName(const QString& type) {
    const DestinationFormat* f = WritableDestinationFormat(type);
    return f ? QString::fromLatin1(f->name) : QString();
}

bool CGImageDestinationTypeIsLossy(const QString& type) {
    const DestinationFormat* f = WritableDestinationFormat(type);
    return f && f->lossy;
}

std::unique_ptr<CGImageDestination> CGImageDestination::CGImageDestinationCreateWithURL(const CocoaLibMod::NSURL& url,
                                                                                         const QString& type) {
    if (!url.isFileURL()) return nullptr;
    const QByteArray path = url.FileSystemPathBytes();
    if (path.isEmpty() || path.endsWith('/')) return nullptr;
    return CGImageDestinationCreateWithURL(QFile::decodeName(path), type);
}

std::unique_ptr<CGImageDestination> CGImageDestination::CGImageDestinationCreateWithURL(const QString& path,
                                                                                         const QString& type) {
    if (path.isEmpty()) throw NilObjectException(QStringLiteral("no destination file"));
    const DestinationFormat* f = WritableDestinationFormat(type);
    if (!f) return nullptr;
    const QFileInfo dir(QFileInfo(path).absolutePath());
    if (!dir.isDir()) return nullptr;
    return std::unique_ptr<CGImageDestination>(new CGImageDestination(path, QByteArray(f->format)));
}

void CGImageDestination::CGImageDestinationAddImage(const QImage& image, const DictionaryRef& properties) {
    if (added_) return; // one image per destination
    image_ = image;
    added_ = true;
    if (properties && properties->HasKey(QStringLiteral("kCGImageDestinationLossyCompressionQuality"))) {
        const double q = properties->Value(QStringLiteral("kCGImageDestinationLossyCompressionQuality")).DoubleValue();
        quality_ = int(std::lround(std::clamp(q, 0.0, 1.0) * 100.0));
    }
}

bool CGImageDestination::CGImageDestinationFinalize() {
    if (!added_) {
        error_ = QStringLiteral("no image was added");
        return false;
    }
    return imaging::WriteImageFile(image_, path_, format_, quality_, &error_);
}

} // namespace kavio::OSLib
