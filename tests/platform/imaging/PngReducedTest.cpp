// A PNG decoded straight to a smaller size: for every kind of PNG the
// area reduction of the picture the general reader gives, and a refusal
// (with a reason) for whatever it cannot reduce.
#include "platform/imaging/AreaReduce.h"
#include "platform/imaging/PngReduced.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImageReader>
#include <QtGui/QPainter>
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace kavio::imaging {
namespace {

// Bands of colour, a soft gradient and a half-transparent disc: detail for
// the reduction to average, alpha that varies.
QImage Scene(int w, int h) {
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    // Bars three pixels wide with gaps of four. The remainder keeps the hue within 0 to 359: at x
    // = 77, 385 becomes 25.
    for (int x = 0; x < w; x += 7) p.fillRect(x, 0, 3, h, QColor::fromHsv((x * 5) % 360, 200, 230));
    QLinearGradient g(0, 0, w, h);
    // Alpha rises from 40 to 200 across the diagonal, so the gaps between the opaque bars end up
    // translucent to varying degrees.
    g.setColorAt(0, QColor(255, 255, 255, 40));
    g.setColorAt(1, QColor(0, 0, 80, 200));
    p.fillRect(image.rect(), g);
    p.setBrush(QColor(20, 200, 60, 128));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPoint(w / 2, h / 2), w / 3, h / 3);
    return image;
}

// An interlaced 8-bit RGB PNG of the image (Qt's writer does not interlace).
bool WriteInterlaced(const QString& path, const QImage& image) {
    // RGB888 rows are packed red, green, blue bytes, the layout libpng expects for 8-bit RGB, so
    // they can be handed over without a copy. Alpha is dropped.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    std::FILE* f = std::fopen(QFile::encodeName(path).constData(), "wb");
    if (!f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports an error by jumping back here, where setjmp then answers non-zero; the write
    // structures and the file are released on this path too.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, png_uint_32(rgb.width()), png_uint_32(rgb.height()), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_ADAM7, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<png_bytep> rows;
    // libpng wants non-const row pointers though it only reads them. They point into rgb, which
    // must stay alive and unchanged until the image is written.
    for (int y = 0; y < rgb.height(); ++y) rows.push_back(const_cast<png_bytep>(rgb.constScanLine(y)));
    // Adam7 goes over the picture in seven passes, so all rows are handed over at once; this call
    // runs the passes itself.
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Buffered bytes may reach the disk only at the close, so its result decides whether the file
    // counts as written.
    return std::fclose(f) == 0;
}

// The largest gap in any one channel, alpha included: (10, 20, 30, 255) against (12, 20, 29, 255)
// gives 2. It walks the size of a, so b must be at least as large.
int LargestDifference(const QImage& a, const QImage& b) {
    int largest = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            largest = std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    return largest;
}

// QSize division rounds to the nearest whole number: 301 × 211 becomes 100 × 70, and 120 × 90
// becomes 40 × 30.
QSize ThirdOf(QSize stored) { return stored / 3; }

TEST(PngReduced, EveryKindIsTheAreaReductionOfThePicture) {
    QTemporaryDir dir;
    // Neither side divides by three, so a reduced pixel covers about 3.01 stored ones each way and
    // the weights of partly covered pixels are tested too.
    const QImage scene = Scene(301, 211);
    QImage palette = scene.convertToFormat(QImage::Format_Indexed8);
    const struct {
        const char* what;
        QImage image;
        bool alpha;
        bool interlaced = false;
    } cases[] = {
        {"RGB", scene.convertToFormat(QImage::Format_RGB32), false},
        {"RGBA", scene, true},
        {"grey", scene.convertToFormat(QImage::Format_Grayscale8), false},
        {"palette with transparency", palette, true},
        {"one bit", scene.convertToFormat(QImage::Format_Mono), false},
        {"16 bits a component", scene.convertToFormat(QImage::Format_RGBA64), true},
        {"interlaced", scene.convertToFormat(QImage::Format_RGB32), false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = dir.filePath(QString::fromLatin1(c.what) + QStringLiteral(".png"));
        ASSERT_TRUE(c.interlaced ? WriteInterlaced(path, c.image) : c.image.save(path, "PNG"));
        // The decoder passes the stored size to the callback and reduces to the size it returns.
        const PngReduced reduced = DecodePngReduced(QFile::encodeName(path), &ThirdOf);
        ASSERT_FALSE(reduced.image.isNull()) << reduced.error.toStdString();
        EXPECT_EQ(reduced.storedSize, scene.size());
        EXPECT_EQ(reduced.hasAlpha, c.alpha);
        EXPECT_EQ(reduced.image.format(), QImage::Format_ARGB32_Premultiplied);
        // The reference takes the long way: a full decode by Qt's reader, then AreaReduce. Both
        // sides are premultiplied, and each channel may differ by up to 2.
        const QImage full = QImageReader(path).read().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        EXPECT_LE(LargestDifference(reduced.image, AreaReduce(full, ThirdOf(scene.size()))), 2);
    }
}

TEST(PngReduced, RefusesWhatItCannotReduceAndSaysWhy) {
    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("scene.png"));
    ASSERT_TRUE(Scene(120, 90).save(png, "PNG"));
    const QString jpeg = dir.filePath(QStringLiteral("scene.jpg"));
    ASSERT_TRUE(Scene(120, 90).save(jpeg, "JPEG"));
    QFile whole(png);
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QString cut = dir.filePath(QStringLiteral("cut.png"));
    QFile half(cut);
    ASSERT_TRUE(half.open(QIODevice::WriteOnly));
    // The signature and header stand first in a PNG and survive in this half, so the refusal must
    // come from the picture data that breaks off.
    half.write(whole.read(whole.size() / 2));
    // Closing flushes the half file to disk before the decoder opens it by path.
    half.close();
    // 40 × 30 is a size the whole 120 × 90 picture could be reduced to, so the first three cases
    // fail because of their file. The last two have a good file and an unusable size: the empty
    // braces make an invalid QSize, and 240 × 180 would enlarge.
    const struct {
        const char* what;
        QString path;
        QSize size;
    } cases[] = {
        {"no PNG", jpeg, {40, 30}},
        {"a missing file", dir.filePath(QStringLiteral("missing.png")), {40, 30}},
        {"cut off halfway", cut, {40, 30}},
        {"nothing asked", png, {}},
        {"larger than the picture", png, {240, 180}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The stored size is ignored so that each case can ask for exactly its own size.
        const PngReduced reduced = DecodePngReduced(QFile::encodeName(c.path), [&](QSize) { return c.size; });
        EXPECT_TRUE(reduced.image.isNull());
        EXPECT_FALSE(reduced.error.isEmpty());
    }
}

// The caller stops wanting the picture while its rows come (the program
// quits): the decode ends at the next row, for plain and interlaced files.
TEST(PngReduced, AStopEndsTheDecodeAtTheNextRow) {
    QTemporaryDir dir;
    const QString plain = dir.filePath(QStringLiteral("plain.png"));
    ASSERT_TRUE(Scene(120, 90).save(plain, "PNG"));
    const QString interlaced = dir.filePath(QStringLiteral("interlaced.png"));
    ASSERT_TRUE(WriteInterlaced(interlaced, Scene(120, 90)));
    // Interlaced rows arrive over several passes instead of once from top to bottom, so the stop
    // is tried on both kinds.
    for (const QString& path : {plain, interlaced}) {
        SCOPED_TRACE(path.toStdString());
        std::atomic<bool> stop{false};
        // Set once the header is read, before the first row.
        const PngReduced reduced = DecodePngReduced(QFile::encodeName(path), [&](QSize stored) {
            stop = true;
            return ThirdOf(stored);
        }, &stop);
        EXPECT_TRUE(reduced.image.isNull());
        // The exact text tells a stop from a damaged file, which also gives a null image and an
        // error.
        EXPECT_EQ(reduced.error, QStringLiteral("stopped"));
        // Not stopped: the same file reduces.
        std::atomic<bool> go{false};
        EXPECT_FALSE(DecodePngReduced(QFile::encodeName(path), ThirdOf, &go).image.isNull());
    }
}

} // namespace
} // namespace kavio::imaging
