// A camera-like JPEG for the tests of every path that writes a photo in an
// edited or new form, and a reader of what such a file holds. The photo's
// metadata is written, and every file's read, with the exiv2 command-line
// tool (an argument list, no shell); nothing is copied from elsewhere.
//
// The photo: the upright picture of four coloured quadrants
// (QuadrantPicture.h), stored turned for the EXIF orientation asked for, with EXIF Make,
// Model, Copyright, DateTimeOriginal, Orientation, PixelXDimension and
// PixelYDimension, an EXIF thumbnail (IFD1), an XMP subject and orientation,
// an IPTC caption and a colour profile (Adobe RGB, so that it is told apart
// from the sRGB that encoders assume). MetadataFaults and PixelFaults tell
// how a file written from it falls short.
#pragma once

#include "support/Pixels.h"
#include "support/QuadrantPicture.h"

#include <QtCore/QBuffer>
#include <QtCore/QByteArray>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtGui/QColorSpace>
#include <QtGui/QImage>
#include <QtGui/QImageReader>
#include <array>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace kavio::test {

// The photo upright, before it is stored turned.
constexpr QSize kPhotoUpright{48, 32};

// What a file holds, as ReadPhotoMetadata reads it.
struct PhotoMetadata {
    std::map<std::string, std::string> values;
    QByteArray profile;

    bool Has(const std::string& key) const { return values.count(key) > 0; }
    std::string Value(const std::string& key) const {
        const auto it = values.find(key);
        return it == values.end() ? std::string() : it->second;
    }
    // Whether a key of the group ("Exif.Thumbnail.") is there.
    bool HasAny(const std::string& prefix) const {
        const auto it = values.lower_bound(prefix);
        return it != values.end() && it->first.rfind(prefix, 0) == 0;
    }
};

namespace camera_photo {

inline QByteArray Jpeg(const QImage& image) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "JPEG", 95)) throw std::runtime_error("the fixture's JPEG was not encoded");
    return buffer.data();
}

// Runs exiv2 with the arguments; its standard output, or throws.
inline QByteArray Exiv2Tool(const QStringList& arguments, bool mayFail = false) {
    QProcess tool;
    tool.start(QStringLiteral("exiv2"), arguments);
    if (!tool.waitForFinished(30000) || tool.exitStatus() != QProcess::NormalExit) {
        throw std::runtime_error("exiv2 did not run");
    }
    if (tool.exitCode() != 0 && !mayFail) {
        throw std::runtime_error("exiv2 " + arguments.join(QLatin1Char(' ')).toStdString() + ": " +
                                 tool.readAllStandardError().toStdString());
    }
    return tool.readAllStandardOutput();
}

inline void WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush()) {
        throw std::runtime_error("the fixture could not be written");
    }
}

} // namespace camera_photo

// The upright picture of the photo.
inline QImage UprightPhoto() { return QuadrantImage(kPhotoUpright.width(), kPhotoUpright.height()); }

// The photo's colour profile.
inline QByteArray CameraPhotoProfile() { return QColorSpace(QColorSpace::AdobeRgb).iccProfile(); }

// Writes the photo to the path, stored for the orientation (1 to 8).
inline void WriteCameraPhoto(const QString& path, int orientation) {
    const QImage stored = StoredForOrientation(UprightPhoto(), orientation);
    camera_photo::WriteBytes(path, camera_photo::Jpeg(stored));
    QStringList set;
    for (const QString& command : {
             QStringLiteral("set Exif.Image.Make Ascii Kavio Optics"),
             QStringLiteral("set Exif.Image.Model Ascii KX-7"),
             QStringLiteral("set Exif.Image.Orientation Short %1").arg(orientation),
             QStringLiteral("set Exif.Image.Copyright Ascii Hana Mori"),
             QStringLiteral("set Exif.Photo.DateTimeOriginal Ascii 2023:08:14 09:41:27"),
             QStringLiteral("set Exif.Photo.PixelXDimension Long %1").arg(stored.width()),
             QStringLiteral("set Exif.Photo.PixelYDimension Long %1").arg(stored.height()),
             QStringLiteral("set Xmp.dc.subject harbour"),
             QStringLiteral("set Xmp.tiff.Orientation %1").arg(orientation),
             QStringLiteral("set Iptc.Application2.Caption String Boats at dawn"),
         }) {
        set << QStringLiteral("-M") << command;
    }
    camera_photo::Exiv2Tool(set << QStringLiteral("modify") << path);
    // The thumbnail and the profile go in from files beside the photo named
    // as exiv2 looks for them.
    const QFileInfo info(path);
    const QString base = info.dir().filePath(info.completeBaseName());
    camera_photo::WriteBytes(base + QStringLiteral("-thumb.jpg"), camera_photo::Jpeg(stored.scaled(stored.size() / 4)));
    camera_photo::WriteBytes(base + QStringLiteral(".icc"), CameraPhotoProfile());
    camera_photo::Exiv2Tool({QStringLiteral("-it"), QStringLiteral("insert"), path});
    camera_photo::Exiv2Tool({QStringLiteral("-iC"), QStringLiteral("insert"), path});
    QFile::remove(base + QStringLiteral("-thumb.jpg"));
    QFile::remove(base + QStringLiteral(".icc"));
}

// What exiv2 reads from a file: every EXIF, IPTC and XMP key with its plain
// value (a key found twice keeps its first) and the colour profile. A file
// exiv2 cannot read holds nothing.
inline PhotoMetadata ReadPhotoMetadata(const QString& path) {
    PhotoMetadata out;
    const QByteArray listed = camera_photo::Exiv2Tool({QStringLiteral("-PEIXkv"), path}, true);
    for (const QByteArray& line : listed.split('\n')) {
        const QByteArray trimmed = line.trimmed();
        if (trimmed.isEmpty()) continue;
        const qsizetype gap = trimmed.indexOf(' ');
        const QByteArray key = gap < 0 ? trimmed : trimmed.left(gap);
        const QByteArray value = gap < 0 ? QByteArray() : trimmed.mid(gap).trimmed();
        out.values.emplace(key.toStdString(), value.toStdString());
    }
    out.profile = camera_photo::Exiv2Tool({QStringLiteral("-pC"), path}, true);
    return out;
}

// The colour of each quadrant's centre in an image of the photo's layout,
// in the order top left, top right, bottom left, bottom right.
inline std::array<QColor, 4> QuadrantColours(const QImage& image) {
    const int w = image.width(), h = image.height();
    return {QColor(image.pixel(w / 4, h / 4)), QColor(image.pixel(3 * w / 4, h / 4)),
            QColor(image.pixel(w / 4, 3 * h / 4)), QColor(image.pixel(3 * w / 4, 3 * h / 4))};
}

// The file's first image as stored (no orientation applied).
inline QImage StoredImage(const QString& path) {
    QImageReader reader(path);
    reader.setAutoTransform(false);
    return reader.read();
}

// How the pixels stored in the file differ from `expected` (its size, the
// colours of its quadrants, JPEG's losses allowed); empty when they do not.
inline std::vector<std::string> PixelFaults(const QString& path, const QImage& expected) {
    const QImage stored = StoredImage(path);
    if (stored.size() != expected.size()) {
        return {"stored " + std::to_string(stored.width()) + " x " + std::to_string(stored.height())};
    }
    std::vector<std::string> faults;
    const std::array<QColor, 4> got = QuadrantColours(stored), want = QuadrantColours(expected);
    for (size_t i = 0; i < got.size(); ++i) {
        if (!Near(got[i], want[i], 40)) {
            faults.push_back("quadrant " + std::to_string(i) + " " + got[i].name().toStdString());
        }
    }
    return faults;
}

// What a file of the photo's metadata holds, by its format.
struct PhotoHolds {
    bool exif = true, xmp = true, iptc = true, profile = true;
};
inline constexpr PhotoHolds kHoldsAll{};
inline constexpr PhotoHolds kHoldsNone{false, false, false, false};

// How the metadata of a file written upright from the photo, `size` pixels,
// differs from the photo's, mended: the photo's fields where the format
// holds them, Orientation 1, the size written, no EXIF thumbnail. Empty when
// all is right.
inline std::vector<std::string> MetadataFaults(const QString& path, QSize size, PhotoHolds holds) {
    const PhotoMetadata m = ReadPhotoMetadata(path);
    std::vector<std::string> faults;
    const auto want = [&](const std::string& key, const std::string& value) {
        if (m.Value(key) != value) faults.push_back(key + " is \"" + m.Value(key) + "\", not \"" + value + "\"");
    };
    if (holds.exif) {
        want("Exif.Image.Make", "Kavio Optics");
        want("Exif.Image.Model", "KX-7");
        want("Exif.Image.Copyright", "Hana Mori");
        want("Exif.Photo.DateTimeOriginal", "2023:08:14 09:41:27");
        want("Exif.Image.Orientation", "1");
        want("Exif.Photo.PixelXDimension", std::to_string(size.width()));
        want("Exif.Photo.PixelYDimension", std::to_string(size.height()));
        if (m.HasAny("Exif.Thumbnail.")) faults.push_back("the old EXIF thumbnail is there");
    } else if (m.HasAny("Exif.")) {
        faults.push_back("EXIF where the format holds none");
    }
    if (holds.xmp) {
        want("Xmp.dc.subject", "harbour");
        want("Xmp.tiff.Orientation", "1");
    }
    want("Iptc.Application2.Caption", holds.iptc ? "Boats at dawn" : "");
    if (m.profile != (holds.profile ? CameraPhotoProfile() : QByteArray())) {
        faults.push_back("a colour profile of " + std::to_string(m.profile.size()) + " bytes");
    }
    return faults;
}

} // namespace kavio::test
