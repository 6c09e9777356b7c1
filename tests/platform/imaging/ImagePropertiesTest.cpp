// The properties dictionary of an image file, with EXIF written by exiv2.
#include "ImagingFixtures.h"

#include "platform/imaging/ImageFile.h"
#include "support/FileTreeSupport.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>

namespace kavio {
namespace {

// A 40 × 30 JPEG with a known set of EXIF tags, made anew for each test. The expected values in
// the tests follow from the tag values written here.
class ImagePropertiesTest : public ::testing::Test {
protected:
    void SetUp() override {
        path_ = dir_.filePath(QStringLiteral("photo.jpg"));
        // With no format named, Qt picks JPEG by the suffix. The file has to exist first, since
        // WriteExif() opens it and adds to it.
        ASSERT_TRUE(test::QuadrantImage(40, 30).save(path_, nullptr, 90));
        // Rationals are given as fractions, so the tests can see them turned into real numbers.
        // The two resolutions differ, 300 and 240, so that a swap of the axes would show.
        test::WriteExif(path_, {
                                   {"Exif.Image.Orientation", "6"},
                                   {"Exif.Image.Make", "Kavio Optics"},
                                   {"Exif.Image.Model", "K-1"},
                                   {"Exif.Image.XResolution", "300/1"},
                                   {"Exif.Image.YResolution", "240/1"},
                                   {"Exif.Image.ResolutionUnit", "2"},
                                   {"Exif.Photo.ExposureTime", "1/125"},
                                   {"Exif.Photo.FNumber", "28/10"},
                                   {"Exif.Photo.ISOSpeedRatings", "200"},
                                   {"Exif.Photo.DateTimeOriginal", "2021:05:06 07:08:09"},
                                   {"Exif.Photo.ExposureBiasValue", "-2/3"},
                                   {"Exif.GPSInfo.GPSLatitudeRef", "N"},
                                   {"Exif.GPSInfo.GPSLatitude", "35/1 40/1 30/1"},
                                   {"Exif.GPSInfo.GPSLongitudeRef", "E"},
                                   {"Exif.GPSInfo.GPSLongitude", "139/1 45/1 0/1"},
                                   {"Exif.GPSInfo.GPSAltitude", "405/10"},
                                   {"Exif.GPSInfo.GPSTimeStamp", "3/1 4/1 5/1"},
                               });
    }
    QTemporaryDir dir_;
    // Built from dir_'s path, so it must be declared after dir_. Members are destroyed in reverse
    // order, so this one's turn comes before the QTemporaryDir's.
    const test::ScopedTreeRemoval removal_{QFile::encodeName(dir_.path())}; // names that are not UTF-8
    QString path_;
};

TEST_F(ImagePropertiesTest, NestedGroupsKeepRealNumbers) {
    // `true` asks for the groups as nested dictionaries; FlatFormShowsGroupsAsText covers `false`.
    const DictionaryRef props = OSLib::GetImageSourceCopyProperties(path_, true);
    ASSERT_TRUE(props);
    // The stored size: the orientation is reported, not applied.
    EXPECT_EQ(props->Value(QStringLiteral("PixelWidth")).IntegerValue(), 40);
    EXPECT_EQ(props->Value(QStringLiteral("PixelHeight")).IntegerValue(), 30);
    // The type is checked as well as the value, because a number kept as text could still convert
    // to 40.
    EXPECT_EQ(props->Value(QStringLiteral("PixelWidth")).VarType(), Variant::TypeInteger);
    EXPECT_EQ(props->Value(QStringLiteral("Orientation")).IntegerValue(), 6);
    // Resolution unit 2 is the inch, so the numbers pass unchanged; the centimetre case is in the
    // last test.
    EXPECT_EQ(props->Value(QStringLiteral("DPIWidth")).DoubleValue(), 300.0);
    EXPECT_EQ(props->Value(QStringLiteral("DPIHeight")).DoubleValue(), 240.0);
    EXPECT_EQ(props->Value(QStringLiteral("ColorModel")).StringValue(), QStringLiteral("RGB"));
    EXPECT_EQ(props->Value(QStringLiteral("Depth")).IntegerValue(), 8);
    EXPECT_FALSE(props->Value(QStringLiteral("HasAlpha")).BooleanValue());

    const DictionaryRef exif = props->Value(QStringLiteral("{Exif}")).DictionaryValue();
    ASSERT_TRUE(exif);
    const Variant exposure = exif->Value(QStringLiteral("ExposureTime"));
    EXPECT_EQ(exposure.VarType(), Variant::TypeDouble);
    // 1/125 is 0.008. EXPECT_DOUBLE_EQ allows for the rounding of the division, which an exact
    // comparison would not.
    EXPECT_DOUBLE_EQ(exposure.DoubleValue(), 0.008);
    EXPECT_DOUBLE_EQ(exif->Value(QStringLiteral("FNumber")).DoubleValue(), 2.8);
    // The sign of -2/3 has to survive, which it would not if the fraction were read as unsigned.
    EXPECT_DOUBLE_EQ(exif->Value(QStringLiteral("ExposureBiasValue")).DoubleValue(), -2.0 / 3.0);
    EXPECT_EQ(exif->Value(QStringLiteral("ISOSpeedRatings")).VarType(), Variant::TypeInteger);
    EXPECT_EQ(exif->Value(QStringLiteral("ISOSpeedRatings")).IntegerValue(), 200);
    EXPECT_EQ(exif->Value(QStringLiteral("DateTimeOriginal")).StringValue(), QStringLiteral("2021:05:06 07:08:09"));

    const DictionaryRef tiff = props->Value(QStringLiteral("{TIFF}")).DictionaryValue();
    ASSERT_TRUE(tiff);
    // Tags of the main image directory come out under {TIFF}, those of the photo directory under
    // {Exif}. Orientation shows up twice: at the top level and here.
    EXPECT_EQ(tiff->Value(QStringLiteral("Make")).StringValue(), QStringLiteral("Kavio Optics"));
    EXPECT_EQ(tiff->Value(QStringLiteral("Model")).StringValue(), QStringLiteral("K-1"));
    EXPECT_EQ(tiff->Value(QStringLiteral("Orientation")).IntegerValue(), 6);
    EXPECT_FALSE(tiff->HasKey(QStringLiteral("ExifTag"))); // pointers to other groups stay out

    const DictionaryRef gps = props->Value(QStringLiteral("{GPS}")).DictionaryValue();
    ASSERT_TRUE(gps);
    // Degrees, minutes and seconds become one number: 35 + 40/60 + 30/3600 = 35.675, and 139 +
    // 45/60 = 139.75. The keys lose their GPS prefix, so GPSLatitude is found as Latitude.
    EXPECT_DOUBLE_EQ(gps->Value(QStringLiteral("Latitude")).DoubleValue(), 35.675);
    EXPECT_DOUBLE_EQ(gps->Value(QStringLiteral("Longitude")).DoubleValue(), 139.75);
    EXPECT_EQ(gps->Value(QStringLiteral("LatitudeRef")).StringValue(), QStringLiteral("N"));
    EXPECT_DOUBLE_EQ(gps->Value(QStringLiteral("Altitude")).DoubleValue(), 40.5);
    // The three fractions 3, 4 and 5 become one text, each padded to two digits.
    EXPECT_EQ(gps->Value(QStringLiteral("TimeStamp")).StringValue(), QStringLiteral("03:04:05"));
}

TEST_F(ImagePropertiesTest, FlatFormShowsGroupsAsText) {
    const DictionaryRef props = OSLib::GetImageSourceCopyProperties(path_, false);
    ASSERT_TRUE(props);
    for (const char* group : {"{Exif}", "{TIFF}", "{GPS}"}) {
        // The groups are still listed by key, but each value is a fixed text in place of a
        // dictionary.
        EXPECT_EQ(props->Value(QString::fromLatin1(group)).StringValue(), QStringLiteral("(Dictionary)")) << group;
    }
}

// By a file item the same dictionary, also under a name that is no UTF-8
// (which its decoded path would not reach); nothing for a folder or a
// missing file.
TEST_F(ImagePropertiesTest, AFileItemReadsByTheBytesOfItsName) {
    // Read before the rename, while the path still leads to the file; it is the standard the later
    // reading is measured against.
    const DictionaryRef byPath = OSLib::GetImageSourceCopyProperties(path_, true);
    ASSERT_TRUE(byPath);
    const FolderItem photo(path_);
    // A lone byte e9 followed by a dot is not valid UTF-8, so decoding this name to a QString
    // loses the byte.
    const FolderItem odd = photo.Parent().ChildBytes("caf\xe9.jpg");
    ASSERT_EQ(photo.Rename(odd.NameBytes()), 0);
    // The text overload fails here, which shows that the item overload below really goes by the
    // bytes.
    EXPECT_FALSE(OSLib::GetImageSourceCopyProperties(odd.NativePath(), true));
    const DictionaryRef byItem = OSLib::GetImageSourceCopyProperties(odd, true);
    ASSERT_TRUE(byItem);
    // Equal key lists first, so the loop over byPath's keys misses nothing that byItem has in
    // addition.
    ASSERT_EQ(byItem->Keys(), byPath->Keys());
    for (const Variant& key : byPath->Keys()) {
        // A value that is no group gives a null dictionary and is compared directly; a group is
        // compared by its keys.
        const DictionaryRef group = byPath->Value(key).DictionaryValue();
        if (!group) {
            EXPECT_EQ(byItem->Value(key), byPath->Value(key)) << key.StringValue().toStdString();
            continue;
        }
        const DictionaryRef other = byItem->Value(key).DictionaryValue();
        ASSERT_TRUE(other);
        EXPECT_EQ(other->Keys(), group->Keys());
    }
    EXPECT_FALSE(OSLib::GetImageSourceCopyProperties(odd.Parent(), true));
    // `photo` still names the old path, where nothing lies since the rename, so it serves as the
    // missing file.
    EXPECT_FALSE(OSLib::GetImageSourceCopyProperties(photo, true));
    // An item that names nothing also gives a null dictionary.
    EXPECT_FALSE(OSLib::GetImageSourceCopyProperties(FolderItem(), true));
}

TEST_F(ImagePropertiesTest, PictureWithoutMetadata) {
    const QString plain = dir_.filePath(QStringLiteral("plain.png"));
    QImage img(7, 5, QImage::Format_ARGB32);
    // A new QImage has undefined pixels, so it is filled; the transparent fill gives the PNG an
    // alpha channel to report.
    img.fill(Qt::transparent);
    ASSERT_TRUE(img.save(plain));
    const DictionaryRef props = OSLib::GetImageSourceCopyProperties(plain, true);
    ASSERT_TRUE(props);
    EXPECT_EQ(props->Value(QStringLiteral("PixelWidth")).IntegerValue(), 7);
    EXPECT_EQ(props->Value(QStringLiteral("PixelHeight")).IntegerValue(), 5);
    EXPECT_TRUE(props->Value(QStringLiteral("HasAlpha")).BooleanValue());
    // Missing metadata means a missing key, not a zero or an empty group, so callers can tell the
    // two apart with HasKey().
    EXPECT_FALSE(props->HasKey(QStringLiteral("Orientation")));
    EXPECT_FALSE(props->HasKey(QStringLiteral("{Exif}")));
}

TEST_F(ImagePropertiesTest, ListsAndCentimetresAndZeroDenominators) {
    // WriteExif() keeps the tags it is not given, so the rest of SetUp's set is still in the file.
    test::WriteExif(path_, {{"Exif.Photo.ISOSpeedRatings", "100 200"},
                            {"Exif.Image.ResolutionUnit", "3"},
                            {"Exif.Image.XResolution", "100/1"},
                            {"Exif.Photo.FocalLength", "50/0"}});
    const DictionaryRef props = OSLib::GetImageSourceCopyProperties(path_, true);
    ASSERT_TRUE(props);
    const DictionaryRef exif = props->Value(QStringLiteral("{Exif}")).DictionaryValue();
    // Two values in one tag become a text list, where the single 200 of the first test stayed an
    // integer.
    EXPECT_EQ(exif->Value(QStringLiteral("ISOSpeedRatings")).StringValue(), QStringLiteral("(\n    100,\n    200\n)"));
    // 50/0 has no value, so the key is left out and no infinity reaches the caller.
    EXPECT_FALSE(exif->HasKey(QStringLiteral("FocalLength")));
    // Unit 3 is the centimetre: 100 per cm × 2.54 = 254 per inch.
    EXPECT_DOUBLE_EQ(props->Value(QStringLiteral("DPIWidth")).DoubleValue(), 254.0);
}

} // namespace
} // namespace kavio
