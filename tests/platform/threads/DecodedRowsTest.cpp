// A picture file decoded once with a reduced copy made from its rows as they
// arrive: the picture has the pixels of the general reader, the copy is that
// picture reduced by area and grows in eighths while the decode runs; files
// the row decoders do not take, and damaged ones, are read the general way.
#include "../imaging/ImagingFixtures.h"

#include "platform/imaging/AreaReduce.h"
#include "platform/imaging/DecodedRows.h"
#include "platform/imaging/ImageFile.h"
#include "support/DecodeLog.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImageWriter>
#include <QtGui/QPainter>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <mutex>

namespace kavio {
namespace {

// A picture with detail in every part: a reduction in the wrong place or of
// the wrong rows shows.
QImage Detailed(int w, int h) {
    QImage image = test::QuadrantImage(w, h).convertToFormat(QImage::Format_ARGB32);
    QPainter p(&image);
    for (int i = 0; i < 12; ++i) p.fillRect(QRect(i * w / 12, i * h / 12, w / 10, h / 20), QColor(i * 20, 255 - i * 20, 90));
    return image;
}

QImage Premultiplied(const QImage& image) { return image.convertToFormat(QImage::Format_ARGB32_Premultiplied); }

// The mean difference of the components of two pictures of one size.
double MeanDifference(const QImage& a, const QImage& b) {
    const QImage x = Premultiplied(a), y = Premultiplied(b);
    double sum = 0;
    for (int r = 0; r < x.height(); ++r) {
        const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(r));
        const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(r));
        for (int c = 0; c < x.width(); ++c)
            sum += std::abs(qRed(p[c]) - qRed(q[c])) + std::abs(qGreen(p[c]) - qGreen(q[c])) +
                   std::abs(qBlue(p[c]) - qBlue(q[c])) + std::abs(qAlpha(p[c]) - qAlpha(q[c]));
    }
    return sum / (4.0 * x.width() * x.height());
}

class DecodedRowsTest : public ::testing::Test {
protected:
    QString Write(const QString& name, const QImage& image, bool progressive = false) {
        const QString path = dir.filePath(name);
        QImageWriter writer(path);
        writer.setQuality(90);
        writer.setProgressiveScanWrite(progressive);
        EXPECT_TRUE(writer.write(image)) << name.toStdString();
        return path;
    }
    QTemporaryDir dir;
};

TEST_F(DecodedRowsTest, ThePictureIsTheGeneralReadersAndTheCopyItsReductionFromOneDecode) {
    const QImage detailed = Detailed(803, 611);
    QImage palette = detailed.convertToFormat(QImage::Format_Indexed8);
    QImage keyed = palette;
    keyed.setColor(0, qRgba(0, 0, 0, 0)); // a palette with a transparent entry (tRNS)
    const struct {
        const char* name;
        QImage image;
        bool progressive;
        bool byRows; // taken by a row decoder (else read the general way)
    } cases[] = {
        {"rgb.png", detailed.convertToFormat(QImage::Format_RGB32), false, true},
        {"alpha.png", detailed, false, true},
        {"grey.png", detailed.convertToFormat(QImage::Format_Grayscale8), false, true},
        {"mono.png", detailed.convertToFormat(QImage::Format_Mono), false, true},
        {"palette.png", palette, false, true},
        {"keyed.png", keyed, false, true},
        {"deep.png", detailed.convertToFormat(QImage::Format_RGBA64), false, false},
        {"photo.jpg", detailed.convertToFormat(QImage::Format_RGB32), false, true},
        {"grey.jpg", detailed.convertToFormat(QImage::Format_Grayscale8), false, true},
        {"progressive.jpg", detailed.convertToFormat(QImage::Format_RGB32), true, true},
        {"picture.bmp", detailed.convertToFormat(QImage::Format_RGB32), false, false},
    };
    const QSize copySize(160, 122);
    for (const auto& c : cases) {
        const QString path = Write(QString::fromLatin1(c.name), c.image, c.progressive);
        const imaging::DecodedImage plain = imaging::DecodeFirstImage(FolderItem(path));
        ASSERT_FALSE(plain.image.isNull()) << c.name;

        test::DecodeLog log;
        std::mutex partialsMutex;
        std::vector<QImage> partials;
        imaging::PartialCopies partial;
        partial.pending = qRgb(1, 2, 3);
        partial.arrived = [&](const QImage& grown) {
            std::lock_guard lock(partialsMutex);
            partials.push_back(grown);
        };
        const imaging::DecodedWithCopy read =
            imaging::DecodeFirstImageWithCopy(FolderItem(path), [&](QSize) { return copySize; }, partial);
        EXPECT_EQ(log.Count(QFile::encodeName(path)), 1) << c.name << ": decoded once";

        ASSERT_FALSE(read.decoded.image.isNull()) << c.name;
        EXPECT_EQ(read.decoded.storedSize, plain.storedSize) << c.name;
        EXPECT_TRUE(Premultiplied(read.decoded.image) == Premultiplied(plain.image)) << c.name << ": the reader's pixels";
        if (!c.byRows) {
            EXPECT_TRUE(read.copy.isNull()) << c.name << ": the caller reduces the picture";
            EXPECT_TRUE(partials.empty()) << c.name;
            continue;
        }
        ASSERT_EQ(read.copy.size(), copySize) << c.name;
        EXPECT_LT(MeanDifference(read.copy, imaging::AreaReduce(Premultiplied(plain.image), copySize)), 1.0) << c.name;
        // Partial copies from the first eighth on, at most seven, each the
        // finished rows of the copy from the top and the colour pending
        // below, each further than the last.
        ASSERT_GE(partials.size(), 1u) << c.name;
        ASSERT_LE(partials.size(), 7u) << c.name;
        int first = 0;
        while (first < copySize.height() && partials.front().pixel(0, first) != qRgb(1, 2, 3)) ++first;
        EXPECT_GE(first, copySize.height() / 8) << c.name;
        int last = 0;
        for (const QImage& grown : partials) {
            ASSERT_EQ(grown.size(), copySize) << c.name;
            int done = 0;
            while (done < grown.height() &&
                   std::memcmp(grown.constScanLine(done), read.copy.constScanLine(done), size_t(grown.bytesPerLine())) == 0)
                ++done;
            EXPECT_GT(done, last) << c.name;
            last = done;
            for (int y = done; y < grown.height(); ++y)
                for (int x = 0; x < grown.width(); ++x)
                    ASSERT_EQ(grown.pixel(x, y), qRgb(1, 2, 3)) << c.name << " at " << x << "," << y;
        }
        EXPECT_LT(last, copySize.height()) << c.name << ": never whole";
    }
}

// The bytes of a file.
QByteArray BytesOf(const QString& path) {
    QFile in(path);
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}

QString WriteBytes(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    QFile out(path);
    if (out.open(QIODevice::WriteOnly)) out.write(bytes);
    return path;
}

TEST_F(DecodedRowsTest, AFileCutShortOrDamagedPartWayGivesTheRowsThatCouldBeRead) {
    const QImage detailed = Detailed(400, 300).convertToFormat(QImage::Format_RGB32);
    const QByteArray png = BytesOf(Write(QStringLiteral("whole.png"), detailed));
    const QByteArray jpeg = BytesOf(Write(QStringLiteral("whole.jpg"), detailed));
    const struct {
        const char* name;
        QByteArray bytes;
        QByteArray whole;
        bool filler; // the rows not read are kFillerColour (libjpeg has its own grey)
    } cases[] = {
        {"cut.png", png.left(png.size() / 2), png, true},
        {"flipped.png", QByteArray(png).replace(png.size() / 2, 8, QByteArray(8, '\x5a')), png, true},
        {"cut.jpg", jpeg.left(jpeg.size() / 2), jpeg, false},
    };
    for (const auto& c : cases) {
        const QString name = QString::fromLatin1(c.name);
        const QString path = WriteBytes(dir, name, c.bytes);
        const imaging::DecodedImage whole =
            imaging::DecodeFirstImageWithCopy(FolderItem(WriteBytes(dir, "whole-" + name, c.whole)), {}).decoded;
        ASSERT_FALSE(whole.damaged) << c.name;
        for (const bool withCopy : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (withCopy ? " with a copy" : " alone"));
            const imaging::DecodedWithCopy read = imaging::DecodeFirstImageWithCopy(
                FolderItem(path), withCopy ? std::function<QSize(QSize)>([](QSize) { return QSize(40, 30); }) : nullptr);
            ASSERT_FALSE(read.decoded.image.isNull());
            EXPECT_TRUE(read.decoded.damaged);
            EXPECT_FALSE(read.decoded.error.isEmpty());
            ASSERT_EQ(read.decoded.image.size(), QSize(400, 300));
            // The top rows as the whole file gives them.
            const QImage top = read.decoded.image.copy(0, 0, 400, 16).convertToFormat(QImage::Format_RGB32);
            EXPECT_TRUE(top == whole.image.copy(0, 0, 400, 16).convertToFormat(QImage::Format_RGB32));
            if (c.filler) {
                EXPECT_EQ(read.decoded.image.pixel(200, 299), imaging::kFillerColour);
            }
            EXPECT_EQ(read.copy.isNull(), !withCopy);
        }
    }
    // A small file, its compressed data all in one chunk of a few hundred
    // bytes, is read in small pieces: cut at half, it still gives its first
    // rows.
    QImage small(120, 90, QImage::Format_RGB32);
    {
        QPainter p(&small);
        for (int y = 0; y < small.height(); ++y) p.fillRect(0, y, 120, 1, QColor(y * 2, 255 - y * 2, y));
    }
    ASSERT_TRUE(small.save(dir.filePath(QStringLiteral("small.png")), "PNG")); // compressed as Qt does by default
    const QByteArray bytes = BytesOf(dir.filePath(QStringLiteral("small.png")));
    const imaging::DecodedImage cut =
        imaging::DecodeFirstImageWithCopy(FolderItem(WriteBytes(dir, "small-cut.png", bytes.left(bytes.size() / 2))), {})
            .decoded;
    ASSERT_LT(bytes.size(), 2000);
    ASSERT_FALSE(cut.image.isNull()) << bytes.size() << " bytes";
    EXPECT_TRUE(cut.damaged);
    EXPECT_TRUE(cut.image.copy(0, 0, 120, 10).convertToFormat(QImage::Format_RGB32) == small.copy(0, 0, 120, 10));
    EXPECT_EQ(cut.image.pixel(60, 89), imaging::kFillerColour);
}

TEST_F(DecodedRowsTest, FilesGivingNoRowAndSizesWithoutACopyAreTheGeneralReadersToo) {
    const QString whole = Write(QStringLiteral("whole.png"), Detailed(400, 300));
    const QByteArray bytes = BytesOf(whole);
    const struct {
        const char* name;
        QByteArray bytes;
    } damaged[] = {
        {"header.png", bytes.left(40)},
        {"text.png", QByteArray("not a picture")},
    };
    for (const auto& d : damaged) {
        const QString path = dir.filePath(QString::fromLatin1(d.name));
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(d.bytes);
        out.close();
        const imaging::DecodedImage plain = imaging::DecodeFirstImage(FolderItem(path));
        const imaging::DecodedWithCopy read =
            imaging::DecodeFirstImageWithCopy(FolderItem(path), [](QSize) { return QSize(40, 30); });
        EXPECT_EQ(read.decoded.image.isNull(), plain.image.isNull()) << d.name;
        EXPECT_TRUE(read.decoded.image == plain.image) << d.name;
        EXPECT_EQ(read.decoded.error.isEmpty(), plain.error.isEmpty()) << d.name;
        EXPECT_TRUE(read.copy.isNull()) << d.name;
    }
    // No copy of a size the picture cannot be reduced to.
    for (const QSize size : {QSize(), QSize(0, 10), QSize(401, 300), QSize(400, 301)}) {
        const imaging::DecodedWithCopy read = imaging::DecodeFirstImageWithCopy(FolderItem(whole), [&](QSize) { return size; });
        EXPECT_FALSE(read.decoded.image.isNull());
        EXPECT_TRUE(read.copy.isNull()) << size.width() << "x" << size.height();
    }
}

// Through the picture reader: the copy and its partial copies are turned
// upright with the picture, sized for its upright size, and keep its
// transparency as the picture does.
TEST_F(DecodedRowsTest, TheCopyIsUprightAndKeepsTransparencyAsThePicture) {
    const QImage upright = test::QuadrantImage(320, 200);
    const QString turned = Write(QStringLiteral("turned.jpg"), test::StoredForOrientation(upright, 6));
    test::WriteExif(turned, {{"Exif.Image.Orientation", "6"}});
    std::vector<Picture> partials;
    PictureCopyRequest request;
    QSize asked;
    request.size = [&](QSize picture) {
        asked = picture;
        return QSize(picture.width() / 4, picture.height() / 4);
    };
    request.partial = [&](const Picture& grown) { partials.push_back(grown); };
    Picture copy;
    const Picture picture = OSLib::OpenAsPictureWithCopy(FolderItem(turned), PictureFileReading::Upright, request, &copy);
    ASSERT_TRUE(picture && copy);
    EXPECT_EQ(asked, QSize(320, 200));
    EXPECT_TRUE(picture->Image() == OSLib::OpenAsPicture(FolderItem(turned), PictureFileReading::Upright)->Image());
    ASSERT_EQ(copy->Image().size(), QSize(80, 50));
    EXPECT_LT(MeanDifference(copy->Image(), imaging::AreaReduce(picture->Image(), QSize(80, 50))), 1.5);
    ASSERT_FALSE(partials.empty());
    for (const Picture& grown : partials) EXPECT_EQ(grown->Image().size(), QSize(80, 50));

    QImage clear(64, 48, QImage::Format_ARGB32);
    clear.fill(Qt::transparent);
    QPainter(&clear).fillRect(0, 0, 32, 48, QColor(200, 0, 0, 255));
    const QString alpha = Write(QStringLiteral("alpha.png"), clear);
    request.partial = {};
    request.size = [](QSize) { return QSize(16, 12); };
    for (const PictureFileReading reading : {PictureFileReading::Upright, PictureFileReading::AsStored}) {
        const Picture p = OSLib::OpenAsPictureWithCopy(FolderItem(alpha), reading, request, &copy);
        ASSERT_TRUE(p && copy);
        // Either way the picture keeps its transparency (a write may need
        // it; the screen draws it over white), and so does its copy.
        const bool stored = reading == PictureFileReading::AsStored;
        EXPECT_TRUE(p->HasAlphaChannel()) << stored;
        EXPECT_TRUE(copy->HasAlphaChannel()) << stored;
        EXPECT_EQ(qAlpha(copy->Image().pixel(14, 6)), 0) << stored;
        EXPECT_EQ(copy->Image().pixel(2, 6), qRgb(200, 0, 0)) << stored;
    }
}

} // namespace
} // namespace kavio
