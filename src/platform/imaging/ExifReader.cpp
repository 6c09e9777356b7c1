/*
 * Reads a file's metadata through exiv2 into property groups, or its orientation alone. Both
 * readers hold the file with RegularFileForLibrary, let OpenImage set exiv2 up and open it, then
 * call readMetadata before they touch any tag. ReadExifAt sorts the tags by exiv2's group name and
 * turns each into a Variant through ValueOf, Degrees or TimeStamp, where Nil means the tag is left
 * out. Exceptions end inside the two readers, so the helpers may let exiv2 throw.
 */
#include "platform/imaging/ExifReader.h"

#include "platform/files/RegularFile.h"
#include "platform/imaging/Exiv2.h"

#include <QtCore/QFile>
#include <QtCore/QSet>
#include <cmath>
#include <memory>

namespace kavio::imaging {

namespace {

// The descriptive tags of the main image that make up "{TIFF}"; the layout
// tags (strip offsets, bits per sample, ...) are left out.
const QSet<QString>& TiffTags() {
    static const QSet<QString> tags = {
        QStringLiteral("Compression"), QStringLiteral("PhotometricInterpretation"),
        QStringLiteral("DocumentName"), QStringLiteral("ImageDescription"), QStringLiteral("Make"),
        QStringLiteral("Model"), QStringLiteral("Orientation"), QStringLiteral("XResolution"),
        QStringLiteral("YResolution"), QStringLiteral("ResolutionUnit"), QStringLiteral("Software"),
        QStringLiteral("DateTime"), QStringLiteral("Artist"), QStringLiteral("HostComputer"),
        QStringLiteral("Copyright"), QStringLiteral("WhitePoint"), QStringLiteral("PrimaryChromaticities"),
        QStringLiteral("TileWidth"), QStringLiteral("TileLength"), QStringLiteral("TransferFunction"),
    };
    return tags;
}

// Whole numbers print without a point or exponent (72.0 as "72"), others with up to 15 significant
// digits (0.5 as "0.5"). The 1e15 bound also keeps the cast to int64_t in range.
QString NumberText(double v) {
    if (std::isfinite(v) && v == std::trunc(v) && std::fabs(v) < 1e15) return QString::number(int64_t(v));
    return QString::number(v, 'g', 15);
}

// A zero denominator clears `ok` and gives 0.0 instead of dividing; 1/125 gives 0.008. Callers
// must look at `ok`, since 0/1 gives 0.0 too.
double RationalValue(const Exiv2::Exifdatum& d, long i, bool* ok) {
    const Exiv2::Rational r = d.toRational(i);
    *ok = r.second != 0;
    return *ok ? double(r.first) / double(r.second) : 0.0;
}

QString TrimmedText(const std::string& s) {
    QString t = QString::fromUtf8(s.c_str()); // stops at the first NUL
    return t.trimmed();
}

// Accepts ASCII from space to tilde, so a tab or line break refuses the whole value. Empty input
// passes, which is why ValueOf tests for it separately.
bool IsPrintable(const QByteArray& bytes) {
    for (char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u > 0x7e) return false;
    }
    return true;
}

// One EXIF value as the property dictionaries hold it; Nil to leave it out.
Variant ValueOf(const Exiv2::Exifdatum& d) {
    const long count = d.count();
    if (count < 1) return {};
    switch (d.typeId()) {
    case Exiv2::asciiString:
        return TrimmedText(d.toString());
    case Exiv2::unsignedByte: case Exiv2::signedByte: case Exiv2::unsignedShort: case Exiv2::signedShort:
    case Exiv2::unsignedLong: case Exiv2::signedLong: case Exiv2::unsignedLongLong:
    case Exiv2::signedLongLong: {
        if (count == 1) return int64_t(d.toLong(0));
        // A list of more than 64 numbers is dropped whole, not shortened.
        if (count > 64) return {};
        QStringList items;
        for (long i = 0; i < count; ++i) items << QString::number(int64_t(d.toLong(i)));
        return PrintedList(items);
    }
    case Exiv2::unsignedRational: case Exiv2::signedRational: {
        bool ok = false;
        if (count == 1) {
            const double v = RationalValue(d, 0, &ok);
            return ok ? Variant(v) : Variant();
        }
        if (count > 64) return {};
        QStringList items;
        for (long i = 0; i < count; ++i) {
            const double v = RationalValue(d, i, &ok);
            // Inside a list a zero denominator becomes "0", so that the items after it keep their
            // positions; a single rational of that kind gives Nil instead.
            items << (ok ? NumberText(v) : QStringLiteral("0"));
        }
        return PrintedList(items);
    }
    case Exiv2::tiffFloat: case Exiv2::tiffDouble:
        if (count == 1) return double(d.toFloat(0));
        return {};
    case Exiv2::undefined:
    case Exiv2::comment: {
        // Must come before the raw bytes below: a comment value carries a character set marker
        // ahead of its text, which comment() takes off.
        if (const auto* comment = dynamic_cast<const Exiv2::CommentValue*>(&d.value())) {
            return TrimmedText(comment->comment());
        }
        if (count > 256) return {};
        QByteArray bytes(int(d.size()), '\0');
        d.copy(reinterpret_cast<Exiv2::byte*>(bytes.data()), Exiv2::littleEndian);
        while (bytes.endsWith('\0')) bytes.chop(1);
        // Raw bytes are kept only when they read as text: the four bytes 30 32 33 30 (hex) give
        // "0230", while binary data, or nothing but NULs, gives Nil.
        if (bytes.isEmpty() || !IsPrintable(bytes)) return {};
        return QString::fromLatin1(bytes);
    }
    default:
        return {};
    }
}

// Degrees, minutes and seconds as one real number of degrees.
Variant Degrees(const Exiv2::Exifdatum& d) {
    if (d.count() < 1) return {};
    double total = 0, scale = 1;
    // Each part weighs a sixtieth of the one before: 48, 51, 30 gives 48 + 51/60 + 30/3600 =
    // 48.8583. Fewer than three parts are accepted, but one zero denominator discards the whole
    // value. The result has no hemisphere; that stays in the separate "LatitudeRef" or
    // "LongitudeRef" entry.
    for (long i = 0; i < std::min<long>(d.count(), 3); ++i) {
        bool ok = false;
        const double v = RationalValue(d, i, &ok);
        if (!ok) return {};
        total += v / scale;
        scale *= 60;
    }
    return total;
}

// Three rationals become a time text: 9, 5, 30 gives "09:05:30", and 30.5 seconds gives
// "09:05:30.50". A value with another number of parts goes through ValueOf.
Variant TimeStamp(const Exiv2::Exifdatum& d) {
    if (d.count() != 3) return ValueOf(d);
    double parts[3];
    for (long i = 0; i < 3; ++i) {
        bool ok = false;
        parts[i] = RationalValue(d, i, &ok);
        if (!ok) return {};
    }
    for (double part : parts) {
        if (!(part >= 0 && part < 100)) return ValueOf(d); // not a time of day
    }
    const double sec = parts[2];
    if (sec == std::trunc(sec)) {
        return QString::asprintf("%02d:%02d:%02d", int(parts[0]), int(parts[1]), int(sec));
    }
    return QString::asprintf("%02d:%02d:%05.2f", int(parts[0]), int(parts[1]), sec);
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
// The metadata reader of a regular file, opened by exiv2 through `held`,
// which must outlive it; nullptr for anything else (a named pipe would keep
// exiv2 waiting in open()).
std::unique_ptr<Exiv2::Image> OpenImage(const RegularFileForLibrary& held) {
    if (!held.IsOpen()) return nullptr;
    EnsureExiv2();
    Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(held.Path().toStdString(), false);
    // Ownership moves from exiv2's auto_ptr to a unique_ptr, so callers need no deprecated type.
    return std::unique_ptr<Exiv2::Image>(image.release());
}
#pragma GCC diagnostic pop

} // namespace

QString PrintedList(const QStringList& items) {
    if (items.isEmpty()) return QStringLiteral("(\n)");
    return QStringLiteral("(\n    ") + items.join(QStringLiteral(",\n    ")) + QStringLiteral("\n)");
}

ExifSnapshot ReadExif(const QString& path) { return ReadExifAt(QFile::encodeName(path)); }

ExifSnapshot ReadExifAt(const QByteArray& pathBytes) {
    ExifSnapshot out;
    if (pathBytes.isEmpty()) return out;
    try {
        // Declared before `image` so that it is destroyed after it.
        const RegularFileForLibrary held(pathBytes);
        std::unique_ptr<Exiv2::Image> image = OpenImage(held);
        if (!image) return out;
        image->readMetadata();
        // Set only once readMetadata has returned; an exception from a later tag leaves it true,
        // with the groups filled so far.
        out.opened = true;
        if (image->pixelWidth() > 0 && image->pixelHeight() > 0) {
            out.pixelSize = QSize(image->pixelWidth(), image->pixelHeight());
        }
        const Exiv2::ExifData& data = image->exifData();
        for (const Exiv2::Exifdatum& d : data) {
            const QString group = QString::fromStdString(d.groupName());
            const QString tag = QString::fromStdString(d.tagName());
            if (tag.startsWith(QLatin1String("0x"))) continue; // a tag exiv2 does not know
            if (group == QLatin1String("Image")) {
                // Taken as stored, with no check for 1 to 8; the tag also goes into `tiff` below.
                if (tag == QLatin1String("Orientation") && d.count() > 0) out.orientation = int64_t(d.toLong(0));
                if (!TiffTags().contains(tag)) continue;
                const Variant v = ValueOf(d);
                // When a tag occurs twice, the later value that is not Nil wins.
                if (!v.IsNil()) out.tiff[tag] = v;
            } else if (group == QLatin1String("Photo")) {
                if (tag == QLatin1String("MakerNote") || tag == QLatin1String("InteroperabilityTag")) continue;
                const Variant v = ValueOf(d);
                if (!v.IsNil()) out.exif[tag] = v;
            } else if (group == QLatin1String("GPSInfo")) {
                Variant v;
                QString name = tag;
                if (tag == QLatin1String("GPSVersionID")) {
                    // The one name here that keeps its "GPS" prefix; the others lose it below, as
                    // "GPSLatitude" becomes "Latitude".
                    name = QStringLiteral("GPSVersion");
                    v = ValueOf(d);
                } else {
                    if (name.startsWith(QLatin1String("GPS"))) name = name.mid(3);
                    if (name == QLatin1String("Latitude") || name == QLatin1String("Longitude") ||
                        name == QLatin1String("DestLatitude") || name == QLatin1String("DestLongitude")) {
                        v = Degrees(d);
                    } else if (name == QLatin1String("TimeStamp")) {
                        v = TimeStamp(d);
                    } else {
                        v = ValueOf(d);
                    }
                }
                if (!v.IsNil()) out.gps[name] = v;
            }
        }
    } catch (const std::exception&) {
        // Not a file exiv2 reads, or damaged metadata: keep what was gathered.
    }
    return out;
}

int ReadExifOrientation(const QString& path) { return ReadExifOrientationAt(QFile::encodeName(path)); }

int ReadExifOrientationAt(const QByteArray& pathBytes) {
    if (pathBytes.isEmpty()) return 0;
    try {
        const RegularFileForLibrary held(pathBytes);
        std::unique_ptr<Exiv2::Image> image = OpenImage(held);
        if (!image) return 0;
        image->readMetadata();
        const Exiv2::ExifData& data = image->exifData();
        const auto it = data.findKey(Exiv2::ExifKey("Exif.Image.Orientation"));
        if (it == data.end() || it->count() < 1) return 0;
        const long v = it->toLong(0);
        // Checked before narrowing to int: an unsigned 4294967295 would not fit and counts as no
        // orientation.
        if (v < INT32_MIN || v > INT32_MAX) return 0;
        return int(v);
    } catch (const std::exception&) {
        return 0;
    }
}

} // namespace kavio::imaging
