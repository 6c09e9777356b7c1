// Opening image files upright, the first frame of multi-image files, the
// declared-size check, and the Quick Look-sized rendering.
#include "ImagingFixtures.h"

#include "core/errors/ErrMng.h"
#include "platform/imaging/CoreGraphics.h"
#include "platform/imaging/ImageFile.h"
#include "support/Pixels.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtGui/QColorSpace>
#include <QtGui/QImageReader>
#include <gtest/gtest.h>

namespace kavio {
namespace {

using test::Near;

// How far a decoded quadrant's colour may stray from the one written.
constexpr int kQuadrantTolerance = 40;

// The order of the fields matters: CornersOf fills them by position and the CMYK test lines them
// up with its list of inks, so two exchanged fields would still compile and compare the wrong
// corners.
struct Corners {
    QColor tl, tr, bl, br;
};

// The colours at the centres of a picture's four quadrants.
Corners CornersOf(const QImage& img) {
    // Sampling at a quarter and three quarters of each side keeps away from the borders between
    // quadrants, where JPEG compression mixes neighbouring colours. A 64 x 32 picture is read at
    // (16, 8), (48, 8), (16, 24) and (48, 24).
    const int w = img.width(), h = img.height();
    return {img.pixelColor(w / 4, h / 4), img.pixelColor(3 * w / 4, h / 4), img.pixelColor(w / 4, 3 * h / 4),
            img.pixelColor(3 * w / 4, 3 * h / 4)};
}

// The size is checked beside the colours because a picture left on its side has its width and
// height exchanged: 32 x 64 where 64 x 32 is due. The text in `what` is added to each failure,
// since callers run this in loops.
void ExpectUpright(const Picture& pic, QSize size, const char* what) {
    // A null picture returns from this helper before the dereferences below, but only from the
    // helper: the test that called it goes on.
    ASSERT_TRUE(pic) << what;
    EXPECT_EQ(QSize(pic->Width(), pic->Height()), size) << what;
    const Corners c = CornersOf(pic->Image());
    EXPECT_TRUE(Near(c.tl, test::kTopLeft, kQuadrantTolerance)) << what << " top left " << c.tl.name().toStdString();
    EXPECT_TRUE(Near(c.tr, test::kTopRight, kQuadrantTolerance)) << what << " top right " << c.tr.name().toStdString();
    EXPECT_TRUE(Near(c.bl, test::kBottomLeft, kQuadrantTolerance)) << what << " bottom left " << c.bl.name().toStdString();
    EXPECT_TRUE(Near(c.br, test::kBottomRight, kQuadrantTolerance)) << what << " bottom right " << c.br.name().toStdString();
}

// GoogleTest builds a new fixture for each test, so each gets an empty folder of its own that goes
// away with it. That is why several tests can write an "alpha.png" without meeting each other's
// file.
class ImageFileTest : public ::testing::Test {
protected:
    // Builds the name only and creates nothing; a name in a missing subfolder stays unusable,
    // which the image destination test relies on.
    QString Path(const QString& name) const { return dir_.filePath(name); }
    QTemporaryDir dir_;
};

// The upright picture is stored turned for each orientation value and tagged with that value, so
// that opening has to undo the turn. All sixteen files, eight values in two formats, must come
// back as the same 64 x 32 picture.
TEST_F(ImageFileTest, EveryOrientationOpensUpright) {
    const QImage upright = test::QuadrantImage(64, 32);
    for (int o = 1; o <= 8; ++o) {
        for (const char* format : {"jpg", "png"}) {
            const QString path = Path(QStringLiteral("o%1.%2").arg(o).arg(QLatin1String(format)));
            ASSERT_TRUE(test::StoredForOrientation(upright, o).save(path, nullptr, 95));
            // The tag is added after the save because saving writes the whole file anew and would
            // drop a tag put there earlier.
            test::WriteExif(path, {{"Exif.Image.Orientation", std::to_string(o)}});
            // Proves that the tag reached the file before the turning is judged; otherwise a tag
            // that was never written would look like a fault in opening.
            ASSERT_EQ(imaging::ReadOrientation(path), o);
            const std::string what = "orientation " + std::to_string(o) + " " + format;
            const Picture pic = OSLib::OpenAsPictureByCoreGraphics(path);
            ExpectUpright(pic, QSize(64, 32), what.c_str());
            EXPECT_EQ(pic->HorizontalResolution(), 72.0);
            EXPECT_EQ(pic->VerticalResolution(), 72.0);
            EXPECT_EQ(pic->Depth(), 32);
            EXPECT_EQ(pic->Image().format(), QImage::Format_ARGB32_Premultiplied);
        }
    }
}

TEST_F(ImageFileTest, OrientationOutsideOneToEightDrawsAsStored) {
    // The stored picture is upright already; a value outside 1-8 must neither
    // turn it nor exchange its sides.
    const QImage stored = test::QuadrantImage(64, 32);
    // A file with no tag at all comes first, as the base case for the odd values that follow.
    const QString none = Path(QStringLiteral("none.jpg"));
    ASSERT_TRUE(stored.save(none, nullptr, 95));
    // A missing tag reads as 0, the same answer as a tag that holds 0, so callers cannot tell the
    // two apart by this value.
    EXPECT_EQ(imaging::ReadOrientation(none), 0);
    ExpectUpright(OSLib::OpenAsPictureByCoreGraphics(none), QSize(64, 32), "no orientation");

    // 0 and 9 are the nearest neighbours of the valid range, and 65535 is the largest value an
    // unsigned 16-bit tag can hold. ReadOrientation must hand each back unchanged; ignoring it is
    // left to the code that turns the picture.
    for (int o : {0, 9, 12, 65535}) {
        const QString path = Path(QStringLiteral("bad%1.jpg").arg(o));
        ASSERT_TRUE(stored.save(path, nullptr, 95));
        test::WriteExif(path, {{"Exif.Image.Orientation", std::to_string(o)}});
        EXPECT_EQ(imaging::ReadOrientation(path), o);
        ExpectUpright(OSLib::OpenAsPictureByCoreGraphics(path), QSize(64, 32), std::to_string(o).c_str());
    }
    const QString negative = Path(QStringLiteral("negative.jpg"));
    ASSERT_TRUE(stored.save(negative, nullptr, 95));
    // Exif defines the orientation as an unsigned short, so a negative value needs a writer of its
    // own. It must read back as -3 and not wrap round to 65533.
    test::WriteSignedOrientation(negative, -3);
    EXPECT_EQ(imaging::ReadOrientation(negative), -3);
    ExpectUpright(OSLib::OpenAsPictureByCoreGraphics(negative), QSize(64, 32), "-3");
}

// The Core Graphics table (y upwards) and the top-down turning used for
// opening must put every stored pixel in the same place.
TEST_F(ImageFileTest, CoreGraphicsTableAgreesWithTopDownOrientation) {
    // Unequal sides make an exchange of width and height visible, and 24 pixels are few enough to
    // check one by one for all eight orientations.
    const QImage upright = test::QuadrantImage(6, 4);
    for (int o = 1; o <= 8; ++o) {
        const QImage stored = test::StoredForOrientation(upright, o);
        const int w = stored.width(), h = stored.height();
        // Orientations 5 to 8 exchange the sides: the picture is then stored as 4 x 6, and the
        // oriented size is 6 x 4 again.
        const QSize out = imaging::OrientedSize(stored.size(), o);
        const QTransform t = OSLib::GetCGAffinTransformForOrient(o, 1, 1, float(w), float(h)).ToQTransform();
        const QImage turned = imaging::ApplyOrientation(stored, o);
        // Has to hold before the loops, which compute positions inside `turned` from `out`.
        ASSERT_EQ(turned.size(), out);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                // Maps the centre of the pixel, with y counted from the bottom. In a picture 4
                // high, the stored pixel (0, 0) has its centre at (0.5, 3.5). Whole coordinates
                // would lie on pixel edges, where the conversion to int below could pick the
                // neighbour.
                const QPointF cg = t.map(QPointF(x + 0.5, h - y - 0.5));
                // Flips y back to top-down using the height after turning, not the stored one.
                // With orientation 1, which moves nothing, (0.5, 3.5) gives ux = 0 and uy = int(4
                // - 3.5) = 0, the pixel it started from.
                const int ux = int(cg.x()), uy = int(out.height() - cg.y());
                ASSERT_EQ(turned.pixel(ux, uy), stored.pixel(x, y)) << "orientation " << o << " at " << x << "," << y;
            }
        }
    }
}

TEST_F(ImageFileTest, MultiImageFileOpensAsItsFirstImage) {
    const QString path = Path(QStringLiteral("pages.tif"));
    // The two pages differ in width, height and colour, so taking any of these from the second
    // page shows.
    ASSERT_TRUE(test::WriteAll(path, test::TwoPageTiff(4, 2, Qt::red, 3, 5, Qt::blue)));
    const Picture pic = OSLib::OpenAsPictureByCoreGraphics(path);
    ASSERT_TRUE(pic);
    EXPECT_EQ(QSize(pic->Width(), pic->Height()), QSize(4, 2));
    EXPECT_EQ(pic->Image().pixelColor(1, 1), QColor(Qt::red));
    const DictionaryRef props = OSLib::GetImageSourceCopyProperties(path, true);
    // The properties must describe the same page as the picture: 3 x 5 here would mean they came
    // from the second.
    ASSERT_TRUE(props);
    EXPECT_EQ(props->Value(QStringLiteral("PixelWidth")).IntegerValue(), 4);
    EXPECT_EQ(props->Value(QStringLiteral("PixelHeight")).IntegerValue(), 2);
}

TEST_F(ImageFileTest, TransparencyIsDrawnOverWhite) {
    QImage img(8, 8, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    img.setPixelColor(0, 0, QColor(255, 0, 0, 255));
    img.setPixelColor(1, 0, QColor(0, 0, 0, 128));
    const QString path = Path(QStringLiteral("alpha.png"));
    ASSERT_TRUE(img.save(path));
    const Picture pic = OSLib::OpenAsPictureByCoreGraphics(path);
    ASSERT_TRUE(pic);
    EXPECT_FALSE(pic->HasAlphaChannel());
    EXPECT_EQ(pic->Image().pixelColor(0, 0), QColor(255, 0, 0));
    EXPECT_EQ(pic->Image().pixelColor(5, 5), QColor(Qt::white));
    const QColor half = pic->Image().pixelColor(1, 0);
    EXPECT_EQ(half.alpha(), 255);
    // Black at alpha 128 over white leaves 255 * (255 - 128) / 255 = 127; the tolerance of 2
    // allows for rounding in the blend.
    EXPECT_NEAR(half.red(), 127, 2);
}

// A picture read to be written again keeps its transparency, turned
// upright or as stored; a PNG of 16 bits a channel also keeps that depth.
TEST_F(ImageFileTest, PicturesToWriteKeepAlphaAndDepth) {
    QImage img(8, 8, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    img.setPixelColor(1, 0, QColor(0, 0, 0, 128));
    const QString path = Path(QStringLiteral("alpha.png"));
    ASSERT_TRUE(img.save(path));
    QImage deep(4, 2, QImage::Format_RGBX64);
    // The low byte of each channel differs from the high one, so a pass through 8 bits cannot go
    // unnoticed: 0x1234 would shrink to 0x12 and come back as 0x1212.
    deep.fill(QColor::fromRgba64(0x1234, 0x5678, 0x9abc));
    const QString deepPath = Path(QStringLiteral("deep.png"));
    ASSERT_TRUE(deep.save(deepPath));
    for (const PictureFileReading reading : {PictureFileReading::Upright, PictureFileReading::AsStored}) {
        SCOPED_TRACE(reading == PictureFileReading::Upright ? "upright" : "as stored");
        const Picture pic = OSLib::OpenAsPicture(FolderItem(path), reading);
        ASSERT_TRUE(pic);
        EXPECT_TRUE(pic->HasAlphaChannel());
        EXPECT_EQ(pic->Image().pixelColor(5, 5).alpha(), 0);
        EXPECT_EQ(pic->Image().pixelColor(1, 0).alpha(), 128);
        // An 8-bit file yields a null deep image, so a caller has to test for null before using
        // it.
        EXPECT_TRUE(pic->DeepImage().isNull());
        const Picture deepPic = OSLib::OpenAsPicture(FolderItem(deepPath), reading);
        ASSERT_TRUE(deepPic);
        EXPECT_EQ(deepPic->DeepImage().pixelColor(3, 1).rgba64(), QColor::fromRgba64(0x1234, 0x5678, 0x9abc).rgba64());
        // A change of the picture's pixels leaves the deep ones behind.
        deepPic->Image().setPixel(0, 0, qRgb(1, 2, 3));
        // The deep copy is dropped rather than kept out of date; anything that preferred it would
        // otherwise lose the pixel just set.
        EXPECT_TRUE(deepPic->DeepImage().isNull());
    }
    // Pictures only shown carry no deep pixels.
    EXPECT_TRUE(OSLib::OpenAsPictureByCoreGraphics(deepPath)->DeepImage().isNull());
}

// A CMYK JPEG opens in the colours its profile gives its inks, at full size
// and reduced, and says they are sRGB; without a profile its inks are
// taken as Qt's reader takes them (pure primaries).
TEST_F(ImageFileTest, ACmykJpegOpensInTheColoursOfItsProfile) {
    // In quadrant order, top left to bottom right: bare paper, full cyan, magenta with yellow, and
    // black alone. The loop in `expect` uses the same index for inks and corners.
    const test::Inks inks[4] = {{0, 0, 0, 0}, {255, 0, 0, 0}, {0, 255, 255, 0}, {0, 0, 0, 255}};
    // Turns a position into an index of `inks`, with the borders at x = 64 and y = 32: (96, 16)
    // gives 0 + 1 = 1, cyan, and (96, 48) gives 2 + 1 = 3, black.
    const auto quadrants = [&](int x, int y) { return inks[(y >= 32 ? 2 : 0) + (x >= 64 ? 1 : 0)]; };
    const QString profiled = Path(QStringLiteral("profiled.jpg")), bare = Path(QStringLiteral("bare.jpg"));
    ASSERT_TRUE(test::WriteAll(profiled, test::CmykJpeg(128, 64, quadrants, test::PaperCmykProfile())));
    ASSERT_TRUE(test::WriteAll(bare, test::CmykJpeg(128, 64, quadrants, {})));
    const auto expect = [&](const QImage& image, QSize size, const char* what) {
        SCOPED_TRACE(what);
        ASSERT_EQ(image.size(), size);
        const Corners c = CornersOf(image);
        const QColor got[4] = {c.tl, c.tr, c.bl, c.br};
        for (int i = 0; i < 4; ++i)
            EXPECT_TRUE(Near(got[i], test::PaperCmykColour(inks[i]), 4))
                << i << ": " << got[i].name().toStdString() << " for "
                << test::PaperCmykColour(inks[i]).name().toStdString();
    };
    const imaging::DecodedImage full = imaging::DecodeFirstImage(profiled);
    expect(full.image, QSize(128, 64), "full size");
    EXPECT_EQ(full.storedSize, QSize(128, 64));
    // The pixels have already been converted through the ink profile, so they must be labelled
    // with the space they are in now, or a colour-managed user would read them wrongly.
    EXPECT_EQ(full.image.colorSpace(), QColorSpace(QColorSpace::SRgb));
    // The bound is a box to fit into, not the final size: 128 x 64 has to shrink by 4 to fit 32 x
    // 32, which gives 32 x 16. The stored size still reports the file's own dimensions.
    const imaging::DecodedImage reduced = imaging::DecodeFirstImage(profiled, QSize(32, 32));
    expect(reduced.image, QSize(32, 16), "reduced");
    EXPECT_EQ(reduced.storedSize, QSize(128, 64));
    const Picture picture = OSLib::OpenAsPicture(FolderItem(profiled), PictureFileReading::Upright);
    ASSERT_TRUE(picture);
    expect(picture->Image(), QSize(128, 64), "as a picture to write");

    const QImage naive = imaging::DecodeFirstImage(bare).image;
    // The top right quadrant holds full cyan ink alone, which becomes pure RGB cyan when no
    // profile softens it.
    EXPECT_TRUE(Near(CornersOf(naive).tr, Qt::cyan, 4)) << CornersOf(naive).tr.name().toStdString();
}

// Unreadable input is answered with a null result and not an exception, from an empty path to a
// file that is no picture.
TEST_F(ImageFileTest, WhatGivesNoPicture) {
    EXPECT_FALSE(OSLib::OpenAsPictureByCoreGraphics(QString()));
    EXPECT_FALSE(OSLib::OpenAsPictureByCoreGraphics(Path(QStringLiteral("missing.jpg"))));
    EXPECT_FALSE(OSLib::GetImageSourceCopyProperties(Path(QStringLiteral("missing.jpg")), true));

    const QString text = Path(QStringLiteral("notes.jpg"));
    // The name says JPEG and the content does not, so the ending alone must not be enough to get a
    // picture.
    ASSERT_TRUE(test::WriteAll(text, "just some text, not a picture"));
    QString why;
    EXPECT_FALSE(OSLib::OpenAsPictureByCoreGraphics(text, &why));
    EXPECT_FALSE(why.isEmpty());
    EXPECT_FALSE(OSLib::GetImageSourceCopyProperties(text, true));

    // A truncated JPEG: the header reads, the pixels do not all arrive.
    const QString whole = Path(QStringLiteral("whole.jpg"));
    ASSERT_TRUE(test::QuadrantImage(64, 64).save(whole, nullptr, 90));
    QFile f(whole);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray head = f.read(200);
    const QString cut = Path(QStringLiteral("cut.jpg"));
    ASSERT_TRUE(test::WriteAll(cut, head));
    // Only the absence of an exception is required; whether a partly decoded picture comes back is
    // left open.
    EXPECT_NO_THROW(OSLib::OpenAsPictureByCoreGraphics(cut));
}

TEST_F(ImageFileTest, TypesWithoutDecoderAreRefusedWithAReason) {
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* type;
    };
    // Literals with zero bytes are given an explicit length, because QByteArray would otherwise
    // stop at the first zero: the "8BPS" entry would keep 4 of its 6 bytes.
    const Case cases[] = {
        {"old.pict", QByteArray(512, '\0') + QByteArray("\x00\x0a\x00\x00\x00\x00\x00\x10\x00\x10", 10), "PICT"},
        {"layers.psd", QByteArray("8BPS\x00\x01", 6) + QByteArray(40, '\0'), "Photoshop (PSD)"},
        {"figure.eps", QByteArray("%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 10 10\n"), "EPS"},
        {"paint.pntg", QByteArray(720, '\0'), "MacPaint"},
        {"shot.sgi", QByteArray("\x01\xda\x00\x01\x00\x02", 6) + QByteArray(506, '\0'), "SGI"},
        {"clip.qtif", QByteArray("\x00\x00\x00\x10idsc", 8) + QByteArray(16, '\0'), "QuickTime image"},
    };
    for (const Case& c : cases) {
        const QString path = Path(QString::fromLatin1(c.name));
        ASSERT_TRUE(test::WriteAll(path, c.bytes));
        QString why;
        EXPECT_FALSE(OSLib::OpenAsPictureByCoreGraphics(path, &why)) << c.name;
        // The whole sentence is compared, so a change to the wording or to a type's name has to be
        // made here too.
        EXPECT_EQ(why, QStringLiteral("%1 pictures cannot be opened here: no decoder for this type is installed")
                           .arg(QLatin1String(c.type)))
            << c.name;
    }
}

TEST_F(ImageFileTest, DeclaredSizeIsCheckedBeforeDecoding) {
    // At 4 bytes a pixel these would need 40 GB, 1.6 GB and 1.2 GB; the last also has one extreme
    // side. The 100 megapixel picture in HundredMegapixelJpegOpens, at 400 MB, is the counterpart
    // that must still be accepted.
    for (const QSize size : {QSize(100000, 100000), QSize(20000, 20000), QSize(1000000, 300)}) {
        const QString path = Path(QStringLiteral("huge%1x%2.png").arg(size.width()).arg(size.height()));
        ASSERT_TRUE(test::WriteAll(path, test::CraftedPng(uint32_t(size.width()), uint32_t(size.height()))));
        // A plain try block instead of EXPECT_THROW, since the message, number and cause of the
        // exception are examined as well. An oversized picture throws, where an unreadable one
        // gives null.
        try {
            OSLib::OpenAsPictureByCoreGraphics(path);
            ADD_FAILURE() << "no exception for " << size.width() << " x " << size.height();
        } catch (const ErrMng::KavioException& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Cant create new picture: Width=%1,Height=%2,Depth=32")
                                       .arg(size.width())
                                       .arg(size.height()));
            EXPECT_EQ(e.ErrorNumber(), 0);
            ASSERT_TRUE(e.CauseAsRuntime());
            EXPECT_EQ(e.CauseAsRuntime()->FullTypeName(), QStringLiteral("InvalidArgumentException"));
        }
        // The Quick Look rendering catches everything.
        EXPECT_FALSE(OSLib::OpenAsPictureByQuickLook(path));
    }
    // A reader that cannot tell the size before decoding is held by the
    // allocation limit: no picture, no exhausted memory.
    const QString bmp = Path(QStringLiteral("huge.bmp"));
    ASSERT_TRUE(test::WriteAll(bmp, test::CraftedBmp(100000, 100000)));
    // Must come back null without throwing, unlike the PNGs above; an escaping exception would
    // fail the test.
    EXPECT_FALSE(OSLib::OpenAsPictureByCoreGraphics(bmp));
}

TEST_F(ImageFileTest, HundredMegapixelJpegOpens) {
    QImage big(10000, 10000, QImage::Format_RGB32);
    big.fill(QColor(10, 120, 200));
    const QString path = Path(QStringLiteral("big.jpg"));
    ASSERT_TRUE(big.save(path, nullptr, 50));
    // Frees the 400 MB source before the file is opened, so that it and the decoded copy are not
    // held together.
    big = QImage();
    const Picture pic = OSLib::OpenAsPictureByCoreGraphics(path);
    ASSERT_TRUE(pic);
    EXPECT_EQ(pic->Width(), 10000);
    EXPECT_EQ(pic->Height(), 10000);
    // The last pixel of the last row shows that decoding ran to the end.
    EXPECT_TRUE(Near(pic->Image().pixelColor(9999, 9999), QColor(10, 120, 200), 6));
}

// Large JPEGs and PNGs are decoded into an image handed to the reader
// (HugePageImage): the pixels are those of Qt's own read, in every format
// the readers make, odd widths included.
TEST_F(ImageFileTest, LargePicturesDecodeAsQtsOwnRead) {
    // The large cases take roughly 9 to 12 million bytes decoded, the small one 240,000. Grey at
    // 3001 wide also has padded rows, 3004 bytes each because QImage aligns rows to 4 bytes, so
    // code that assumes packed rows would shear the picture.
    const struct {
        const char* name;
        QImage::Format format;
        QSize size;
    } cases[] = {
        {"rgb.jpg", QImage::Format_RGB32, {2001, 1203}},      {"grey.jpg", QImage::Format_Grayscale8, {3001, 3001}},
        {"rgb.png", QImage::Format_RGB32, {2001, 1203}},      {"alpha.png", QImage::Format_ARGB32, {2001, 1203}},
        {"deep.png", QImage::Format_RGBA64, {1501, 1001}},    {"small.jpg", QImage::Format_RGB32, {300, 200}},
    };
    for (const auto& c : cases) {
        QImage written = test::QuadrantImage(c.size.width(), c.size.height()).convertToFormat(c.format);
        // One partly transparent pixel makes alpha count in the comparison for the formats that
        // hold it.
        if (written.hasAlphaChannel()) written.setPixelColor(7, 7, QColor(10, 20, 30, 40));
        const QString path = Path(QString::fromLatin1(c.name));
        ASSERT_TRUE(written.save(path, nullptr, 90)) << c.name;
        const imaging::DecodedImage decoded = imaging::DecodeFirstImage(FolderItem(path));
        QImageReader reader(path);
        reader.setAutoTransform(false);
        const QImage plain = reader.read();
        ASSERT_FALSE(plain.isNull()) << c.name;
        // Comparing images of different formats also gives false, so this separate check tells a
        // wrong format from wrong pixels.
        EXPECT_EQ(decoded.image.format(), plain.format()) << c.name;
        EXPECT_TRUE(decoded.image == plain) << c.name;
        EXPECT_EQ(decoded.storedSize, c.size) << c.name;
    }
}

TEST_F(ImageFileTest, QuickLookRenderingIsUprightAtThePixelSize) {
    const QImage upright = test::QuadrantImage(64, 32);
    const QString path = Path(QStringLiteral("ql.jpg"));
    // Orientation 6 is a quarter turn, so the file is stored 32 x 64 and an ignored tag would show
    // in the size as well as the colours.
    ASSERT_TRUE(test::StoredForOrientation(upright, 6).save(path, nullptr, 95));
    test::WriteExif(path, {{"Exif.Image.Orientation", "6"}});
    ExpectUpright(OSLib::OpenAsPictureByQuickLook(path), QSize(64, 32), "quick look");
    EXPECT_FALSE(OSLib::OpenAsPictureByQuickLook(Path(QStringLiteral("missing.png"))));
    const QString text = Path(QStringLiteral("text.png"));
    ASSERT_TRUE(test::WriteAll(text, "no picture"));
    EXPECT_FALSE(OSLib::OpenAsPictureByQuickLook(text));
}

TEST_F(ImageFileTest, ScaledDecodingKeepsTheAspect) {
    const QString path = Path(QStringLiteral("scaled.png"));
    ASSERT_TRUE(test::QuadrantImage(400, 200).save(path));
    // The tighter side decides: 100 / 400 is smaller than 100 / 200, so both sides are divided by
    // 4 and give 100 x 50.
    const imaging::DecodedImage d = imaging::DecodeFirstImage(path, QSize(100, 100));
    EXPECT_EQ(d.storedSize, QSize(400, 200));
    EXPECT_EQ(d.image.size(), QSize(100, 50));
    const imaging::DecodedImage small = imaging::DecodeFirstImage(path, QSize(1000, 1000));
    EXPECT_EQ(small.image.size(), QSize(400, 200)); // never enlarged
}

TEST_F(ImageFileTest, ImageDestinationWritesOnlyOnFinalize) {
    const QString path = Path(QStringLiteral("dest.png"));
    // Both refusals come at creation, for a type that cannot be written and for a folder that does
    // not exist, so the caller need not wait for finalizing to learn of them.
    EXPECT_FALSE(OSLib::CGImageDestination::CGImageDestinationCreateWithURL(path, QStringLiteral("com.apple.pict")));
    EXPECT_FALSE(OSLib::CGImageDestination::CGImageDestinationCreateWithURL(
        Path(QStringLiteral("no/such/folder/x.png")), QStringLiteral("public.png")));
    {
        // Lives only in this block: it is given an image and then destroyed without being
        // finalized.
        auto dropped = OSLib::CGImageDestination::CGImageDestinationCreateWithURL(path, QStringLiteral("public.png"));
        ASSERT_TRUE(dropped);
        dropped->CGImageDestinationAddImage(test::QuadrantImage(10, 10), nullptr);
    }
    // Has to stand before the second destination, which writes to the same path and would hide a
    // file left by the first.
    EXPECT_FALSE(QFile::exists(path));
    auto dest = OSLib::CGImageDestination::CGImageDestinationCreateWithURL(path, QStringLiteral("public.png"));
    ASSERT_TRUE(dest);
    dest->CGImageDestinationAddImage(test::QuadrantImage(10, 10), nullptr);
    EXPECT_TRUE(dest->CGImageDestinationFinalize());
    // Reads the file back from disk, so that the success reported by finalizing is backed by a
    // picture that opens.
    EXPECT_EQ(QImage(path).size(), QSize(10, 10));
}

} // namespace
} // namespace kavio
