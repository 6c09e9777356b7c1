/*
 * Makes small image files whose contents the tests know exactly, partly by changing files on disk
 * and partly by building bytes in memory. The EXIF writers open an existing file with exiv2, read
 * its metadata, change it and write it back. The TIFF and BMP builders size a zeroed buffer first
 * and then fill in little-endian fields by offset, so the offsets must agree with the sizes. The
 * CMYK JPEG goes through libjpeg's compressor in the order of calls that library requires.
 */
#include "ImagingFixtures.h"

#include "platform/imaging/Exiv2.h"

#include <QtCore/QFile>
#include <QtCore/QtEndian>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <vector>

// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>

namespace kavio::test {

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
void WriteExif(const QString& path, const std::map<std::string, std::string>& tags) {
    imaging::EnsureExiv2();
    Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
    // Read first, or writing back would drop the metadata the file already has.
    image->readMetadata();
    Exiv2::ExifData& data = image->exifData();
    // Indexing adds a missing tag and replaces the value of an existing one.
    for (const auto& [key, value] : tags) data[key] = value;
    image->writeMetadata();
}

void WriteSignedOrientation(const QString& path, int value) {
    imaging::EnsureExiv2();
    Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
    image->readMetadata();
    // Assigning by key, as WriteExif() does, would use the tag's default type, which is unsigned;
    // the value is therefore made as a signed short by hand.
    Exiv2::Value::AutoPtr v = Exiv2::Value::create(Exiv2::signedShort);
    v->read(std::to_string(value));
    // add() appends without looking for an existing tag, so the file should not have an
    // orientation yet. It copies the value, and `v` keeps its own.
    image->exifData().add(Exiv2::ExifKey("Exif.Image.Orientation"), v.get());
    image->writeMetadata();
}
#pragma GCC diagnostic pop

namespace {
// Both helpers overwrite bytes in place without a bounds check, so the buffer must already reach
// past `at`.
void Put16(QByteArray& b, int at, uint16_t v) { qToLittleEndian(v, b.data() + at); }
void Put32(QByteArray& b, int at, uint32_t v) { qToLittleEndian(v, b.data() + at); }

// Appends one page (IFD, bits-per-sample block, pixels) at the end of `b`;
// answers the IFD's offset and leaves the next-IFD field at `*nextField`.
uint32_t AppendPage(QByteArray& b, int w, int h, QColor c, int* nextField) {
    // TIFF wants a directory to begin at an even offset, and a page with an odd number of pixel
    // bytes would end on an odd one.
    if (b.size() % 2) b.append('\0');
    // Must equal the number of entry() calls below, since the offsets after the directory are
    // worked out from it.
    const int entries = 9;
    const int ifd = int(b.size());
    // Two bytes of count, twelve for each entry and four for the next-IFD field. For a first page
    // at 8 this gives 8 + 2 + 108 + 4 = 122, and the pixels begin at 128.
    const int bps = ifd + 2 + entries * 12 + 4;
    const int data = bps + 6;
    b.append(QByteArray(data - ifd + w * h * 3, '\0'));
    Put16(b, ifd, entries);
    int e = ifd + 2;
    const auto entry = [&](uint16_t tag, uint16_t type, uint32_t count, uint32_t value) {
        Put16(b, e, tag);
        Put16(b, e + 2, type);
        Put32(b, e + 4, count);
        // A single short sits in the first two bytes of the four-byte value field; other values
        // fill it whole.
        if (type == 3 && count == 1) {
            Put16(b, e + 8, uint16_t(value));
        } else {
            Put32(b, e + 8, value);
        }
        e += 12;
    };
    // TIFF requires the entries in ascending order of tag.
    entry(256, 3, 1, uint32_t(w));
    entry(257, 3, 1, uint32_t(h));
    // Three shorts take six bytes and do not fit in the value field, so it holds their offset.
    entry(258, 3, 3, uint32_t(bps));
    entry(259, 3, 1, 1);
    entry(262, 3, 1, 2);
    entry(273, 4, 1, uint32_t(data));
    entry(277, 3, 1, 3);
    entry(278, 3, 1, uint32_t(h));
    entry(279, 4, 1, uint32_t(w * h * 3));
    *nextField = e;
    // Zero ends the chain of pages until TwoPageTiff() links another one here.
    Put32(b, e, 0);
    for (int i = 0; i < 3; ++i) Put16(b, bps + 2 * i, 8);
    for (int i = 0; i < w * h; ++i) {
        b[data + 3 * i] = char(c.red());
        b[data + 3 * i + 1] = char(c.green());
        b[data + 3 * i + 2] = char(c.blue());
    }
    return uint32_t(ifd);
}
} // namespace

QByteArray TwoPageTiff(int w1, int h1, QColor c1, int w2, int h2, QColor c2) {
    QByteArray b("II*\0\0\0\0\0", 8);
    int next = 0;
    // The page is appended while the argument is evaluated, before Put32() takes the buffer's
    // address, so a reallocation does no harm.
    Put32(b, 4, AppendPage(b, w1, h1, c1, &next));
    int last = 0;
    const uint32_t second = AppendPage(b, w2, h2, c2, &last);
    // `next` is an offset, not a pointer, so it still holds after the second page has made the
    // buffer grow.
    Put32(b, next, second);
    return b;
}

QByteArray CraftedBmp(int width, int height) {
    // The file stays at 118 bytes whatever size it declares, so a huge width and height cost no
    // memory here.
    QByteArray b(54 + 64, '\0');
    b[0] = 'B';
    b[1] = 'M';
    Put32(b, 2, uint32_t(b.size()));
    Put32(b, 10, 54);
    Put32(b, 14, 40);
    Put32(b, 18, uint32_t(width));
    Put32(b, 22, uint32_t(height));
    Put16(b, 26, 1);
    Put16(b, 28, 24);
    return b;
}

QByteArray CmykJpeg(int w, int h, const std::function<Inks(int x, int y)>& inks, const QByteArray& profile) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr errors;
    // libjpeg needs its error handler before the compressor is created. The standard one ends the
    // process on a fatal error.
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &out, &size);
    cinfo.image_width = JDIMENSION(w);
    cinfo.image_height = JDIMENSION(h);
    cinfo.input_components = 4;
    cinfo.in_color_space = JCS_CMYK;
    // The defaults depend on in_color_space, so that has to be set before.
    jpeg_set_defaults(&cinfo);
    jpeg_set_colorspace(&cinfo, JCS_CMYK); // with Adobe's marker
    jpeg_set_quality(&cinfo, 98, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    // The profile goes in as markers, which must follow the start of compression and precede the
    // first row.
    if (!profile.isEmpty())
        jpeg_write_icc_profile(&cinfo, reinterpret_cast<const JOCTET*>(profile.constData()), unsigned(profile.size()));
    std::vector<JSAMPLE> row(size_t(w) * 4);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const Inks i = inks(x, y);
            JSAMPLE* p = row.data() + size_t(x) * 4;
            // Inverted: no ink is stored as 255, full ink as 0.
            p[0] = JSAMPLE(255 - i.c), p[1] = JSAMPLE(255 - i.m), p[2] = JSAMPLE(255 - i.y), p[3] = JSAMPLE(255 - i.k);
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    // Copies the bytes, so libjpeg's malloc'ed buffer can be freed next. `size` is final once
    // compression has finished.
    QByteArray bytes(reinterpret_cast<const char*>(out), qsizetype(size));
    std::free(out);
    return bytes;
}

} // namespace kavio::test
