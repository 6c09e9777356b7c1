// The picture resizer: sizes for every method, unit and clip, the range of
// canvases it makes, what it draws where, and its archives.
#include "picture/edit/PictureResizer.h"

#include "EditFixtures.h"
#include "support/CoordinatesPrint.h"
#include "support/SyslogCapture.h"
#include "core/archive/DictionaryServices.h"

#include <gtest/gtest.h>
#include <cmath>

namespace kavio {
namespace {

using R = PictureResizer;
using Coordinates::sSize;

// Fills with the premultiplied value because the image format stores colours that way and an
// integer fill writes the raw pixel. With alpha 128 an unmultiplied colour would be an invalid
// pixel.
Picture Flat(int w, int h, QRgb straight) {
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(qPremultiply(straight));
    return PictureObject::FromImage(image);
}

using test::Raw;

// Starts both records at -7, which no picture here gives, so a call that writes nothing can be
// told from one that writes zeros. The test without a picture depends on this.
std::pair<sSize, sSize> SizesFor(const R& r, const Picture& p) {
    sSize canvas{-7, -7}, image{-7, -7};
    r.GetSizeFor(p, canvas, image);
    return {canvas, image};
}

const QString kInvalid = QStringLiteral("sender=PictureResizer,msg=Invalid Size : ");

TEST(PictureResizerTest, WorkedExampleForEveryMethodAndClip) {
    const Picture src = Flat(400, 300, qRgb(30, 144, 255));
    struct Row {
        const char* label;
        R::eResizeMethod method;
        R::eClipMethod clip;
        sSize canvas, image;
    };
    // The source is 400 × 300 and the box 200 × 200, so the two scales are 200 / 400 = 0.5 and 200
    // / 300 = 0.667. Fit takes the smaller and gives 200 × 150; fill takes the larger and gives
    // 266.7 × 200, rounded to 267 × 200. Trim changes the canvas only for fit, where it shrinks to
    // the image, and extend only for fill, where it grows to the image.
    const Row rows[] = {
        {"stretch", R::Stretch, R::None, {200, 200}, {200, 200}},
        {"stretch, trim acts as none", R::Stretch, R::Trim, {200, 200}, {200, 200}},
        {"stretch, extend acts as none", R::Stretch, R::Extend, {200, 200}, {200, 200}},
        {"fit", R::Fit, R::None, {200, 200}, {200, 150}},
        {"fit, trim", R::Fit, R::Trim, {200, 150}, {200, 150}},
        {"fit, extend acts as none", R::Fit, R::Extend, {200, 200}, {200, 150}},
        {"fill", R::Fill, R::None, {200, 200}, {267, 200}},
        {"fill, trim acts as none", R::Fill, R::Trim, {200, 200}, {267, 200}},
        {"fill, extend", R::Fill, R::Extend, {267, 200}, {267, 200}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        const R resizer(200, 200, row.method, R::Pixel, row.clip);
        const auto [canvas, image] = SizesFor(resizer, src);
        EXPECT_EQ(canvas, row.canvas);
        EXPECT_EQ(image, row.image);
        const Picture out = resizer.Resize(src);
        ASSERT_TRUE(out);
        // The result is a separate picture object, so a caller may hold source and result side by
        // side.
        EXPECT_NE(out, src);
        EXPECT_EQ(out->Image().size(), QSize(int(row.canvas.w), int(row.canvas.h)));
        // The source is opaque, yet the result has an alpha channel in each row, also where the
        // image covers the whole canvas.
        EXPECT_TRUE(out->HasAlphaChannel());
    }
    EXPECT_EQ(src->Image().pixel(0, 0), qRgb(30, 144, 255)); // the source is never changed
}

TEST(PictureResizerTest, FlatColourExactInsideTheImageTransparentOutside) {
    // The second colour is half transparent, which shows errors an opaque one hides: multiplying
    // by alpha twice, or blending with something already on the canvas.
    for (const QRgb colour : {qRgb(30, 144, 255), qRgba(200, 100, 50, 128)}) {
        const Picture src = Flat(400, 300, colour);
        struct Row {
            const char* label;
            R resizer;
            QRect drawn; // in canvas pixels
        };
        // The image is centred on the canvas. Fit leaves (200 - 150) / 2 = 25 rows above. In the
        // tall box the scale is 100 / 400, so the image is 100 × 75 and starts at (300 - 75) / 2 =
        // 112.5; the rows whose centres lie past that edge are 113 to 187. At 250 % the canvas is
        // 400 × 2.5 = 1000 by 300 × 2.5 = 750.
        const Row rows[] = {
            {"fit: bands above and below", R(200, 200, R::Fit, R::Pixel, R::None), QRect(0, 25, 200, 150)},
            {"fill: overflow cut off", R(200, 200, R::Fill, R::Pixel, R::None), QRect(0, 0, 200, 200)},
            {"fit into a tall box", R(100, 300, R::Fit, R::Pixel, R::None), QRect(0, 113, 100, 75)},
            {"enlarged to 250 %", R(250, 250, R::Stretch, R::Percent, R::None), QRect(0, 0, 1000, 750)},
        };
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(row.label) + (qAlpha(colour) == 255 ? ", opaque" : ", half transparent"));
            const Picture out = row.resizer.Resize(src);
            ASSERT_TRUE(out);
            const QImage& img = out->Image();
            // Compares raw values with no tolerance: smoothing a flat colour must give the same
            // colour, also at the image's edges, where blending with the empty canvas would show
            // as a softened border. Outside the drawn area the whole pixel is 0, not just its
            // alpha.
            for (int y = 0; y < img.height(); ++y)
                for (int x = 0; x < img.width(); ++x)
                    ASSERT_EQ(Raw(img, x, y), row.drawn.contains(x, y) ? qPremultiply(colour) : 0u) << x << "," << y;
        }
    }
}

TEST(PictureResizerTest, RampsStayWithinTwoSteps) {
    // A horizontal ramp made smaller and larger: each result pixel holds
    // the ramp's value at its centre's place in the source.
    struct Row {
        const char* label;
        int srcWidth, outWidth;
    };
    for (const Row& row : {Row{"halved", 512, 256}, Row{"to 37 %", 512, 190}, Row{"quadrupled", 64, 256}}) {
        SCOPED_TRACE(row.label);
        QImage ramp(row.srcWidth, 4, QImage::Format_ARGB32_Premultiplied);
        // Spreads 0 to 255 over the full width, so the first source pixel holds 0 and the last 255
        // whatever the width is.
        const double step = 255.0 / (row.srcWidth - 1);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < row.srcWidth; ++x) {
                const int v = int(std::lround(x * step));
                // Green falls while red rises, so an image shifted sideways misses in opposite
                // directions in the two channels, while a plain change of brightness moves both
                // the same way.
                ramp.setPixel(x, y, qRgb(v, 255 - v, v / 2));
            }
        // The height stays 4, so only the horizontal scaling has an effect on the result.
        const R resizer(row.outWidth, 4, R::Stretch, R::Pixel, R::None);
        const Picture out = resizer.Resize(PictureObject::FromImage(ramp));
        ASSERT_TRUE(out);
        const double scale = double(row.srcWidth) / row.outWidth;
        for (int x = 0; x < row.outWidth; ++x) {
            // Maps the centre of a result pixel back to the source. Halved, x = 0 gives 0.5 × 2 -
            // 0.5 = 0.5, midway between the first two source pixels. Quadrupled, x = 0 gives 0.5 ×
            // 0.25 - 0.5 = -0.375, which lies outside and is clamped to 0, as the edge pixel is
            // repeated there.
            const double u = std::clamp((x + 0.5) * scale - 0.5, 0.0, double(row.srcWidth - 1));
            const double expected = u * step;
            const QRgb px = Raw(out->Image(), x, 2);
            // The tolerance is needed because the ramp was itself rounded to whole steps before
            // the resizer rounds again.
            EXPECT_NEAR(qRed(px), expected, 2.0) << x;
            EXPECT_NEAR(qGreen(px), 255 - expected, 2.0) << x;
            EXPECT_EQ(qAlpha(px), 255) << x;
        }
    }
}

TEST(PictureResizerTest, OddDifferencePlacesTheImageAtAHalfPixel) {
    // 2 × 2 (black, grey 200) fitted into 5 × 4: drawn 4 × 4 from x = 0.5.
    const Picture src = test::PictureOf(2, 2, {qRgb(0, 0, 0), qRgb(200, 200, 200), qRgb(0, 0, 0), qRgb(200, 200, 200)});
    // The scales are 5 / 2 = 2.5 and 4 / 2 = 2, so fit gives 4 × 4. One column is left over, and
    // centring puts half of it on each side.
    const R resizer(5, 4, R::Fit, R::Pixel, R::None);
    const auto [canvas, image] = SizesFor(resizer, src);
    EXPECT_EQ(canvas, (sSize{5, 4}));
    EXPECT_EQ(image, (sSize{4, 4}));
    const Picture out = resizer.Resize(src);
    ASSERT_TRUE(out);
    // The painter fills the pixels whose centres lie past the left edge up
    // to the right one (columns 1 to 4), sampling the source at x / 2 − 0.5:
    // 0, 100, 200, 200. Drawn from x = 1 the samples would be 0, 50, 150, 200.
    const int expected[] = {-1, 0, 100, 200, 200};
    // Column 0 is checked apart as fully transparent, so the -1 at its place in the table is never
    // read. The other columns must be fully opaque, with no half-covered edge even though the
    // image starts at half a pixel.
    for (int y = 0; y < 4; ++y) {
        EXPECT_EQ(Raw(out->Image(), 0, y), 0u) << y;
        for (int x = 1; x < 5; ++x) {
            EXPECT_EQ(qAlpha(Raw(out->Image(), x, y)), 255) << x << "," << y;
            EXPECT_NEAR(qRed(Raw(out->Image(), x, y)), expected[x], 2) << x << "," << y;
        }
    }
}

TEST(PictureResizerTest, PercentHundredIsTheSameSizeAndPixels) {
    // Noise with varying alpha has no smooth areas, so the slightest resampling or offset would
    // change some pixel. The odd sides would also bring out a half-pixel shift.
    const Picture src = test::NoisePicture(37, 23, 4, true);
    const R resizer(100, 100, R::Stretch, R::Percent, R::None);
    const Picture out = resizer.Resize(src);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->Image(), src->Image());
}

TEST(PictureResizerTest, RefusedSizesAreLoggedAndGiveNothing) {
    const Picture src = Flat(400, 300, qRgb(1, 2, 3));
    struct Row {
        const char* label;
        R resizer;
        QString logged; // after "Invalid Size : "
    };
    // Both sizes are logged after rounding. Fit to width 0 takes the smaller scale, 0, so the
    // image is 0 × 0 while the canvas keeps its 0 × 150. An unknown method or unit leaves both
    // sizes at zero. -10 comes out as -9, which is what adding 0.5 and cutting towards zero gives:
    // -9.5 becomes -9. NaN is turned into 0.
    const Row rows[] = {
        {"stretch to zero width", R(0, 150, R::Stretch, R::Pixel, R::None),
         QStringLiteral("CSize=[[w=0,h=150]],ISize=[[w=0,h=150]]")},
        {"fit to zero width: scale 0", R(0, 150, R::Fit, R::Pixel, R::None),
         QStringLiteral("CSize=[[w=0,h=150]],ISize=[[w=0,h=0]]")},
        {"method 3", R(50, 50, R::eResizeMethod(3), R::Percent, R::None),
         QStringLiteral("CSize=[[w=0,h=0]],ISize=[[w=0,h=0]]")},
        {"unit 2", R(50, 50, R::Stretch, R::eUnit(2), R::None),
         QStringLiteral("CSize=[[w=0,h=0]],ISize=[[w=0,h=0]]")},
        {"negative", R(-10, 20, R::Stretch, R::Pixel, R::None),
         QStringLiteral("CSize=[[w=-9,h=20]],ISize=[[w=-9,h=20]]")},
        {"not a number", R(std::nan(""), 20, R::Stretch, R::Pixel, R::None),
         QStringLiteral("CSize=[[w=0,h=20]],ISize=[[w=0,h=20]]")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        // A new capture for each row, so the count of 1 belongs to that row's call alone.
        test::SyslogCapture log;
        EXPECT_EQ(row.resizer.Resize(src), nullptr);
        EXPECT_EQ(log.CountOf(kInvalid + row.logged), 1) << log.Lines().join('\n').toStdString();
    }
    // A null picture is not treated as an invalid size: the result is null too, but the log stays
    // empty.
    test::SyslogCapture log;
    EXPECT_EQ(R(50, 50, R::Stretch, R::Percent, R::None).Resize(nullptr), nullptr);
    EXPECT_TRUE(log.Lines().isEmpty());
}

TEST(PictureResizerTest, CanvasUpTo32767PixelsASide) {
    const Picture dot = Flat(1, 1, qRgb(9, 9, 9));
    // One capture serves the whole test, so the check for an empty log has to come before the
    // first refused size.
    test::SyslogCapture log;
    const Picture wide = R(32767, 1, R::Stretch, R::Pixel, R::None).Resize(dot);
    ASSERT_TRUE(wide);
    EXPECT_EQ(wide->Image().size(), QSize(32767, 1));
    const Picture tall = R(1, 32767, R::Stretch, R::Pixel, R::None).Resize(dot);
    ASSERT_TRUE(tall);
    EXPECT_EQ(tall->Image().size(), QSize(1, 32767));
    EXPECT_TRUE(log.Lines().isEmpty());
    // One pixel more on either side is refused, although the other side is only 1: the limit holds
    // for each side, not for the area.
    EXPECT_EQ(R(32768, 1, R::Stretch, R::Pixel, R::None).Resize(dot), nullptr);
    EXPECT_EQ(R(1, 32768, R::Stretch, R::Pixel, R::None).Resize(dot), nullptr);
    EXPECT_EQ(log.CountOf(kInvalid + QStringLiteral("CSize=[[w=32768,h=1]]")), 1);
    // The image itself may exceed the canvas: fill with a zero width scales
    // by the height alone, and extend keeps the whole picture.
    const Picture src = Flat(40, 30, qRgb(9, 9, 9));
    // The scales are 0 / 40 = 0 and 60 / 30 = 2; fill takes 2 and the image becomes 80 × 60.
    // Extend then widens the canvas from 0 to 80, which turns a size that would be refused into a
    // valid one.
    const Picture filled = R(0, 60, R::Fill, R::Pixel, R::Extend).Resize(src);
    ASSERT_TRUE(filled);
    EXPECT_EQ(filled->Image().size(), QSize(80, 60));
}

TEST(PictureResizerTest, GetSizeForNoPictureLeavesTheRecords) {
    const auto [canvas, image] = SizesFor(R(50, 50, R::Stretch, R::Percent, R::None), nullptr);
    EXPECT_EQ(canvas, (sSize{-7, -7}));
    EXPECT_EQ(image, (sSize{-7, -7}));
    // Halves round up, fractions below a half down.
    const auto [c2, i2] = SizesFor(R(2.5, 2.49, R::Stretch, R::Pixel, R::None), Flat(3, 3, 0));
    EXPECT_EQ(c2, (sSize{3, 2}));
}

TEST(PictureResizerTest, MaxPixelResizerFitsAndEnlarges) {
    const R resizer = R::CreateMaxPixelResizer(200, 190);
    EXPECT_EQ(resizer.Width, 200);
    EXPECT_EQ(resizer.Height, 190);
    EXPECT_EQ(resizer.ResizeMethod, R::Fit);
    EXPECT_EQ(resizer.Unit, R::Pixel);
    EXPECT_EQ(resizer.ClipMethod, R::Trim);
    EXPECT_FALSE(resizer.OnlyCondense);
    // 1000 × 500 has the scales 0.2 and 0.38, 100 × 50 has 2 and 3.8. The smaller of each pair
    // leads to 200 × 100 both times, and trim removes the unused 90 rows of the box.
    for (const QSize size : {QSize(1000, 500), QSize(100, 50)}) {
        const Picture out = resizer.Resize(Flat(size.width(), size.height(), qRgb(1, 2, 3)));
        ASSERT_TRUE(out);
        EXPECT_EQ(out->Image().size(), QSize(200, 100));
    }
}

TEST(PictureResizerTest, ArchiveRoundTripAndItsForm) {
    R original(12.5, 300, R::Fill, R::Pixel, R::Extend);
    original.OnlyCondense = true;
    const DictionaryRef d = original.ArchiveAsDict();
    QStringList keys;
    for (const Variant& k : d->Keys()) keys << k.StringValue();
    // The order of the keys matters as well as their names: the reader takes the values one after
    // another, so an archive that lacks one is read only up to that place.
    EXPECT_EQ(keys, (QStringList{"class:PictureResizer", "ClipMethod", "ResizeMethod", "Unit", "Width", "Height",
                                 "OnlyCondense"}));
    EXPECT_EQ(d->Value("ClipMethod").VarType(), Variant::TypeInteger);
    EXPECT_EQ(d->Value("Width").VarType(), Variant::TypeDouble);
    EXPECT_EQ(d->Value("OnlyCondense").VarType(), Variant::TypeBoolean);

    R back;
    back.InitWithArchive(original.Archive());
    EXPECT_EQ(back.ResizeMethod, R::Fill);
    EXPECT_EQ(back.Unit, R::Pixel);
    EXPECT_EQ(back.ClipMethod, R::Extend);
    // The width has a fraction, so a reader or writer that went through whole numbers would fail
    // here.
    EXPECT_EQ(back.Width, 12.5);
    EXPECT_EQ(back.Height, 300);
    EXPECT_TRUE(back.OnlyCondense);
}

TEST(PictureResizerTest, BadArchivesAreLoggedAndReadAsFarAsTheyGo) {
    // Its values differ from those in the archives below, so a field that was overwritten can be
    // told from one left alone.
    const R before(77, 88, R::Fit, R::Percent, R::Trim);
    {
        test::SyslogCapture log;
        R r = before;
        r.InitWithArchive(QByteArray());
        // This message ends in a full stop and stands for an archive in which no class tag was
        // found. Once reading has started or the bytes cannot be parsed, the message goes on with
        // " : " instead. The checks below tell the two cases apart by that ending.
        EXPECT_EQ(log.CountOf("sender=PictureResizer,msg=Invalid archived string."), 1);
        EXPECT_EQ(r.ArchiveAsDict()->Count(), before.ArchiveAsDict()->Count());
        EXPECT_EQ(r.Archive(), before.Archive());
    }
    {
        test::SyslogCapture log;
        R r = before;
        r.InitWithArchive(DictionaryServices::Dictionary_Description(
            DictionaryServices::CreateSignedDict(QStringLiteral("PictureResizer"))));
        EXPECT_EQ(log.CountOf("msg=Invalid archived string."), 1) << "a sig: tag is not the class tag";
        EXPECT_EQ(r.Archive(), before.Archive());
    }
    {
        // Without "Unit": the two before it are read, the rest stay.
        DictionaryRef d = R(5, 6, R::Fill, R::Pixel, R::Extend).ArchiveAsDict();
        d->Remove("Unit");
        test::SyslogCapture log;
        R r = before;
        r.InitWithArchiveDict(d);
        EXPECT_EQ(log.CountOf("sender=PictureResizer,msg=Invalid archived string : "), 1);
        // A failed read is not undone: clip and resize method now come from the archive, while
        // unit and sizes are still those of the old object. Callers who need all or nothing must
        // read into a copy.
        EXPECT_EQ(r.ClipMethod, R::Extend);
        EXPECT_EQ(r.ResizeMethod, R::Fill);
        EXPECT_EQ(r.Unit, R::Percent);
        EXPECT_EQ(r.Width, 77);
        EXPECT_EQ(r.Height, 88);
        EXPECT_FALSE(r.OnlyCondense);
    }
    // Bytes that cannot be parsed raise no exception to the caller; they give one log line and
    // leave the object as it was.
    for (const QByteArray& bad : {QByteArray("\x01\x02\x03", 3), QByteArray::fromHex("0a000000020000000000")}) {
        test::SyslogCapture log;
        R r = before;
        r.InitWithArchive(bad);
        EXPECT_EQ(log.CountOf("msg=Invalid archived string : "), 1) << bad.toHex().toStdString();
        EXPECT_EQ(r.Archive(), before.Archive());
    }
}

} // namespace
} // namespace kavio
