#include "platform/imaging/ImageMetadata.h"

#include "platform/imaging/Exiv2.h"

#include <QtCore/QSet>
#include <memory>

namespace kavio::imaging {

namespace {

// Tags of a TIFF's main image that lay out its own pixel data: the file
// written has its own, or none.
const QSet<uint16_t>& LayoutTags() {
    static const QSet<uint16_t> tags = {
        0x00fe, 0x00ff, 0x0100, 0x0101, 0x0102, 0x0103, 0x0106, 0x0107, 0x0108, 0x0109, 0x010a, 0x0111,
        0x0115, 0x0116, 0x0117, 0x0118, 0x0119, 0x011c, 0x0122, 0x0123, 0x0124, 0x0125, 0x013d, 0x0140,
        0x0141, 0x0142, 0x0143, 0x0144, 0x0145, 0x014a, 0x014c, 0x014d, 0x014e, 0x0150, 0x0152, 0x0153,
        0x0154, 0x0155, 0x0156, 0x015b, 0x0200, 0x0201, 0x0202, 0x0203, 0x0205, 0x0206, 0x0207, 0x0208,
        0x0209, 0x0212, 0x828d, 0x828e,
    };
    return tags;
}

// TIFF tags that hold the XMP packet, the IPTC record, Photoshop's resources
// and the colour profile: each travels in the place its format keeps it.
const QSet<uint16_t>& EmbeddingTags() {
    static const QSet<uint16_t> tags = {0x02bc, 0x83bb, 0x8649, 0x8773};
    return tags;
}

// The further images of a file (its EXIF thumbnail, the pages and sub-images
// of a TIFF or raw file) describe pixels that are not written.
bool OfAnotherImage(const std::string& group) {
    const auto starts = [&group](const char* prefix) { return group.rfind(prefix, 0) == 0; };
    return group == "Thumbnail" || (starts("Image") && group != "Image") || starts("SubImage") ||
           starts("SubThumb");
}

bool Carried(const Exiv2::Exifdatum& d) {
    const std::string group = d.groupName();
    if (OfAnotherImage(group)) return false;
    if (group != "Image") return true;
    return !LayoutTags().contains(d.tag()) && !EmbeddingTags().contains(d.tag());
}

bool Holds(int type, Exiv2::MetadataId what) {
    const Exiv2::AccessMode mode = Exiv2::ImageFactory::checkMode(type, what);
    return mode == Exiv2::amWrite || mode == Exiv2::amReadWrite;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
std::unique_ptr<Exiv2::Image> Opened(Exiv2::Image::AutoPtr image) {
    return std::unique_ptr<Exiv2::Image>(image.release());
}
#pragma GCC diagnostic pop

// Sets an EXIF number that is there to the value.
void Mend(Exiv2::ExifData& exif, const char* key, uint32_t value) {
    const auto it = exif.findKey(Exiv2::ExifKey(key));
    if (it != exif.end()) *it = value;
}

void Mend(Exiv2::XmpData& xmp, const char* key, uint32_t value) {
    const auto it = xmp.findKey(Exiv2::XmpKey(key));
    if (it != xmp.end()) *it = std::to_string(value);
}

// The source's EXIF over what the encoder wrote, mended for the new pixels.
Exiv2::ExifData MergedExif(const Exiv2::ExifData& written, const Exiv2::ExifData& source, QSize size,
                           bool upright) {
    Exiv2::ExifData exif = written;
    bool hadImageSize = false;
    for (const Exiv2::Exifdatum& d : source) {
        if (d.groupName() == "Image" && (d.tag() == 0x0100 || d.tag() == 0x0101)) hadImageSize = true;
        if (!Carried(d)) continue;
        const auto it = exif.findKey(Exiv2::ExifKey(d.key()));
        if (it == exif.end()) exif.add(d);
        else it->setValue(&d.value());
    }
    const auto w = uint32_t(size.width()), h = uint32_t(size.height());
    if (hadImageSize && exif.findKey(Exiv2::ExifKey("Exif.Image.ImageWidth")) == exif.end()) {
        exif["Exif.Image.ImageWidth"] = w;
        exif["Exif.Image.ImageLength"] = h;
    }
    Mend(exif, "Exif.Photo.PixelXDimension", w);
    Mend(exif, "Exif.Photo.PixelYDimension", h);
    if (upright) {
        const auto it = exif.findKey(Exiv2::ExifKey("Exif.Image.Orientation"));
        if (it != exif.end()) *it = uint16_t(1);
    }
    return exif;
}

Exiv2::XmpData MendedXmp(Exiv2::XmpData xmp, QSize size, bool upright) {
    const auto w = uint32_t(size.width()), h = uint32_t(size.height());
    Mend(xmp, "Xmp.tiff.ImageWidth", w);
    Mend(xmp, "Xmp.tiff.ImageLength", h);
    Mend(xmp, "Xmp.exif.PixelXDimension", w);
    Mend(xmp, "Xmp.exif.PixelYDimension", h);
    if (upright) Mend(xmp, "Xmp.tiff.Orientation", 1);
    return xmp;
}

// Whether exiv2 adds a colour profile to a file of the type that has none
// (see the header: it replaces one in PNG and WebP files, but adds none).
bool AddsProfile(int type) { return type == Exiv2::ImageType::jpeg || type == Exiv2::ImageType::tiff; }

bool Unkept(QString* why, const QString& text) {
    if (why) *why = text;
    return false;
}

} // namespace

// The source as exiv2 read it, or why it could not.
struct SourceMetadata::Read {
    std::unique_ptr<Exiv2::Image> image;
    bool unknownType = false; // a type exiv2 does not know: nothing to carry
    QString error;
};

SourceMetadata::SourceMetadata(PictureSource source) : source_(std::move(source)) {}

SourceMetadata::~SourceMetadata() = default;

// Under LockExiv2.
const SourceMetadata::Read& SourceMetadata::Source() const {
    if (read_) return *read_;
    read_ = std::make_unique<Read>();
    try {
        read_->image = Opened(Exiv2::ImageFactory::open(source_.file.PathBytes().toStdString(), false));
        read_->image->readMetadata();
    } catch (const std::exception& e) {
        read_->image.reset();
        const auto* known = dynamic_cast<const Exiv2::AnyError*>(&e);
        read_->unknownType = known && known->code() == Exiv2::kerFileContainsUnknownImageType;
        read_->error = QString::fromLocal8Bit(e.what());
    }
    return *read_;
}

bool SourceMetadata::CarryInto(QSize size, QByteArray* encoded, QString* why) const {
    if (source_.IsNull() || !encoded || encoded->isEmpty()) return true;
    EnsureExiv2();
    const std::unique_lock lock = LockExiv2();
    const auto* bytes = reinterpret_cast<const Exiv2::byte*>(encoded->constData());
    const long length = long(encoded->size());
    const int targetType = Exiv2::ImageFactory::getType(bytes, length);
    const bool exifHeld = Holds(targetType, Exiv2::mdExif), xmpHeld = Holds(targetType, Exiv2::mdXmp);
    // exiv2's table of formats lists no colour profiles; every format it
    // writes EXIF to takes one.
    const bool iptcHeld = Holds(targetType, Exiv2::mdIptc), iccHeld = exifHeld;
    if (!exifHeld && !xmpHeld && !iptcHeld && !iccHeld) return true; // BMP, GIF

    const Read& read = Source();
    if (!read.image) {
        if (read.unknownType) return true;
        return Unkept(why, QStringLiteral("cannot read the metadata of ") + source_.file.NativePath() +
                             QStringLiteral(" : ") + read.error);
    }
    Exiv2::Image* from = read.image.get();
    const bool hasIcc = from->iccProfileDefined();
    if (from->exifData().empty() && from->xmpData().empty() && from->iptcData().empty() && !hasIcc) return true;

    try {
        std::unique_ptr<Exiv2::Image> to = Opened(Exiv2::ImageFactory::open(bytes, length));
        to->readMetadata();
        const bool upright = source_.reading == PictureFileReading::Upright;
        if (exifHeld && !from->exifData().empty()) {
            if (to->exifData().empty()) to->setByteOrder(from->byteOrder());
            to->setExifData(MergedExif(to->exifData(), from->exifData(), size, upright));
        }
        if (xmpHeld && !from->xmpData().empty()) to->setXmpData(MendedXmp(from->xmpData(), size, upright));
        if (iptcHeld && !from->iptcData().empty()) to->setIptcData(from->iptcData());
        if (iccHeld && hasIcc && (to->iccProfileDefined() || AddsProfile(targetType))) {
            Exiv2::DataBuf profile(from->iccProfile()->pData_, from->iccProfile()->size_);
            to->setIccProfile(profile, true);
        }
        to->writeMetadata();
        Exiv2::BasicIo& io = to->io();
        if (io.open() != 0) return Unkept(why, QStringLiteral("the metadata could not be put into the picture"));
        const long total = io.size();
        const Exiv2::byte* data = io.mmap(false);
        QByteArray out(reinterpret_cast<const char*>(data), qsizetype(total));
        io.munmap();
        io.close();
        if (out.isEmpty()) return Unkept(why, QStringLiteral("the metadata could not be put into the picture"));
        *encoded = std::move(out);
        return true;
    } catch (const std::exception& e) {
        return Unkept(why, QStringLiteral("the metadata of ") + source_.file.NativePath() +
                             QStringLiteral(" could not be written : ") + QString::fromLocal8Bit(e.what()));
    }
}

QByteArray SourceMetadata::Profile() const {
    if (source_.IsNull()) return {};
    EnsureExiv2();
    const std::unique_lock lock = LockExiv2();
    const Read& read = Source();
    if (!read.image || !read.image->iccProfileDefined()) return {}; // CarryInto says why
    const Exiv2::DataBuf* profile = read.image->iccProfile();
    return QByteArray(reinterpret_cast<const char*>(profile->pData_), qsizetype(profile->size_));
}

} // namespace kavio::imaging
