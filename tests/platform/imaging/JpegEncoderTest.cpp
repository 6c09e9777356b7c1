// Our JPEG writer beside Qt's: a picture of one band is the same file byte
// for byte (its resolution, profile and texts included); a picture of many
// bands, joined by restart markers, decodes to exactly the pixels of Qt's
// file and is the same bytes on one thread as on many; the picture's facts
// reach the joined file's header; a failing device is reported.
#include "platform/imaging/ImageEncoder.h"
#include "platform/imaging/JpegEncoder.h"
#include "platform/imaging/PixelPool.h"
#include "support/FillingDevice.h"
#include "support/IccFixture.h"

#include <QtCore/QBuffer>
#include <QtGui/QColorSpace>
#include <QtGui/QImageReader>
#include <QtGui/QImageWriter>
#include <gtest/gtest.h>

namespace kavio {
namespace {

// A photo-like RGB32 picture: smooth gradients (long runs the DC prediction
// carries across a restart) with noise and a sharp block.
QImage Photo(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    quint32 r = 4242;
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            r = r * 1103515245u + 12345u;
            const int n = int(r >> 28);
            line[x] = (x / 40 + y / 40) % 7 == 0 ? qRgb(250, 20, 40)
                                                  : qRgb((x * 255 / w + n) & 255, (y * 255 / h) & 255, (x + y + n) & 255);
        }
    }
    image.setDotsPerMeterX(11811); // 300 dpi
    image.setDotsPerMeterY(11811);
    return image;
}

QByteArray Ours(const QImage& image, int quality) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QString error;
    EXPECT_TRUE(imaging::EncodeJpeg(image, &buffer, quality, &error)) << error.toStdString();
    return buffer.data();
}

QByteArray Qts(const QImage& image, int quality) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(quality);
    EXPECT_TRUE(writer.write(image)) << writer.errorString().toStdString();
    return buffer.data();
}

QImage Decoded(const QByteArray& bytes) {
    QImage image = QImage::fromData(bytes, "JPEG");
    EXPECT_FALSE(image.isNull());
    return image;
}

TEST(JpegEncoderTest, OneBandIsQtsFileByteForByte) {
    QImage image = Photo(203, 117);
    image.setText(QStringLiteral("Description"), QStringLiteral("a bridge at dusk, 夕暮れ"));
    image.setText(QStringLiteral("Author"), QStringLiteral("kavio"));
    image.setColorSpace(QColorSpace::fromIccProfile(test::KnownFaultySrgbProfile()));
    ASSERT_LT(image.height(), imaging::JpegBandRows(image.width()));
    for (const int quality : {-1, 0, 40, 90, 100}) EXPECT_EQ(Ours(image, quality), Qts(image, quality)) << quality;
    // Dots per centimetre where that is the closer whole number.
    image.setDotsPerMeterX(3900);
    image.setDotsPerMeterY(4000);
    EXPECT_EQ(Ours(image, 90), Qts(image, 90));
}

TEST(JpegEncoderTest, BandsJoinedByRestartsDecodeToQtsPixelsOnAnyThreads) {
    // Widths that leave part of an MCU, heights that end within a band and
    // on a band's edge.
    for (const QSize size : {QSize(1003, 2500), QSize(640, 4 * imaging::JpegBandRows(640)), QSize(4100, 700)}) {
        const QImage image = Photo(size.width(), size.height());
        ASSERT_GT(size.height(), imaging::JpegBandRows(size.width())) << size.width();
        const QByteArray many = [&] {
            imaging::PixelPool::ScopedLimits tiny(imaging::PixelPool::Limits{0, 1, 1});
            return Ours(image, 90);
        }();
        const QByteArray one = [&] {
            imaging::PixelPool::ScopedLimits single(imaging::PixelPool::Limits{1, imaging::PixelPool::Limits().parallelFrom, 0});
            return Ours(image, 90);
        }();
        EXPECT_EQ(many, one) << size.width();
        EXPECT_TRUE(many.contains(QByteArray("\xff\xdd\x00\x04", 4))) << "no restart interval";
        EXPECT_EQ(Decoded(many), Decoded(Qts(image, 90))) << size.width() << " × " << size.height();
    }
}

TEST(JpegEncoderTest, TheJoinedFileKeepsThePicturesFacts) {
    QImage image = Photo(700, 3 * imaging::JpegBandRows(700) + 5);
    image.setText(QStringLiteral("Description"), QStringLiteral("three bands"));
    const QByteArray profile = test::KnownFaultySrgbProfile();
    image.setColorSpace(QColorSpace::fromIccProfile(profile));
    QBuffer buffer;
    buffer.setData(Ours(image, 75));
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "jpeg");
    EXPECT_EQ(reader.size(), image.size());
    EXPECT_EQ(reader.text(QStringLiteral("Description")), QStringLiteral("three bands"));
    const QImage back = reader.read();
    ASSERT_FALSE(back.isNull()) << reader.errorString().toStdString();
    EXPECT_EQ(back.colorSpace().iccProfile(), profile);
    EXPECT_EQ(back.dotsPerMeterX(), image.dotsPerMeterX());
}

using test::FillingDevice;

TEST(JpegEncoderTest, AFailingDeviceAndAnUntakenFormatAreReported) {
    const QImage image = Photo(300, 2 * imaging::JpegBandRows(300));
    for (const qint64 room : {0, 100, 5000}) {
        FillingDevice device(room);
        QString error;
        EXPECT_FALSE(imaging::EncodeJpeg(image, &device, 90, &error)) << room;
        EXPECT_EQ(error, QStringLiteral("No space left on device")) << room;
    }
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QString error;
    EXPECT_FALSE(imaging::EncodeJpeg(image.convertToFormat(QImage::Format_ARGB32), &buffer, 90, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(buffer.data().isEmpty());
}

} // namespace
} // namespace kavio
