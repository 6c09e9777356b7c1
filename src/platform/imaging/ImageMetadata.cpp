#include "platform/imaging/ImageMetadata.h"

#include "platform/files/RegularFile.h"
#include "platform/imaging/ColorProfiles.h"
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

// The source's EXIF (the entries that travel) over what the encoder wrote,
// mended for the new pixels.
Exiv2::ExifData MergedExif(const Exiv2::ExifData& written, const Exiv2::ExifData& source, bool hadImageSize,
                           QSize size, bool upright) {
    Exiv2::ExifData exif = written;
    for (const Exiv2::Exifdatum& d : source) {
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

// What a source held beside its pixels, as exiv2 read it (or why it could
// not): copies of the metadata only, so that it can be kept after the file
// is gone.
struct SourceMetadata::Read {
    bool unknownType = false; // a type exiv2 does not know: nothing to carry
    QString error;            // not empty: the source could not be read
    Exiv2::ByteOrder byteOrder = Exiv2::invalidByteOrder;
    Exiv2::ExifData exif; // the entries that travel (Carried)
    bool hadImageSize = false;
    Exiv2::XmpData xmp;
    Exiv2::IptcData iptc;
    QByteArray profile;

    bool Empty() const { return exif.empty() && xmp.empty() && iptc.empty() && profile.isEmpty(); }
};

// Under LockExiv2.
std::unique_ptr<SourceMetadata::Read> SourceMetadata::ReadFile(const FolderItem& file) {
    auto read = std::make_unique<Read>();
    try {
        // Only a regular file: a named pipe would keep exiv2 waiting in open().
        const RegularFileForLibrary held(file.PathBytes());
        if (!held.IsOpen()) {
            const QString special = SpecialKindReason(held.Kind());
            read->error = special.isEmpty() ? QStringLiteral("the file cannot be opened") : special;
            return read;
        }
        const std::unique_ptr<Exiv2::Image> image = Opened(Exiv2::ImageFactory::open(held.Path().toStdString(), false));
        image->readMetadata();
        read->byteOrder = image->byteOrder();
        for (const Exiv2::Exifdatum& d : image->exifData()) {
            if (d.groupName() == "Image" && (d.tag() == 0x0100 || d.tag() == 0x0101)) read->hadImageSize = true;
            if (Carried(d)) read->exif.add(d);
        }
        read->xmp = image->xmpData();
        read->iptc = image->iptcData();
        if (image->iccProfileDefined()) {
            const Exiv2::DataBuf* profile = image->iccProfile();
            read->profile = QByteArray(reinterpret_cast<const char*>(profile->pData_), qsizetype(profile->size_));
        }
    } catch (const std::exception& e) {
        *read = Read();
        const auto* known = dynamic_cast<const Exiv2::AnyError*>(&e);
        read->unknownType = known && known->code() == Exiv2::kerFileContainsUnknownImageType;
        read->error = QString::fromLocal8Bit(e.what());
        if (read->error.isEmpty()) read->error = QStringLiteral("exiv2 could not read it");
    }
    return read;
}

// The metadata of a file kept for the later writes of its picture: read
// once, under LockExiv2 (which guards `read_`).
class KeptSourceMetadata final : public KeptPictureMetadata {
public:
    KeptSourceMetadata(const FolderItem& file, const FileIdentity& asRead) : file_(file), asRead_(asRead) {}

    // Under LockExiv2.
    const SourceMetadata::Read& Get() const {
        if (read_) return *read_;
        if (asRead_.exists && !asRead_.StillAt(file_)) {
            read_ = std::make_unique<SourceMetadata::Read>();
            read_->error = QStringLiteral("the file changed on disk after its picture was read");
        } else {
            read_ = SourceMetadata::ReadFile(file_);
        }
        return *read_;
    }
    const FolderItem& File() const { return file_; }
    // Under LockExiv2.
    bool IsRead() const { return read_ != nullptr; }

private:
    const FolderItem file_;
    const FileIdentity asRead_;
    mutable std::unique_ptr<SourceMetadata::Read> read_;
};

std::shared_ptr<const KeptPictureMetadata> KeepMetadata(const FolderItem& file, const FileIdentity& asRead) {
    if (file.IsNull()) return nullptr;
    return std::make_shared<const KeptSourceMetadata>(file, asRead);
}

void ReadKeptMetadata(const KeptPictureMetadata& kept) {
    const auto* mine = dynamic_cast<const KeptSourceMetadata*>(&kept);
    if (!mine) return;
    EnsureExiv2();
    const std::unique_lock lock = LockExiv2();
    mine->Get();
}

bool KeptMetadataRead(const KeptPictureMetadata& kept) {
    const auto* mine = dynamic_cast<const KeptSourceMetadata*>(&kept);
    if (!mine) return false;
    EnsureExiv2();
    const std::unique_lock lock = LockExiv2();
    return mine->IsRead();
}

SourceMetadata::SourceMetadata(PictureSource source) : source_(std::move(source)) {}

SourceMetadata::~SourceMetadata() = default;

// Under LockExiv2.
const SourceMetadata::Read& SourceMetadata::Source() const {
    if (const auto* kept = dynamic_cast<const KeptSourceMetadata*>(source_.kept.get())) return kept->Get();
    if (!read_) read_ = ReadFile(source_.file);
    return *read_;
}

bool SourceMetadata::CarryInto(const QImage& written, QByteArray* encoded, QString* why) const {
    if (source_.IsNull() || !encoded || encoded->isEmpty()) return true;
    const QSize size = written.size();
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
    if (!read.error.isEmpty()) {
        if (read.unknownType) return true;
        return Unkept(why, QStringLiteral("cannot read the metadata of ") + SourceName() + QStringLiteral(" : ") +
                               read.error);
    }
    if (read.Empty()) return true;

    try {
        std::unique_ptr<Exiv2::Image> to = Opened(Exiv2::ImageFactory::open(bytes, length));
        to->readMetadata();
        const bool upright = source_.reading == PictureFileReading::Upright;
        if (exifHeld && !read.exif.empty()) {
            if (to->exifData().empty()) to->setByteOrder(read.byteOrder);
            to->setExifData(MergedExif(to->exifData(), read.exif, read.hadImageSize, size, upright));
        }
        if (xmpHeld && !read.xmp.empty()) to->setXmpData(MendedXmp(read.xmp, size, upright));
        if (iptcHeld && !read.iptc.empty()) to->setIptcData(read.iptc);
        const bool profileFits = SpaceOfProfile(read.profile) == SpaceOfPixels(written);
        if (iccHeld && profileFits && (to->iccProfileDefined() || AddsProfile(targetType))) {
            Exiv2::DataBuf profile(reinterpret_cast<const Exiv2::byte*>(read.profile.constData()),
                                   long(read.profile.size()));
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
        return Unkept(why, QStringLiteral("the metadata of ") + SourceName() +
                             QStringLiteral(" could not be written : ") + QString::fromLocal8Bit(e.what()));
    }
}

QByteArray SourceMetadata::Profile() const {
    if (source_.IsNull()) return {};
    EnsureExiv2();
    const std::unique_lock lock = LockExiv2();
    return Source().profile; // CarryInto says why when it could not be read
}

QByteArray SourceMetadata::ProfileFor(const QImage& written) const {
    QByteArray profile = Profile();
    if (SpaceOfProfile(profile) != SpaceOfPixels(written)) profile.clear();
    return profile;
}

QString SourceMetadata::SourceName() const {
    const auto* kept = dynamic_cast<const KeptSourceMetadata*>(source_.kept.get());
    return (kept ? kept->File() : source_.file).NativePath();
}

} // namespace kavio::imaging
