// The convolution filter: its sizes, its text form (exact, lenient, capped),
// its files, and its pixels against a plain per-pixel loop of the formulas,
// on one thread and many, with the blend modes, the show-through and stops.
#include "picture/edit/PictureFilter.h"
#include "picture/edit/PictureFilterMenu.h"

#include "EditFixtures.h"
#include "support/TestSupport.h"
#include "runtime/RuntimeException.h"

#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>
#include <algorithm>
#include <cmath>

namespace kavio {
namespace {

using PictureFilterTestScope = imaging::PixelPool::ScopedLimits;
using test::Raw;

QRgb StraightAt(const QImage& image, int64_t x, int64_t y) {
    // Places outside the image read the nearest edge pixel: column -1 reads column 0. The
    // coordinates stay 64-bit until they are limited, and the image needs at least one pixel,
    // since clamp requires low <= high.
    x = std::clamp<int64_t>(x, 0, image.width() - 1);
    y = std::clamp<int64_t>(y, 0, image.height() - 1);
    return qUnpremultiply(Raw(image, int(x), int(y)));
}

// The filtered layer written straight from the formulas, pixel by pixel:
// window places trunc((x + l) − c), read at the nearest edge pixel; sums
// divided in double and truncated; the blend mode; channels limited to
// 0..255 at the end.
QImage PlainLayer(const QImage& src, const PictureFilter& f) {
    const int64_t s = f.FilterSize();
    // The middle of the window: 1 for size 3, but 1.5 for size 4, which is why the places below
    // have to be truncated.
    const double c = double(s - 1) * 0.5;
    // A divisor of 0 stands for no division, so a new filter, whose Weight is 0, leaves the sums
    // as they are.
    const double divisor = f.Weight == 0 ? 1.0 : f.Weight;
    const auto clamp8 = [](double v) { return int(std::clamp(v, 0.0, 255.0)); };
    const auto luma = [](double r, double g, double b) { return 0.3 * r + 0.59 * g + 0.11 * b; };
    QImage out(src.size(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < src.height(); ++y) {
        for (int x = 0; x < src.width(); ++x) {
            // 64-bit sums are needed: a weight of 2^30 times a channel of 255 is already about
            // 2.7e11.
            int64_t sum[3] = {0, 0, 0};
            for (int64_t k = 0; k < s; ++k) {
                for (int64_t l = 0; l < s; ++l) {
                    // k walks the rows and l the columns of the window. With size 2 the middle is
                    // 0.5, so at x = 5 the places 4.5 and 5.5 read columns 4 and 5, and at x = 0
                    // both places read column 0.
                    const QRgb p = StraightAt(src, int64_t(std::trunc((x + l) - c)), int64_t(std::trunc((y + k) - c)));
                    sum[0] += f.FilterTable(l, k) * qRed(p);
                    sum[1] += f.FilterTable(l, k) * qGreen(p);
                    sum[2] += f.FilterTable(l, k) * qBlue(p);
                }
            }
            double q[3];
            // The quotient is truncated toward zero and kept within 2^62 either way, but not yet
            // cut to 0..255, so the blend modes still see large and negative values. With the
            // divisor 1e-300 a channel of 200 gives 2e302 and is held at 2^62.
            for (int i = 0; i < 3; ++i) q[i] = std::clamp(std::trunc(double(sum[i]) / divisor), -0x1p62, 0x1p62);
            const QRgb sp = StraightAt(src, x, y);
            const double v[3] = {double(qRed(sp)), double(qGreen(sp)), double(qBlue(sp))};
            double o[3];
            for (int i = 0; i < 3; ++i) {
                switch (f.PaintMode) {
                case 0: o[i] = q[i]; break;
                case 1: o[i] = std::trunc(v[i] * q[i] / 255.0); break;
                // The choice is made once for the pixel by its luma, so all three channels come
                // from the same side. On equal luma the picture's own colour stays, here and in
                // the darker mode.
                case 2: o[i] = luma(q[0], q[1], q[2]) > luma(v[0], v[1], v[2]) ? q[i] : v[i]; break;
                case 3: o[i] = luma(q[0], q[1], q[2]) < luma(v[0], v[1], v[2]) ? q[i] : v[i]; break;
                case 4: o[i] = std::trunc(std::fabs(v[i] - q[i])); break;
                default: o[i] = 255;
                }
            }
            // The layer keeps the picture's alpha.
            reinterpret_cast<QRgb*>(out.scanLine(y))[x] =
                qPremultiply(qRgba(clamp8(o[0]), clamp8(o[1]), clamp8(o[2]), qAlpha(Raw(src, x, y))));
        }
    }
    return out;
}

PictureFilter FromText(const QString& text) {
    // Starts from an empty filter, so each value the tests see comes from the text.
    PictureFilter f;
    f.InitWithArchive(text);
    return f;
}

// A filter of the given size with the weights row by row.
PictureFilter Table(int64_t size, std::initializer_list<int64_t> weights, double divisor, int64_t mode) {
    PictureFilter f(size);
    // A new filter has a 1 in the middle. It's cleared because the list may be shorter than the
    // table, as in the 5 x 5 filter with five weights below, and places that aren't listed must be
    // 0.
    f.SetFilterTable(size / 2, size / 2, 0);
    int64_t i = 0;
    // The index runs along the rows: for size 3, i = 5 is column 2 of row 1. The comma makes the
    // increment happen after both uses.
    for (int64_t w : weights) f.SetFilterTable(i % size, i / size, w), ++i;
    f.Weight = divisor;
    f.PaintMode = mode;
    return f;
}

// Filtering changes a picture in place, so tests that need the source again pass this deep copy
// instead.
Picture PictureFilterTestCopyOf(const Picture& p) { return PictureObject::FromImage(p->Image().copy()); }

TEST(PictureFilterTest, ConstructorMakesTheLargestOddIdentity) {
    const struct {
        // An even request goes down to the next odd size, so 4 gives 3. Zero, negative sizes and
        // anything above 31 give a filter of size 0.
        int64_t asked, size;
    } rows[] = {{1, 1}, {2, 1}, {3, 3}, {4, 3}, {5, 5}, {31, 31}, {0, 0}, {-3, 0}, {32, 0}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.asked);
        const PictureFilter f(r.asked);
        // At size 0 the loops below don't run, and only the settings are checked.
        ASSERT_EQ(f.FilterSize(), r.size);
        for (int64_t row = 0; row < r.size; ++row)
            for (int64_t col = 0; col < r.size; ++col)
                EXPECT_EQ(f.FilterTable(col, row), col == r.size / 2 && row == r.size / 2 ? 1 : 0);
        // A new identity filter has a divisor of 0 and not 1; its pixels still come out unchanged
        // because 0 divides nothing.
        EXPECT_EQ(f.Weight, 0);
        EXPECT_EQ(f.PaintMode, 0);
        EXPECT_EQ(f.Alpher, 0);
    }
    EXPECT_EQ(PictureFilter().FilterSize(), 0);
}

TEST(PictureFilterTest, TextFormWrittenAndRead) {
    PictureFilter f = Table(3, {1, 2, 3, 4, 5, 6, 7, 8, 9}, 9, 1);
    f.Alpher = 0.25;
    // The fields are the size, the divisor, the weights row by row, the mode and the amount with
    // three decimals, each followed by a comma, the last one too.
    EXPECT_EQ(f.Archive(), QStringLiteral("3,9,1,2,3,4,5,6,7,8,9,1,0.250,"));

    const QString blur = QStringLiteral("3,9,1,1,1,1,1,1,1,1,1,0,0.000,");
    const PictureFilter box = FromText(blur);
    EXPECT_EQ(box.FilterSize(), 3);
    EXPECT_EQ(box.Weight, 9);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(box.FilterTable(i % 3, i / 3), 1);
    EXPECT_EQ(box.PaintMode, 0);
    EXPECT_EQ(box.Alpher, 0);
    EXPECT_EQ(box.Archive(), blur);

    // Round trip: size, weights, mode and amount exactly, the divisor to the
    // precision written.
    PictureFilter odd = Table(5, {-1, 0, 7, 123456789, -2}, -0.1234567890123, 4);
    // 0.875 fits in three decimals, so it survives the round trip exactly; an amount with more
    // decimals would be rounded in the text.
    odd.Alpher = 0.875;
    const PictureFilter back = FromText(odd.Archive());
    // Comparing the texts shows that a second write changes nothing, even if the divisor has lost
    // its last digits.
    EXPECT_EQ(back.Archive(), odd.Archive());
    EXPECT_EQ(back.FilterSize(), 5);
    // The fourth weight of the first row, which shows that column comes before row in the
    // arguments.
    EXPECT_EQ(back.FilterTable(3, 0), 123456789);
    EXPECT_EQ(back.PaintMode, 4);
    EXPECT_EQ(back.Alpher, 0.875);
    EXPECT_NEAR(back.Weight, -0.1234567890123, 1e-14);
}

TEST(PictureFilterTest, LenientFieldsAndTheSizeCap) {
    const struct {
        const char* text;
        int64_t size;
        double weight;
        int64_t firstWeight, mode;
        double alpher;
    } rows[] = {
        {"0,1,", 0, 1, 0, 0, 0},
        {"", 0, 0, 0, 0, 0},
        {"abc,9,", 0, 9, 0, 0, 0},
        {"-3,9,", 0, 9, 0, 0, 0},
        {"3.9,2.5x,-1.7,1,1,1,1,1,1,1,1,7,0.5,", 3, 2.5, -1, 7, 0.5},   // truncated, lenient, mode kept
        {"3,x,y,", 3, 0, 0, 0, 0},                                     // not numbers: 0
        {"3,9,4,2", 3, 9, 4, 0, 0},                                    // ends early: the rest reads 0
        {"1,1,5,2,0.125,and more,9,", 1, 1, 5, 2, 0.125},              // text after the last field ignored
        {"2,4,1,1,1,1,0,0.000,", 2, 4, 1, 0, 0},                       // an even size is kept
        {"1,1,99999999999999999999,0,0,", 1, 1, PictureFilter::kMaxWeight, 0, 0},
        {"32,1,", 0, 0, 0, 0, 0},
        {"100000,1,", 0, 0, 0, 0, 0},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.text);
        const PictureFilter f = FromText(QString::fromLatin1(r.text));
        EXPECT_EQ(f.FilterSize(), r.size);
        // A size above the cap empties the whole filter, so "32,1," gives a divisor of 0, whereas
        // "0,1," and "-3,9," also end with size 0 but keep their divisors 1 and 9.
        EXPECT_EQ(f.Weight, r.weight);
        // Rows of size 0 read this place as well, so a read outside the table has to give 0.
        EXPECT_EQ(f.FilterTable(0, 0), r.firstWeight);
        EXPECT_EQ(f.PaintMode, r.mode);
        EXPECT_EQ(f.Alpher, r.alpher);
    }
    // A new text replaces everything, the table included.
    PictureFilter f = FromText(QStringLiteral("5,1,9,9,9,"));
    f.InitWithArchive(QStringLiteral("3,2,"));
    EXPECT_EQ(f.FilterSize(), 3);
    // The 9 that the longer text had put here must not shine through where the new text ends
    // early.
    EXPECT_EQ(f.FilterTable(0, 0), 0);
}

TEST(PictureFilterTest, FilesGiveTheirFirstLineOfAtMost64KiB) {
    QTemporaryDir dir;
    const auto file = [&dir](const char* name, const QByteArray& bytes) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        // Checked inside the helper, so a file that couldn't be written is reported as such and
        // not taken for a filter that failed to load.
        EXPECT_TRUE(test::WriteAll(path, bytes));
        return FolderItem(path);
    };
    PictureFilter f;
    f.InitWithFolderItem(file("blur", "3,9,1,1,1,1,1,1,1,1,1,0,0.000,"));
    EXPECT_EQ(f.Archive(), QStringLiteral("3,9,1,1,1,1,1,1,1,1,1,0,0.000,"));
    f.InitWithFolderItem(file("lines", "1,2,3,0,0.500,\n5,1,"));
    EXPECT_EQ(f.Archive(), QStringLiteral("1,2,3,0,0.500,"));
    f.InitWithFolderItem(file("cr", "1,4,5,0,0.000,\r5,1,"));
    // A lone carriage return ends the line as a line feed does; the 5 behind it is never read as
    // part of this filter.
    EXPECT_EQ(f.Weight, 4);

    // Beyond 64 KiB nothing is read: the divisor's digits after the cut are lost.
    f.InitWithFolderItem(file("long", QByteArray("1,") + QByteArray(70000, '0') + "7,1,0,0,"));
    EXPECT_EQ(f.FilterSize(), 1);
    // The cut leaves "1," and 65534 zeros, which read as a divisor of 0. Read in full, the text
    // would give the divisor 7 and the weight 1.
    EXPECT_EQ(f.Weight, 0);
    EXPECT_EQ(f.FilterTable(0, 0), 0);

    // Missing, a folder, a null item: the filter stays as it was.
    f.InitWithArchive(QStringLiteral("1,3,1,0,0,"));
    f.InitWithFolderItem(FolderItem(dir.filePath(QStringLiteral("missing"))));
    f.InitWithFolderItem(FolderItem(dir.path()));
    f.InitWithFolderItem(FolderItem());
    // The divisor 3 from the text has outlived all three failed loads.
    EXPECT_EQ(f.Weight, 3);
}

TEST(PictureFilterTest, EveryModeMatchesThePlainLoopOnOneThreadAndMany) {
    const struct {
        const char* label;
        PictureFilter filter;
    } rows[] = {
        {"box blur", FromText(QStringLiteral("3,9,1,1,1,1,1,1,1,1,1,0,0.000,"))},
        {"sharpen 5 x 5", Table(5, {0, 0, -1, 0, 0, 0, -1, -2, -1, 0, -1, -2, 17, -2, -1, 0, -1, -2, -1, 0, 0, 0, -1, 0, 0}, 1, 0)},
        {"multiply", Table(3, {1, 2, 1, 2, 4, 2, 1, 2, 1}, 16, 1)},
        {"lighter", Table(3, {0, 0, 0, 0, 0, 3, 0, 0, 0}, 2, 2)},
        {"darker", Table(3, {1, 0, 0, 0, 0, 0, 0, 0, 0}, 1, 3)},
        {"difference of an edge", Table(3, {-1, -1, -1, -1, 8, -1, -1, -1, -1}, 1, 4)},
        {"negative divisor", Table(3, {0, 1, 0, 1, 1, 1, 0, 1, 0}, -2.5, 4)},
        {"divisor 0", Table(3, {0, 0, 0, 0, 2, 0, 0, 0, 0}, 0, 0)},
        {"tiny divisor", Table(1, {1}, 1e-300, 1)},
        {"even size 2", Table(2, {1, 2, 3, 4}, 10, 0)},
        {"even size 4", Table(4, {1, 0, 0, 1, 0, 2, 2, 0, 0, 2, 2, 0, 1, 0, 0, 1}, 12, 2)},
        {"wide weights (64-bit sums)", Table(3, {1 << 30, 0, -(1 << 30), 0, 1, 0, 0, 0, 1 << 29}, 1 << 30, 0)},
        {"mode outside 0..4", Table(3, {0, 0, 0, 0, 1, 0, 0, 0, 0}, 1, 7)},
        {"largest size", PictureFilter(31)},
    };
    // An odd width and height, so the rows don't divide evenly among several threads.
    const Picture src = test::NoisePicture(37, 23, 11, true);
    for (const auto& r : rows) {
        // Built from the untouched source before any run, as one reference for each thread
        // setting.
        const QImage expected = PlainLayer(src->Image(), r.filter);
        for (const auto& t : test::OneThreadAndMany()) {
            SCOPED_TRACE(std::string(r.label) + ", " + t.label);
            PictureFilterTestScope scope(t.limits);
            // A copy for each run starts with Progress at 0, so the 95 checked below must come
            // from this run.
            PictureFilter f(r.filter);
            const Picture p = PictureFilterTestCopyOf(src);
            f.AcceptFilterToPicture(p);
            // No tolerance here: the filter has to truncate and limit at the same steps as the
            // plain loop, however the rows are split among the threads.
            EXPECT_TRUE(test::SameBytes(p->Image(), expected));
            EXPECT_EQ(f.Progress.load(), 95) << "the last row's percentage: trunc(22 / 23 × 100)";
        }
    }
}

TEST(PictureFilterTest, KnownPixels) {
    // The filter is taken by value because applying it changes its Progress. Only the first row of
    // the result is returned.
    const auto run = [](PictureFilter f, int w, const std::vector<QRgb>& pixels) {
        const Picture p = test::PictureOf(w, int(pixels.size()) / w, pixels);
        f.AcceptFilterToPicture(p);
        std::vector<QRgb> out;
        for (int x = 0; x < w; ++x) out.push_back(Raw(p->Image(), x, 0));
        return out;
    };
    // Right minus left, the table as stored (no mirroring); the edges read
    // their own pixel.
    const PictureFilter edge = Table(3, {0, 0, 0, -1, 0, 1, 0, 0, 0}, 1, 0);
    // The third pixel is (100, 95, 0) - (10, 20, 30) = (90, 75, -30), cut to (90, 75, 0). The last
    // one has no right neighbour and uses itself: (100, 95, 0) - (60, 90, 200) becomes (40, 5, 0).
    EXPECT_EQ(run(edge, 4, {qRgb(0, 0, 0), qRgb(10, 20, 30), qRgb(60, 90, 200), qRgb(100, 95, 0)}),
              (std::vector<QRgb>{qRgb(10, 20, 30), qRgb(60, 90, 200), qRgb(90, 75, 0), qRgb(40, 5, 0)}));

    // Lighter and darker are strict: (59, 0, 0) and (0, 30, 0) have the same
    // luma, so each pixel keeps its own colour; a shade more green wins
    // "lighter" only.
    const QRgb red = qRgb(59, 0, 0), green = qRgb(0, 30, 0), greener = qRgb(0, 31, 0);
    // The single weight right of the middle makes each pixel compete with its right neighbour; the
    // last pixel competes with itself.
    const PictureFilter right2 = Table(3, {0, 0, 0, 0, 0, 1, 0, 0, 0}, 1, 2);
    const PictureFilter right3 = Table(3, {0, 0, 0, 0, 0, 1, 0, 0, 0}, 1, 3);
    EXPECT_EQ(run(right2, 2, {red, green}), (std::vector<QRgb>{red, green}));
    EXPECT_EQ(run(right3, 2, {red, green}), (std::vector<QRgb>{red, green}));
    EXPECT_EQ(run(right2, 2, {red, greener}), (std::vector<QRgb>{greener, greener}));
    EXPECT_EQ(run(right3, 2, {red, greener}), (std::vector<QRgb>{red, greener}));

    // The straight colour is filtered, and the result keeps the pixel's
    // alpha: a transparent picture stays as transparent.
    const QRgb straight = qUnpremultiply(qPremultiply(qRgba(200, 100, 50, 128)));
    EXPECT_EQ(run(PictureFilter(1), 1, {qRgba(200, 100, 50, 128)}),
              (std::vector<QRgb>{qPremultiply(qRgba(qRed(straight), qGreen(straight), qBlue(straight), 128))}));
    const PictureFilter white = Table(1, {1}, 1, 9);
    // At alpha 0 even white premultiplies to 0, so a fully transparent pixel stays 0.
    EXPECT_EQ(run(white, 2, {qRgba(0, 0, 0, 0), qRgba(10, 20, 30, 51)}),
              (std::vector<QRgb>{0u, qPremultiply(qRgba(255, 255, 255, 51))}))
        << "a mode outside 0..4: white, as transparent as the picture";
}

TEST(PictureFilterTest, AlpherShowsThePictureThrough) {
    const Picture src = test::NoisePicture(29, 19, 3);
    // The weights add up to 9 - 8 = 1, so flat areas keep their brightness and only differences
    // between neighbours grow.
    PictureFilter f = Table(3, {-1, -1, -1, -1, 9, -1, -1, -1, -1}, 1, 0);
    const QImage layer = PlainLayer(src->Image(), f);
    const auto with = [&](double alpher) {
        // Each amount gets a fresh filter and a fresh picture, so one run can't feed its result
        // into the next.
        PictureFilter g(f);
        g.Alpher = alpher;
        const Picture p = PictureFilterTestCopyOf(src);
        g.AcceptFilterToPicture(p);
        return p->Image();
    };
    EXPECT_TRUE(test::SameBytes(with(1), src->Image())) << "1: unchanged";
    EXPECT_TRUE(test::SameBytes(with(0), layer)) << "0: replaced";
    EXPECT_TRUE(test::SameBytes(with(7), src->Image())) << "above 1 is 1";
    EXPECT_TRUE(test::SameBytes(with(-2), layer)) << "below 0 is 0";
    EXPECT_TRUE(test::SameBytes(with(std::nan("")), layer)) << "not a number is 0";

    // 0.5: mask level 127, each channel (layer × 128 + picture × 127) / 255 ± 1.
    const QImage half = with(0.5);
    QImage expected(src->Image().size(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < expected.height(); ++y)
        for (int x = 0; x < expected.width(); ++x) {
            const QRgb l = Raw(layer, x, y), s = Raw(src->Image(), x, y);
            // Slightly more of the layer than of the picture: a layer channel of 200 over a
            // picture channel of 100 gives (25600 + 12700) / 255 = 150.2, so 150.
            const auto mix = [](int a, int b) { return int(std::lround((a * 128 + b * 127) / 255.0)); };
            reinterpret_cast<QRgb*>(expected.scanLine(y))[x] =
                qRgb(mix(qRed(l), qRed(s)), mix(qGreen(l), qGreen(s)), mix(qBlue(l), qBlue(s)));
        }
    EXPECT_LE(test::MaxChannelDifference(half, expected), 1);
    // Rules out a blend that simply left the picture alone.
    EXPECT_FALSE(test::SameBytes(half, src->Image()));
}

TEST(PictureFilterTest, StopsEmptyFiltersAndNilPictures) {
    const Picture src = test::NoisePicture(20, 10, 5);
    const QImage before = src->Image().copy();

    PictureFilter f = FromText(QStringLiteral("3,9,1,1,1,1,1,1,1,1,1,0,0.000,"));
    // A leftover value from an earlier run; the stopped call must still set it back to 0.
    f.Progress = 42;
    // The stop is requested before the filter starts, so not a single row may change.
    f.ShouldStop = true;
    f.AcceptFilterToPicture(src);
    EXPECT_FALSE(f.ShouldStop.load()) << "a stop that is honoured is cleared";
    EXPECT_EQ(f.Progress.load(), 0);
    EXPECT_TRUE(test::SameBytes(src->Image(), before));
    // Works only because the stop was cleared; otherwise the filter would stay blocked for good.
    f.AcceptFilterToPicture(src);
    EXPECT_FALSE(test::SameBytes(src->Image(), before)) << "the next call runs";

    // Made with the same arguments as the first picture, so it can be compared with the saved
    // bytes although that picture has been filtered since.
    const Picture other = test::NoisePicture(20, 10, 5);
    PictureFilter empty;
    empty.AcceptFilterToPicture(other);
    EXPECT_TRUE(test::SameBytes(other->Image(), before));
    // Nil is raised here instead of ignored, unlike an empty filter, which quietly leaves the
    // picture as it is.
    EXPECT_THROW(f.AcceptFilterToPicture(nullptr), NilObjectException);
}

TEST(PictureFilterTest, ACopyTakesTheSettingsOnly) {
    PictureFilter f = FromText(QStringLiteral("3,9,1,2,3,4,5,6,7,8,9,2,0.500,"));
    f.Progress = 50;
    f.ShouldStop = true;
    PictureFilter copy(f);
    EXPECT_EQ(copy.Archive(), f.Archive());
    // The state of a run stays behind: a copy of a busy filter starts at 0 and isn't stopped by a
    // request meant for the original.
    EXPECT_EQ(copy.Progress.load(), 0);
    EXPECT_FALSE(copy.ShouldStop.load());
    copy.SetFilterTable(0, 0, 100);
    // Writing 100 into the copy leaves the original's first weight at 1, so the two don't share a
    // table.
    EXPECT_EQ(f.FilterTable(0, 0), 1);
}

// A subclass whose own enabling step switches the item on, as a window's
// step would.
class EnablingFilterItem : public PictureFilterMenu {
protected:
    // Switches the item on without looking for a filter, so the tests can show that the base class
    // still keeps an item without one disabled.
    void EnableMenuEvent() override { setEnabled(true); }
};

TEST(PictureFilterMenuTest, ItemsFromFilterFiles) {
    QTemporaryDir dir;
    const auto file = [&dir](const char* name, const QByteArray& bytes) {
        // Read as UTF-8 and not Latin-1, because one of the names is Japanese and is later
        // compared with the item's text.
        const QString path = dir.filePath(QString::fromUtf8(name));
        EXPECT_TRUE(test::WriteAll(path, bytes));
        return FolderItem(path);
    };
    EnablingFilterItem item;
    item.SetFolderItem(file("ぼかし", "3,9,1,1,1,1,1,1,1,1,1,0,0.000,"));
    // The assert protects the lines below, which use the filter through its pointer.
    ASSERT_TRUE(item.GetFilter());
    EXPECT_EQ(item.GetFilter(), item.GetFilter()) << "the held object itself";
    EXPECT_EQ(item.GetFilter()->Archive(), QStringLiteral("3,9,1,1,1,1,1,1,1,1,1,0,0.000,"));
    // The label is the file's name, not anything from the filter text.
    EXPECT_EQ(item.text(), QStringLiteral("ぼかし"));
    item.EnableMenu();
    EXPECT_TRUE(item.isVisible());
    EXPECT_TRUE(item.isEnabled());

    PictureFilterMenu plain;
    plain.SetFolderItem(file("blur", "1,1,1,0,0,"));
    // EnableMenu shows the item because it has a filter, but leaves it disabled as this class
    // brings no enabling step of its own.
    plain.EnableMenu();
    EXPECT_TRUE(plain.isVisible());
    EXPECT_FALSE(plain.isEnabled()) << "only a window's own step enables it";

    // No filter: hidden and never enabled, whatever the subclass does.
    const FolderItem bad[] = {file("zero", "0,1,"), file("text", "blur"), file("huge", "100000,1,"),
                              FolderItem(dir.filePath(QStringLiteral("missing")))};
    for (const FolderItem& f : bad) {
        SCOPED_TRACE(f.Name().toStdString());
        // The same item is reused: on the first pass it still holds the blur filter and is visible
        // and enabled, so a bad file has to take all of that away.
        item.SetFolderItem(f);
        EXPECT_FALSE(item.GetFilter());
        // Hidden as soon as the file is set, before the menu is next enabled.
        EXPECT_FALSE(item.isVisible());
        item.EnableMenu();
        EXPECT_FALSE(item.isVisible());
        // The subclass's step would switch the item on, so this fails if it gets the last word on
        // an item without a filter.
        EXPECT_FALSE(item.isEnabled());
    }

    EnablingFilterItem templateItem; // the template holds no filter
    // No file was ever set here, so this covers an item that starts without a filter, where the
    // loop covers one that lost it.
    templateItem.EnableMenu();
    EXPECT_FALSE(templateItem.isVisible());
    EXPECT_FALSE(templateItem.isEnabled());
}

} // namespace
} // namespace kavio
