// Reduction by area averaging: each result pixel the weighted mean of the
// source it covers, taken on premultiplied components, the same bytes
// however the rows are shared out.
#include "platform/imaging/AreaReduce.h"
#include "platform/imaging/PixelPool.h"

#include <QtGui/QColor>
#include <gtest/gtest.h>
#include <random>

namespace kavio::imaging {
namespace {

// A row of premultiplied pixels, left to right.
QImage Row(std::initializer_list<QRgb> pixels) {
    QImage image(int(pixels.size()), 1, QImage::Format_ARGB32_Premultiplied);
    int x = 0;
    for (QRgb p : pixels) image.setPixel(x++, 0, p);
    return image;
}

TEST(AreaReduce, EachPixelIsTheMeanOfWhatItCovers) {
    struct Case {
        const char* what;
        QImage source;
        QSize size;
        std::vector<QRgb> expected;
    };
    const Case cases[] = {
        // Two source pixels each: their plain mean.
        {"halves", Row({qRgb(0, 0, 0), qRgb(200, 100, 50), qRgb(10, 20, 30), qRgb(30, 40, 50)}), {2, 1},
         {qRgb(100, 50, 25), qRgb(20, 30, 40)}},
        // Three into two: 1 + 1/2 source pixels each, weighted 2/3 and 1/3.
        {"thirds", Row({qRgb(90, 0, 0), qRgb(0, 90, 0), qRgb(0, 0, 90)}), {2, 1},
         {qRgb(60, 30, 0), qRgb(0, 30, 60)}},
        // A transparent pixel adds no colour: half the cover, all of it red.
        {"transparent beside red", Row({qRgba(0, 0, 0, 0), qRgb(255, 0, 0)}), {1, 1}, {qRgba(128, 0, 0, 128)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QImage out = AreaReduce(c.source, c.size);
        ASSERT_EQ(out.size(), c.size);
        EXPECT_EQ(out.format(), QImage::Format_ARGB32_Premultiplied);
        for (int x = 0; x < c.size.width(); ++x) EXPECT_EQ(out.pixel(x, 0), c.expected[size_t(x)]) << x;
    }

    // Rows average like columns: a 2 × 2 block becomes its mean.
    QImage square(2, 2, QImage::Format_RGB32);
    square.setPixel(0, 0, qRgb(0, 0, 0));
    square.setPixel(1, 0, qRgb(40, 0, 0));
    square.setPixel(0, 1, qRgb(80, 0, 0));
    square.setPixel(1, 1, qRgb(120, 0, 0));
    EXPECT_EQ(AreaReduce(square, {1, 1}).pixel(0, 0), qRgb(60, 0, 0));
}

TEST(AreaReduce, NothingToReduceGivesANullImage) {
    EXPECT_TRUE(AreaReduce(QImage(), {4, 4}).isNull());
    EXPECT_TRUE(AreaReduce(QImage(8, 8, QImage::Format_RGB32), {0, 4}).isNull());
}

TEST(AreaReduce, SameBytesOnOneThreadAndOnMany) {
    QImage noise(1500, 1100, QImage::Format_ARGB32_Premultiplied);
    std::mt19937 random(7);
    for (int y = 0; y < noise.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(noise.scanLine(y));
        for (int x = 0; x < noise.width(); ++x) {
            const int a = int(random() % 256);
            line[x] = qRgba(int(random() % 256) * a / 255, int(random() % 256) * a / 255,
                            int(random() % 256) * a / 255, a);
        }
    }
    const QSize size(377, 251);
    QImage one;
    {
        const PixelPool::ScopedLimits single(PixelPool::Limits{1});
        one = AreaReduce(noise, size);
    }
    const PixelPool::ScopedLimits many(PixelPool::Limits{8, 0, 3});
    EXPECT_EQ(AreaReduce(noise, size), one);
}

} // namespace
} // namespace kavio::imaging
