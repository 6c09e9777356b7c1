// A picture written from a photo keeps the photo's EXIF, XMP, IPTC and colour
// profile in every format that holds them, mended for the pixels written
// (size, orientation, no stale thumbnail); a TIFF source's own layout stays
// behind; a copy that cannot be made leaves the picture written and says why.
#include "platform/imaging/ImageEncoder.h"
#include "platform/imaging/ImageFile.h"
#include "platform/imaging/ImageMetadata.h"
#include "platform/imaging/JpegEncoder.h"
#include "support/CameraPhoto.h"
#include "support/DevLogCapture.h"

#include <QtCore/QTemporaryDir>
#include <QtGui/QColorSpace>
#include <gtest/gtest.h>

namespace kavio {
namespace {

using Faults = std::vector<std::string>;

// A fresh temporary folder for each test, holding one camera photo written with orientation 6: 32
// × 48 as stored, 48 × 32 once turned upright. The two sizes differ, so a file mended for the
// wrong reading shows it in its size tags.
class ImageMetadataTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test goes on without
        // a folder to write into.
        ASSERT_TRUE(dir_.isValid());
        test::WriteCameraPhoto(Path(QStringLiteral("photo.jpg")), 6);
        photo_ = FolderItem(Path(QStringLiteral("photo.jpg")));
    }
    QString Path(const QString& name) const { return dir_.filePath(name); }
    // The photo as the program reads it.
    QImage Read(PictureFileReading reading) const {
        // A photo that cannot be opened gives a null image here, not a null picture dereferenced.
        const Picture p = OSLib::OpenAsPicture(photo_, reading);
        return p ? p->ImageWithResolution() : QImage();
    }

    QTemporaryDir dir_;
    FolderItem photo_;
};

TEST_F(ImageMetadataTest, EveryFormatKeepsWhatItHoldsMendedForTheUprightPixels) {
    struct Case {
        const char* label;
        const char* format;
        // What the written file must hold. The third flag stands for IPTC, the one turned off for
        // WebP.
        test::PhotoHolds holds;
        bool edited = false;  // the pixels made anew, without a colour space
        bool newFile = false; // written by WriteNewImageFile
    } cases[] = {
        {"JPEG", "jpeg", test::kHoldsAll},
        {"PNG", "png", test::kHoldsAll},
        {"TIFF", "tiff", test::kHoldsAll},
        {"WebP", "webp", {true, true, false, true}}, // no IPTC
        {"BMP", "bmp", test::kHoldsNone},
        {"JPEG, edited", "jpeg", test::kHoldsAll, true},
        {"PNG, edited", "png", test::kHoldsAll, true},
        {"TIFF, edited", "tiff", test::kHoldsAll, true},
        {"WebP, edited", "webp", {true, true, false, true}, true},
        {"a new JPEG file", "jpeg", test::kHoldsAll, false, true},
    };
    const QImage read = Read(PictureFileReading::Upright);
    ASSERT_EQ(read.size(), test::kPhotoUpright);
    // With its colour space cleared, this image carries no profile of its own. The edited cases
    // still expect one in the file, so it has to come from the source photo.
    QImage edited = read.copy();
    edited.setColorSpace(QColorSpace());
    // Made before the loop, so that one capture covers every case; the check after the loop then
    // speaks for all of them.
    const test::DevLogCapture log;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ASSERT_TRUE(imaging::CanEncode(c.format));
        const QImage& upright = c.edited ? edited : read;
        const PictureSource source{photo_, PictureFileReading::Upright};
        // The format serves as the suffix, so "JPEG, edited" writes over the out.jpeg of the first
        // case. Each case is checked before the next one writes.
        QString path = Path(QStringLiteral("out.") + QLatin1String(c.format));
        QString error;
        if (c.newFile) {
            const FolderItem made = imaging::WriteNewImageFile(
                upright, FolderItem(dir_.path()), [] { return QStringLiteral("new.jpg"); }, c.format, -1, source,
                &error);
            ASSERT_FALSE(made.IsNull()) << error.toStdString();
            // The name comes from the callback, so the file to check is the one the call answers,
            // not the `path` built above.
            path = made.NativePath();
        } else {
            ASSERT_TRUE(imaging::WriteImageFile(upright, path, c.format, -1, source, &error)) << error.toStdString();
        }
        // Both helpers answer a list of faults. Comparing it with an empty list makes a failure
        // print what was wrong, not just that something was.
        EXPECT_EQ(test::PixelFaults(path, test::UprightPhoto()), Faults{});
        EXPECT_EQ(test::MetadataFaults(path, test::kPhotoUpright, c.holds), Faults{});
    }
    EXPECT_TRUE(log.Rows().filter(QStringLiteral("metadata")).isEmpty()) << "nothing failed";
}

// A large JPEG is written in bands joined by restart markers: the photo's
// metadata and profile reach that file as they reach one written whole.
TEST_F(ImageMetadataTest, AJpegWrittenInBandsKeepsWhatItHolds) {
    // Two bands and 40 rows more, so the picture cannot fit in two bands and bands have to be
    // joined. Its size is also far from the photo's 48 × 32, so sizes copied unmended would show.
    const QImage big = test::QuadrantImage(700, 2 * imaging::JpegBandRows(700) + 40);
    const QString path = Path(QStringLiteral("big.jpg"));
    QString error;
    ASSERT_TRUE(imaging::WriteImageFile(big, path, "jpeg", 90, PictureSource{photo_, PictureFileReading::Upright}, &error))
        << error.toStdString();
    EXPECT_EQ(test::PixelFaults(path, big), Faults{});
    EXPECT_EQ(test::MetadataFaults(path, big.size(), test::kHoldsAll), Faults{});
}

TEST_F(ImageMetadataTest, APictureReadAsStoredKeepsItsFilesOrientation) {
    const QString path = Path(QStringLiteral("stored.jpg"));
    // Nothing is turned while reading, so these pixels still lie on their side. The file written
    // from them needs orientation 6 to be shown upright, where an upright reading would need it
    // reset.
    const QImage stored = Read(PictureFileReading::AsStored);
    ASSERT_TRUE(imaging::WriteImageFile(stored, path, "jpeg", 90, {photo_, PictureFileReading::AsStored}));
    const test::PhotoMetadata m = test::ReadPhotoMetadata(path);
    // EXIF and XMP each carry an orientation. Both must agree, or the result would depend on which
    // one a viewer reads.
    EXPECT_EQ(m.Value("Exif.Image.Orientation"), "6");
    EXPECT_EQ(m.Value("Xmp.tiff.Orientation"), "6");
    // The stored size, 32 × 48; an upright copy of the same photo would say 48 × 32.
    EXPECT_EQ(m.Value("Exif.Photo.PixelXDimension"), "32");
    EXPECT_EQ(m.Value("Exif.Photo.PixelYDimension"), "48");
    // Stored as the photo was: its orientation turns it upright.
    EXPECT_EQ(test::PixelFaults(path, test::StoredForOrientation(test::UprightPhoto(), 6)), Faults{});
}

TEST_F(ImageMetadataTest, ATiffSourceLeavesItsOwnLayoutBehind) {
    // A TIFF of the photo (holding its metadata in TIFF tags), then a
    // smaller JPEG from that TIFF.
    const QString tiff = Path(QStringLiteral("photo.tif"));
    const QImage upright = Read(PictureFileReading::Upright);
    ASSERT_TRUE(imaging::WriteImageFile(upright, tiff, "tiff", -1, {photo_, PictureFileReading::Upright}));
    // Proves that the source really has layout tags. Without this, their absence from the JPEG
    // below would show nothing.
    ASSERT_TRUE(test::ReadPhotoMetadata(tiff).Has("Exif.Image.StripOffsets"));

    const QString jpeg = Path(QStringLiteral("small.jpg"));
    // Half of 48 × 32 is 24 × 16, so a size tag copied as it was from the TIFF differs from the
    // right one.
    const QImage half = upright.scaled(upright.size() / 2);
    ASSERT_TRUE(imaging::WriteImageFile(half, jpeg, "jpeg", 90, {FolderItem(tiff), PictureFileReading::Upright}));
    const test::PhotoMetadata m = test::ReadPhotoMetadata(jpeg);
    EXPECT_EQ(m.Value("Exif.Image.Make"), "Kavio Optics");
    EXPECT_EQ(m.Value("Iptc.Application2.Caption"), "Boats at dawn");
    EXPECT_EQ(m.Value("Xmp.dc.subject"), "harbour");
    EXPECT_EQ(m.profile, test::CameraPhotoProfile());
    // Width and length are layout tags in a TIFF too, but they are kept and given new values,
    // unlike the tags in the list below.
    EXPECT_EQ(m.Value("Exif.Image.ImageWidth"), "24") << "the size it had, mended";
    EXPECT_EQ(m.Value("Exif.Image.ImageLength"), "16");
    EXPECT_EQ(m.Value("Exif.Photo.PixelXDimension"), "24");
    // These tell where the TIFF's strips lie and how its samples are packed, which is untrue of a
    // JPEG. The last three are the TIFF's own containers for the profile, XMP and IPTC, whose
    // contents were found above in the JPEG's own places.
    for (const char* key : {"Exif.Image.StripOffsets", "Exif.Image.StripByteCounts", "Exif.Image.BitsPerSample",
                            "Exif.Image.Compression", "Exif.Image.SamplesPerPixel", "Exif.Image.PlanarConfiguration",
                            "Exif.Image.InterColorProfile", "Exif.Image.XMLPacket", "Exif.Image.IPTCNAA"}) {
        EXPECT_FALSE(m.Has(key)) << key;
    }
}

TEST_F(ImageMetadataTest, ACopyThatCannotBeMadeLeavesThePictureWrittenAndLogged) {
    QFile damaged(Path(QStringLiteral("damaged.jpg")));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    // The length is given because the bytes contain zeros, at which a plain C string would end.
    // The literal is split before "Exif" because E is a hex digit and would otherwise be taken
    // into the escape \xf0.
    damaged.write(QByteArray("\xff\xd8\xff\xe1\x7f\xf0" "Exif\0\0MM\0*", 16));
    // Closing flushes the bytes to disk before the cases read the file.
    damaged.close();
    struct Case {
        const char* label;
        FolderItem source;
    } cases[] = {
        {"the source is gone", FolderItem(Path(QStringLiteral("gone.jpg")))},
        {"the source is damaged", FolderItem(damaged.fileName())},
    };
    // Read from the intact photo, so the pixels are good in both cases and just the copying of
    // metadata can fail.
    const QImage upright = Read(PictureFileReading::Upright);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A new capture for each case, so a row logged for the first cannot satisfy the second.
        const test::DevLogCapture log;
        const QString path = Path(QStringLiteral("kept.jpg"));
        QString error;
        ASSERT_TRUE(imaging::WriteImageFile(upright, path, "jpeg", 90, {c.source, PictureFileReading::Upright}, &error))
            << error.toStdString();
        EXPECT_EQ(test::PixelFaults(path, test::UprightPhoto()), Faults{});
        EXPECT_FALSE(test::ReadPhotoMetadata(path).Has("Exif.Image.Make"));
        const QString prefix =
            QStringLiteral("imaging.WriteImageFile|metadata not kept : cannot read the metadata of ") +
            c.source.NativePath();
        // The row is waited for, so one that arrives after the write has returned still counts.
        // The prefix holds the source's path, which ties the row to this case.
        EXPECT_TRUE(test::WaitUntil([&] { return !log.Rows().filter(prefix).isEmpty(); }))
            << log.Rows().join(QLatin1Char('\n')).toStdString();
    }
}

TEST_F(ImageMetadataTest, MetadataKeptWhenReadTravelsOnButNeverAnotherFilesMetadata) {
    // The pixels are read first, because the photo is moved away further down.
    const QImage upright = Read(PictureFileReading::Upright);
    const QString out = Path(QStringLiteral("out.jpg"));
    const QString other = Path(QStringLiteral("other.jpg"));
    test::WriteCameraPhoto(other, 1);
    // A different maker and orientation 1 tell this file's metadata from the photo's.
    test::camera_photo::Exiv2Tool({QStringLiteral("-M"), QStringLiteral("set Exif.Image.Make Another Maker"), other});

    // Read, then the photo is gone: what was kept is written.
    const auto kept = imaging::KeepMetadata(photo_, FileIdentity::Of(photo_));
    // Keeping does not read yet: it ties the metadata to the file's identity, and
    // ReadKeptMetadata() fetches it. That call has to come before the rename below, while the file
    // is still at its path.
    ASSERT_FALSE(imaging::KeptMetadataRead(*kept));
    imaging::ReadKeptMetadata(*kept);
    ASSERT_TRUE(imaging::KeptMetadataRead(*kept));
    ASSERT_TRUE(QFile::rename(photo_.NativePath(), photo_.NativePath() + QStringLiteral(".gone")));
    ASSERT_TRUE(imaging::WriteImageFile(upright, out, "jpeg", 90, {photo_, PictureFileReading::Upright, kept}));
    EXPECT_EQ(test::MetadataFaults(out, test::kPhotoUpright, test::kHoldsAll), Faults{});

    // Another file in the photo's place before its metadata was read: none
    // of that file's is taken for the photo's, and the log says why.
    const FileIdentity asRead = FileIdentity::Of(FolderItem(photo_.NativePath() + QStringLiteral(".gone")));
    // QFile::rename does not replace an existing file; this works because the photo was moved off
    // that path above.
    ASSERT_TRUE(QFile::rename(other, photo_.NativePath()));
    const test::DevLogCapture log;
    // Left unread on purpose, so the write has to fetch it and meets a file whose identity is not
    // `asRead`.
    const auto late = imaging::KeepMetadata(photo_, asRead);
    ASSERT_TRUE(imaging::WriteImageFile(upright, out, "jpeg", 90, {photo_, PictureFileReading::Upright, late}));
    // The first write left a maker in this same out.jpg. Having none now shows that the file was
    // written anew, with neither file's maker.
    EXPECT_FALSE(test::ReadPhotoMetadata(out).Has("Exif.Image.Make"));
    EXPECT_TRUE(test::WaitUntil([&] { return !log.Rows().filter(QStringLiteral("changed on disk")).isEmpty(); }))
        << log.Rows().join(QLatin1Char('\n')).toStdString();
}

} // namespace
} // namespace kavio
