// Small generated image files for the imaging tests: pictures with known
// quadrant colours, EXIF written by exiv2, a two-page TIFF and crafted headers.
#pragma once

#include "support/IccFixture.h"
#include "support/QuadrantPicture.h"
#include "support/TestSupport.h"

#include <QtCore/QByteArray>
#include <cstdint>
#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtGui/QImage>
#include <functional>
#include <map>
#include <string>

namespace kavio::test {

// Writes EXIF tags with exiv2; values are exiv2's text forms ("1/125",
// "35/1 40/1 30/1", "Kavio"), each read as the key's default type.
void WriteExif(const QString& path, const std::map<std::string, std::string>& tags);
// Writes an Orientation tag of the signed short type (for negative values).
void WriteSignedOrientation(const QString& path, int value);

// A two-page uncompressed RGB TIFF: page 1 w1 × h1 of colour c1, page 2 of c2.
QByteArray TwoPageTiff(int w1, int h1, QColor c1, int w2, int h2, QColor c2);

// A BMP header (and a few pixel bytes) that declares width × height.
QByteArray CraftedBmp(int width, int height);

// A CMYK JPEG of w × h with the inks `inks` gives each pixel, stored as
// Adobe's files store them (inverted, with Adobe's marker), embedding
// `profile` (none when empty). Quality 98.
QByteArray CmykJpeg(int w, int h, const std::function<Inks(int x, int y)>& inks, const QByteArray& profile);

} // namespace kavio::test
