// Our PNG writer: what comes back from the file is what was written, in
// every 32-bit format and at every quality; the picture's facts travel with
// it; a device that fails part-way is reported, and other formats still
// reach Qt's writer.
#include "platform/imaging/ImageEncoder.h"
#include "platform/imaging/PngEncoder.h"
#include "support/FillingDevice.h"
#include "support/IccFixture.h"

#include <QtCore/QBuffer>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QColorSpace>
#include <QtGui/QImageReader>
#include <gtest/gtest.h>

namespace kavio {
namespace {

// A picture with every kind of pixel: noise, flat runs, and (when asked)
// translucent and fully transparent ones.
QImage Sample(QImage::Format format, bool translucent) {
    // Filled as straight ARGB32, whose scan lines are plain QRgb values, and converted only at the
    // end, so every format starts from the same pixels.
    QImage image(67, 41, QImage::Format_ARGB32);
    quint32 r = 12345;
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // A fixed seed and wrapping unsigned arithmetic give the same noise on each run. The
            // step is taken for every pixel, used or not, so the sequence does not depend on the
            // translucent flag.
            r = r * 1103515245u + 12345u;
            // When translucent, columns 0 to 9 are fully transparent, 10 to 29 take a noisy alpha
            // from the top byte of r, and 30 to 66 are opaque.
            const int alpha = !translucent ? 255 : (x < 10 ? 0 : (x < 30 ? int(r >> 24) : 255));
            // The first eight rows are flat for the compressor to shorten; below them only red is
            // noise. Green ends at 66 * 3 = 198 and blue at 40 * 5 = 200, so neither passes 255.
            line[x] = y < 8 ? qRgba(200, 30, 90, alpha) : qRgba(int(r >> 8) & 255, x * 3, y * 5, alpha);
        }
    }
    // The conversion may lose something itself: RGB32 has no alpha, and premultiplying wipes the
    // colour where alpha is 0. Tests therefore compare with this result, not with the values set
    // above.
    return image.convertToFormat(format);
}

// Where a picture read back first differs from the one written, compared in
// the written one's format, or nothing.
QString FirstDifference(const QImage& back, const QImage& written) {
    // The loops run over the size of the picture read back, so the caller must check that the
    // sizes agree first: a null picture has no rows and would give the empty answer that means no
    // difference.
    const QImage x = back.convertToFormat(written.format()), &y = written;
    for (int row = 0; row < x.height(); ++row)
        for (int col = 0; col < x.width(); ++col)
            if (x.pixel(col, row) != y.pixel(col, row))
                return QStringLiteral("(%1, %2): %3 against %4")
                    .arg(col).arg(row).arg(x.pixel(col, row), 8, 16).arg(y.pixel(col, row), 8, 16);
    return QString();
}

// Nothing is asserted here. A file that cannot be read gives a null picture, which the caller's
// own checks have to catch.
QImage ReadBack(const QString& path) {
    QImageReader reader(path);
    return reader.read();
}

class PngEncoderTest : public ::testing::Test {
protected:
    // Each test has its own fixture and so its own temporary folder; equal file names in two tests
    // do not meet.
    QString Path(const QString& name) const { return dir_.filePath(name); }
    QTemporaryDir dir_;
};

TEST_F(PngEncoderTest, ThePixelsComeBackInEveryFormatAndQuality) {
    struct Case {
        QImage::Format format;
        bool translucent;
        bool alphaWritten;
    } cases[] = {
        {QImage::Format_RGB32, false, false},
        {QImage::Format_ARGB32, false, false},  // opaque: written without alpha
        {QImage::Format_ARGB32, true, true},
        {QImage::Format_ARGB32_Premultiplied, false, false},
        {QImage::Format_ARGB32_Premultiplied, true, true},
    };
    for (const Case& c : cases) {
        const QImage image = Sample(c.format, c.translucent);
        // WriteImageFile also serves formats that go to Qt's writer, so this makes sure the round
        // trip below is about our encoder.
        ASSERT_TRUE(imaging::PngEncoderTakes(image.format()));
        for (int quality : {-1, 0, 50, 100}) {
            const QString what = QStringLiteral("format %1, translucent %2, quality %3")
                                     .arg(int(c.format)).arg(c.translucent).arg(quality);
            const QString path = Path(QStringLiteral("p.png"));
            QString error;
            ASSERT_TRUE(imaging::WriteImageFile(image, path, "png", quality, &error)) << error.toStdString();
            const QImage back = ReadBack(path);
            // Fatal, because FirstDifference relies on equal sizes.
            ASSERT_EQ(back.size(), image.size()) << what.toStdString();
            EXPECT_EQ(back.hasAlphaChannel(), c.alphaWritten) << what.toStdString();
            // PNG stores straight alpha: a premultiplied picture comes back
            // when the read one is premultiplied again.
            EXPECT_EQ(FirstDifference(back, image).toStdString(), "") << what.toStdString();
        }
    }
}

TEST_F(PngEncoderTest, QualityHundredIsStoredAndTheDefaultCompresses) {
    const QImage image = Sample(QImage::Format_RGB32, false);
    ASSERT_TRUE(imaging::WriteImageFile(image, Path("stored.png"), "png", 100));
    ASSERT_TRUE(imaging::WriteImageFile(image, Path("default.png"), "png", -1));
    ASSERT_TRUE(imaging::WriteImageFile(image, Path("small.png"), "png", 0));
    // Three bytes a pixel, as RGB32 is written without alpha: 67 * 41 * 3 = 8241. A stored file
    // holds all of these plus its chunks, so it cannot be smaller.
    const qint64 raw = qint64(image.width()) * image.height() * 3;
    EXPECT_GE(QFile(Path("stored.png")).size(), raw) << "quality 100: no compression";
    EXPECT_LT(QFile(Path("default.png")).size(), raw);
    // Equal sizes are allowed: quality 0 must not do worse than the default, but need not do
    // better on so small a picture.
    EXPECT_LE(QFile(Path("small.png")).size(), QFile(Path("default.png")).size());
}

TEST_F(PngEncoderTest, ResolutionOffsetProfileAndTextsTravelWithThePicture) {
    QImage image = Sample(QImage::Format_ARGB32_Premultiplied, true);
    image.setDotsPerMeterX(11811); // 300 dpi
    // About 150 dpi, unlike the horizontal value, so that swapped axes would show. PNG keeps whole
    // dots per metre, hence the exact comparison below.
    image.setDotsPerMeterY(5906);
    // The negative coordinate checks that the sign survives as well.
    image.setOffset(QPoint(7, -3));
    image.setColorSpace(QColorSpace(QColorSpace::DisplayP3));
    image.setText(QStringLiteral("Title"), QStringLiteral("Harbour at dusk"));
    // Japanese characters do not fit the Latin-1 of PNG's plain text chunk, so this text needs the
    // UTF-8 kind, while the title above would fit either.
    image.setText(QStringLiteral("Comment"), QStringLiteral("夕暮れの港 — café"));
    ASSERT_TRUE(imaging::WriteImageFile(image, Path("facts.png"), "png", -1));
    const QImage back = ReadBack(Path("facts.png"));
    EXPECT_EQ(back.dotsPerMeterX(), 11811);
    EXPECT_EQ(back.dotsPerMeterY(), 5906);
    EXPECT_EQ(back.offset(), QPoint(7, -3));
    EXPECT_EQ(back.colorSpace(), QColorSpace(QColorSpace::DisplayP3));
    EXPECT_EQ(back.text(QStringLiteral("Title")), QStringLiteral("Harbour at dusk"));
    EXPECT_EQ(back.text(QStringLiteral("Comment")), QStringLiteral("夕暮れの港 — café"));
}

TEST_F(PngEncoderTest, APhotoWithTheCommonFaultySrgbProfileIsWrittenWithItsProfile) {
    // A camera's JPEG carrying the 1998 sRGB profile, which libpng refuses
    // to write as "known incorrect".
    const QByteArray profile = test::KnownFaultySrgbProfile();
    ASSERT_EQ(profile.size(), 3144);
    const QColorSpace space = QColorSpace::fromIccProfile(profile);
    ASSERT_TRUE(space.isValid());
    EXPECT_EQ(space.description(), QStringLiteral("sRGB IEC61966-2.1"));
    QImage photo = Sample(QImage::Format_RGB32, false);
    photo.setColorSpace(space);
    // JPEG changes the pixels, so from here on only size and profile are compared.
    ASSERT_TRUE(photo.save(Path("photo.jpg"), "JPEG"));
    const QImage decoded = ReadBack(Path("photo.jpg"));
    // Settles that the profile survived the JPEG step; a mismatch further down then belongs to the
    // PNG step.
    ASSERT_EQ(decoded.colorSpace().iccProfile(), profile);

    for (const QImage::Format format : {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied}) {
        SCOPED_TRACE(int(format));
        QString error;
        ASSERT_TRUE(imaging::WriteImageFile(decoded.convertToFormat(format), Path("photo.png"), "png", -1, &error))
            << error.toStdString();
        const QImage back = ReadBack(Path("photo.png"));
        EXPECT_EQ(back.size(), decoded.size());
        EXPECT_EQ(back.colorSpace().iccProfile(), profile) << "written as it came";
    }
}

using test::FillingDevice;

TEST_F(PngEncoderTest, ADeviceThatFailsPartWayIsReported) {
    const QImage image = Sample(QImage::Format_ARGB32_Premultiplied, true);
    // The room runs out at different stages: at the first byte, right after the 8-byte PNG
    // signature, and further into the file. The picture has to encode to more than 2000 bytes for
    // the last case to fail.
    for (qint64 room : {0, 8, 100, 2000}) {
        FillingDevice device(room);
        QString error;
        EXPECT_FALSE(imaging::EncodePng(image, &device, -1, &error)) << room;
        EXPECT_EQ(error, QStringLiteral("No space left on device")) << room;
    }
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    // The same picture succeeds on a device with room, so the failures above come from the device.
    // A null error pointer is accepted here.
    EXPECT_TRUE(imaging::EncodePng(image, &buffer, -1, nullptr));
    QString error;
    // Called directly, the encoder refuses a format it does not take; WriteImageFile, in the next
    // test, still writes the same format.
    EXPECT_FALSE(imaging::EncodePng(Sample(QImage::Format_RGB888, false), &buffer, -1, &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST_F(PngEncoderTest, OtherFormatsStillReachQtsWriter) {
    for (QImage::Format format : {QImage::Format_Grayscale8, QImage::Format_RGB888, QImage::Format_RGBA64}) {
        const QImage image = Sample(format, false);
        EXPECT_FALSE(imaging::PngEncoderTakes(format));
        ASSERT_TRUE(imaging::WriteImageFile(image, Path("other.png"), "png", -1)) << int(format);
        const QImage back = ReadBack(Path("other.png"));
        // The reader may choose another format than the one written, so both sides are brought to
        // RGB32 before they are compared.
        EXPECT_EQ(back.convertToFormat(QImage::Format_RGB32), image.convertToFormat(QImage::Format_RGB32))
            << int(format);
    }
}

} // namespace
} // namespace kavio
