// Reduction by area averaging: each result pixel the weighted mean of the
// source it covers, taken on premultiplied components, the same bytes
// however the rows are shared out; and the same reduction of rows that
// arrive one by one.
#include "platform/imaging/AreaReduce.h"
#include "platform/imaging/PixelPool.h"

#include <QtGui/QColor>
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdlib>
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

// Premultiplied noise, every alpha from 0 to 255.
QImage TranslucentNoise(int w, int h, uint32_t seed) {
    QImage noise(w, h, QImage::Format_ARGB32_Premultiplied);
    std::mt19937 random(seed);
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(noise.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const int a = int(random() % 256);
            line[x] = qRgba(int(random() % 256) * a / 255, int(random() % 256) * a / 255,
                            int(random() % 256) * a / 255, a);
        }
    }
    return noise;
}

// The largest difference of any component of any pixel.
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
    const QImage noise = TranslucentNoise(1500, 1100, 7);
    const QSize size(377, 251);
    QImage one;
    {
        const PixelPool::ScopedLimits single(PixelPool::Limits{1});
        one = AreaReduce(noise, size);
    }
    const PixelPool::ScopedLimits many(PixelPool::Limits{8, 0, 3});
    EXPECT_EQ(AreaReduce(noise, size), one);
}

TEST(AreaRowReducer, RowsAsTheyArriveGiveTheAreaReduction) {
    const QImage source = TranslucentNoise(1500, 1100, 11);
    const struct {
        const char* what;
        QSize size;
    } cases[] = {
        {"a few rows to each (16-bit sums)", {377, 251}},
        {"many rows to each (32-bit sums)", {40, 30}},
        {"rows kept, columns halved", {750, 1100}},
        {"the same size", {1500, 1100}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        AreaRowReducer reducer(source.size(), c.size);
        ASSERT_FALSE(reducer.IsNull());
        for (int y = 0; y < source.height(); ++y) reducer.AddRow(reinterpret_cast<const uint32_t*>(source.constScanLine(y)));
        reducer.AddRow(reinterpret_cast<const uint32_t*>(source.constScanLine(0))); // beyond the last: ignored
        const QImage out = reducer.Result();
        ASSERT_EQ(out.size(), c.size);
        EXPECT_EQ(out.format(), QImage::Format_ARGB32_Premultiplied);
        EXPECT_LE(LargestDifference(out, AreaReduce(source, c.size)), 2);
    }
    EXPECT_TRUE(AreaRowReducer(QSize(0, 10), QSize(5, 5)).IsNull());
    EXPECT_TRUE(AreaRowReducer(QSize(10, 10), QSize()).Result().isNull());
}

} // namespace
} // namespace kavio::imaging
