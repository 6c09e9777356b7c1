// A JPEG with a small EXIF block written byte by byte, for tests that need
// EXIF without exiv2 (whose headers belong to the platform library alone)
// or a child process.
#pragma once

#include <QtCore/QBuffer>
#include <QtCore/QByteArray>
#include <QtCore/QtEndian>
#include <QtGui/QImage>

namespace kavio::test {

// The picture as a JPEG whose EXIF names the camera maker ("Make") and, with
// a denominator, holds an exposure time in its Exif block
// ("Exif.Photo.ExposureTime" = numerator/denominator).
inline QByteArray ExifJpeg(const QImage& image, const QByteArray& make, quint32 exposureNumerator = 0,
                           quint32 exposureDenominator = 0) {
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    // Little-endian TIFF: the header, IFD0 (Make, and the Exif block's
    // place), the maker's text, then the Exif block with its rational.
    const bool exposure = exposureDenominator != 0;
    const QByteArray text = make + '\0';
    const quint16 entries = exposure ? 2 : 1;
    const quint32 textAt = 8 + 2 + 12 * entries + 4;
    const quint32 exifAt = textAt + quint32(text.size());
    QByteArray tiff("II*\0\x08\0\0\0", 8);
    auto put16 = [&](quint16 v) { char b[2]; qToLittleEndian(v, b); tiff.append(b, 2); };
    auto put32 = [&](quint32 v) { char b[4]; qToLittleEndian(v, b); tiff.append(b, 4); };
    put16(entries);
    put16(0x010F); // Make, ASCII
    put16(2);
    put32(quint32(text.size()));
    put32(textAt);
    if (exposure) {
        put16(0x8769); // the Exif block, LONG
        put16(4);
        put32(1);
        put32(exifAt);
    }
    put32(0);
    tiff += text;
    if (exposure) {
        put16(1);
        put16(0x829A); // ExposureTime, RATIONAL
        put16(5);
        put32(1);
        put32(exifAt + 2 + 12 + 4);
        put32(0);
        put32(exposureNumerator);
        put32(exposureDenominator);
    }
    const QByteArray app1 = QByteArray("Exif\0\0", 6) + tiff;
    QByteArray segment("\xFF\xE1", 2);
    char length[2];
    qToBigEndian(quint16(app1.size() + 2), length);
    segment.append(length, 2);
    segment += app1;
    return jpeg.left(2) + segment + jpeg.mid(2);
}

} // namespace kavio::test
