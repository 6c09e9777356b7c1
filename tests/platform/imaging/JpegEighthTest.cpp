/*
 * Checks the fast JPEG reading at an eighth of the size against a full picture scaled down
 * smoothly. Pictures are painted and encoded in memory, written into a temporary folder, decoded
 * for a given box and compared by signal-to-noise ratio. Inputs the fast way refuses must give a
 * null image, and the thumbnail maker is then asked for the same files to show that it still
 * delivers. The last test does the same for a photo stored turned.
 */
#include "platform/desktop/ThumbnailService.h"
#include "platform/imaging/JpegEighth.h"

#include "ImagingFixtures.h"

#include <QtCore/QBuffer>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImageWriter>
#include <QtGui/QPainter>
#include <gtest/gtest.h>
#include <cmath>

using namespace kavio;

namespace {

QByteArray Encode(const QImage& image, bool progressive) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(90);
    writer.setProgressiveScanWrite(progressive);
    // EXPECT rather than ASSERT, because ASSERT returns without a value and so cannot stand in a
    // function that returns one.
    EXPECT_TRUE(writer.write(image));
    return bytes;
}

// Quadrants plus a soft gradient, so that the picture has detail in it.
QImage Photo(int w, int h) {
    QImage image = test::QuadrantImage(w, h).convertToFormat(QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient g(0, 0, w, h);
    g.setColorAt(0, QColor(255, 255, 255, 60));
    g.setColorAt(1, QColor(0, 0, 0, 60));
    p.fillRect(image.rect(), g);
    return image;
}

// Peak signal-to-noise ratio of two pictures of one size, in dB.
double Psnr(const QImage& a, const QImage& b) {
    // Both are brought to 32-bit pixels so the rows can be read as QRgb. Loops run over the first
    // picture's size, so the second must be as large.
    const QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    for (int r = 0; r < x.height(); ++r) {
        const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(r));
        const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(r));
        for (int c = 0; c < x.width(); ++c) {
            for (int d : {qRed(p[c]) - qRed(q[c]), qGreen(p[c]) - qGreen(q[c]), qBlue(p[c]) - qBlue(q[c])}) sum += d * d;
        }
    }
    const double mse = sum / (3.0 * x.width() * x.height());
    // Equal pictures have no error to divide by and get 99. The 30 dB asked for in the tests is a
    // mean squared error of about 65, or some 8 levels of 255.
    return mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
}

// The position of the n-th start-of-scan marker (0-based), or -1.
qsizetype ScanStart(const QByteArray& jpeg, int n) {
    qsizetype at = 0;
    for (int i = 0; i <= n; ++i) {
        // Searching from at + 1 steps past the marker just found. Compressed data cannot imitate
        // one, as JPEG puts a zero after a data byte ff.
        at = jpeg.indexOf("\xff\xda", at + 1);
        if (at < 0) return -1;
    }
    return at;
}

class JpegEighth : public ::testing::Test {
protected:
    // Answers the path as native bytes, the form the decoder takes. A name used again is written
    // over.
    QByteArray Write(const QString& name, const QByteArray& bytes) {
        const QString path = dir_.filePath(name);
        EXPECT_TRUE(test::WriteAll(path, bytes));
        return QFile::encodeName(path);
    }
    QTemporaryDir dir_;
};

} // namespace

TEST_F(JpegEighth, ProgressiveAndBaselineGiveTheScaledPicture) {
    const QImage photo = Photo(2048, 1536);
    // 2048 / 8 = 256 and 1536 / 8 = 192, so for box 256 the eighth is already the final size.
    const QImage reference = photo.scaled(256, 192, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    for (bool progressive : {true, false}) {
        const QImage image = imaging::DecodeJpegEighth(Write("photo.jpg", Encode(photo, progressive)), 256);
        ASSERT_EQ(image.size(), QSize(256, 192)) << progressive;
        EXPECT_GT(Psnr(image, reference), 30.0) << progressive;
        // The middle of the top left quarter, well away from the borders where scaling mixes
        // colours.
        EXPECT_EQ(image.pixelColor(64, 48).red() > 150, true) << progressive; // the red quadrant
        // A smaller box: an eighth, then smoothly down.
        EXPECT_EQ(imaging::DecodeJpegEighth(Write("photo.jpg", Encode(photo, progressive)), 100).size(),
                  QSize(100, 75));
    }
    // Grey pictures stay grey.
    const QImage grey = imaging::DecodeJpegEighth(
        Write("grey.jpg", Encode(photo.convertToFormat(QImage::Format_Grayscale8), true)), 128);
    // Box 128 is again smaller than the eighth, 256 × 192, and halves it.
    ASSERT_EQ(grey.size(), QSize(128, 96));
    EXPECT_TRUE(grey.allGray());
}

TEST_F(JpegEighth, AProgressiveFileIsReadOnlyUpToItsDcScan) {
    const QImage photo = Photo(2048, 1536);
    QByteArray jpeg = Encode(photo, true);
    // Everything after the first scan (the DC values of all three components)
    // is overwritten; the end marker stays.
    const qsizetype second = ScanStart(jpeg, 1);
    ASSERT_GT(second, 0);
    // Makes sure that the overwriting below destroys more than half of the file.
    ASSERT_LT(second, jpeg.size() / 2); // the DC scan is a small part of the file
    // Stops two bytes short to spare the end marker. The filler is not ff, so it forms no marker;
    // a decoder that read on would take in garbage and miss the ratio below.
    for (qsizetype i = second; i < jpeg.size() - 2; ++i) jpeg[i] = char(0x5a);
    const QImage image = imaging::DecodeJpegEighth(Write("dc only.jpg", jpeg), 256);
    ASSERT_EQ(image.size(), QSize(256, 192));
    EXPECT_GT(Psnr(image, photo.scaled(256, 192, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)), 30.0);
}

TEST_F(JpegEighth, RefusesWhatItCannotDoWellAndTheThumbnailStillComes) {
    const QImage photo = Photo(1024, 768);
    struct Case {
        const char* what;
        QString name;
        QByteArray bytes;
        // The box is part of each case: an eighth of 1024 is 128, so 129 is the smallest box that
        // the fast way must refuse.
        int box;
    };
    QByteArray png;
    {
        // In its own block, so the buffer is closed before `png` is used.
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        photo.save(&buffer, "PNG");
    }
    const QByteArray jpeg = Encode(photo, true);
    const Case cases[] = {
        {"an eighth smaller than the box", "small.jpg", jpeg, 129},
        {"not a JPEG", "picture.png", png, 64},
        {"cut inside its header", "cut.jpg", jpeg.left(ScanStart(jpeg, 0) - 40), 64},
        {"no file at all", "missing.jpg", QByteArray(), 64},
    };
    for (const Case& c : cases) {
        QByteArray path = QFile::encodeName(dir_.filePath(c.name));
        // The case without bytes writes nothing, so its path leads to no file.
        if (!c.bytes.isEmpty()) path = Write(c.name, c.bytes);
        EXPECT_TRUE(imaging::DecodeJpegEighth(path, c.box).isNull()) << c.what;
    }
    // The thumbnail maker goes on with the general reader.
    const FolderItem small = FolderItem::FromNativeBytes(Write("small.jpg", jpeg));
    // The height comes from 129 × 768 / 1024 = 96.75, cut to 96.
    EXPECT_EQ(MakeThumbnailImage(small, 129).size(), QSize(129, 96));
    EXPECT_EQ(MakeThumbnailImage(FolderItem::FromNativeBytes(Write("picture.png", png)), 64).size(), QSize(64, 48));
}

TEST_F(JpegEighth, TheThumbnailIsUprightByTheFilesOrientation) {
    // Stored turned for orientation 6; upright it shows the reference quadrants.
    const QImage upright = Photo(1536, 2048);
    const QString path = QFile::decodeName(Write("turned.jpg", Encode(test::StoredForOrientation(upright, 6), true)));
    // Added after encoding, because it changes the file on disk; the pixels were stored turned to
    // match this tag.
    test::WriteExif(path, {{"Exif.Image.Orientation", "6"}});
    const QImage thumb = MakeThumbnailImage(FolderItem(path), 256);
    // Taller than wide: without the turn the 2048 × 1536 stored pixels would give 256 × 192.
    ASSERT_EQ(thumb.size(), QSize(192, 256));
    EXPECT_GT(Psnr(thumb, upright.scaled(192, 256, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)), 30.0);
}

