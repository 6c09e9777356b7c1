// Reading a file's metadata through exiv2, as the rest of the imaging code
// needs it.
#pragma once

#include "runtime/Variant.h"

#include <QtCore/QSize>
#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <map>
#include <optional>

namespace kavio::imaging {

// What exiv2 found in a file. Groups map the property names to values:
// integers as Integer, rationals and floats as Double (0.008 s stays 0.008),
// texts as String, lists as their printed text "(\n    a,\n    b\n)".
struct ExifSnapshot {
    bool opened = false;          // exiv2 recognised the file
    QSize pixelSize;              // as exiv2 reports it (may be invalid)
    std::optional<int64_t> orientation;
    std::map<QString, Variant> tiff; // "{TIFF}": the descriptive tags of the main image
    std::map<QString, Variant> exif; // "{Exif}"
    std::map<QString, Variant> gps;  // "{GPS}": names without their "GPS" prefix
};

// Reads a file's EXIF metadata. Never raises: a file exiv2 cannot read gives
// `opened` false and empty groups.
ExifSnapshot ReadExif(const QString& path);
// The same for a path given as its bytes (a name that is no UTF-8 included).
ExifSnapshot ReadExifAt(const QByteArray& pathBytes);

// Only the orientation (0 when there is none or the file cannot be read).
int ReadExifOrientation(const QString& path);
// The same for a path given as its bytes (a name that is no UTF-8 included).
int ReadExifOrientationAt(const QByteArray& pathBytes);

// The printed text of a list, in the form the property dictionaries use.
QString PrintedList(const QStringList& items);

} // namespace kavio::imaging
