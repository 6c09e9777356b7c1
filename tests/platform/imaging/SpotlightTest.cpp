// Spotlight-style attributes of a file.
#include "ImagingFixtures.h"

#include "core/errors/LogMng.h"
#include "messages/MC.h"
#include "platform/imaging/Spotlight.h"

#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>

namespace kavio::OSLib {
namespace {

// Checks the attributes reported for a file through two routes: GetFileMetaDataProps, which takes
// a list of names and gives a dictionary, and MDItem, which is built for one file and then asked
// for single attributes or all of them. The fixture saves a small JPEG and writes Exif tags into
// it, and the tests compare the attributes with those tags and with what QFileInfo says. Display
// names follow the active language, so SetUp stores the current one and switches to English, and
// TearDown puts it back for later tests.
class SpotlightTest : public ::testing::Test {
protected:
    void SetUp() override {
        oldLanguage_ = MC::ActiveLanguage();
        MC::SetLanguage(QStringLiteral("en"));
        path_ = dir_.filePath(QStringLiteral("shot.jpg"));
        ASSERT_TRUE(test::QuadrantImage(40, 30).save(path_, nullptr, 90));
        // The tags go into a file that must already exist, so the save comes first. Orientation 6
        // is a quarter turn: the 40 × 30 pixels stored here are expected as 30 wide and 40 high.
        test::WriteExif(path_, {{"Exif.Image.Orientation", "6"},
                                {"Exif.Photo.ExposureTime", "1/125"},
                                {"Exif.Image.Make", "Kavio Optics"},
                                {"Exif.GPSInfo.GPSLatitudeRef", "S"},
                                {"Exif.GPSInfo.GPSLatitude", "33/1 30/1 0/1"}});
    }
    void TearDown() override { MC::SetLanguage(oldLanguage_); }

    QTemporaryDir dir_;
    QString path_;
    QString oldLanguage_;
};

// The order matters: the first test compares the dictionary's keys with this list index by index.
const QStringList kWindowNames = {
    QStringLiteral("kMDItemKind"), QStringLiteral("kMDItemFSSize"), QStringLiteral("kMDItemFSCreationDate"),
    QStringLiteral("kMDItemFSContentChangeDate"), QStringLiteral("kMDItemLastUsedDate")};

TEST_F(SpotlightTest, TheFileInformationAttributes) {
    // The last argument picks the keys: false keeps the attribute names, true puts display names
    // such as "Size" in their place.
    const DictionaryRef d = GetFileMetaDataProps(FolderItem(path_), kWindowNames, false);
    ASSERT_EQ(d->Count(), 5);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(d->Key(i).StringValue(), kWindowNames[i]); // exactly as asked
    EXPECT_EQ(d->Value(QStringLiteral("kMDItemFSSize")).VarType(), Variant::TypeInteger);
    EXPECT_EQ(d->Value(QStringLiteral("kMDItemFSSize")).IntegerValue(), QFileInfo(path_).size());
    EXPECT_EQ(d->Value(QStringLiteral("kMDItemFSCreationDate")).VarType(), Variant::TypeDate);
    EXPECT_EQ(d->Value(QStringLiteral("kMDItemFSContentChangeDate")).DateValue(), QFileInfo(path_).lastModified());
    EXPECT_FALSE(d->Value(QStringLiteral("kMDItemKind")).StringValue().isEmpty());

    const DictionaryRef shown = GetFileMetaDataProps(FolderItem(path_), kWindowNames, true);
    EXPECT_TRUE(shown->HasKey(QStringLiteral("Size")));
    EXPECT_TRUE(shown->HasKey(QStringLiteral("Kind")));
    EXPECT_EQ(MDSchema::CopyDisplayNameForAttribute(QStringLiteral("kMDItemFSSize")), QStringLiteral("Size"));
    EXPECT_EQ(MDSchema::CopyDisplayNameForAttribute(QStringLiteral("kMDItemNoSuchThing")), QString());
    // The same attribute is asked for again after the switch, so a display name kept from the
    // English lookup would fail here.
    MC::SetLanguage(QStringLiteral("ja"));
    EXPECT_EQ(MDSchema::CopyDisplayNameForAttribute(QStringLiteral("kMDItemFSSize")), QStringLiteral("サイズ"));
}

TEST_F(SpotlightTest, PictureAttributes) {
    const MDItem item{FolderItem(path_)};
    EXPECT_EQ(item.CopyAttribute(QStringLiteral("kMDItemContentType")).StringValue(), QStringLiteral("image/jpeg"));
    EXPECT_EQ(item.CopyAttribute(QStringLiteral("kMDItemPixelWidth")).IntegerValue(), 30); // upright
    EXPECT_EQ(item.CopyAttribute(QStringLiteral("kMDItemPixelHeight")).IntegerValue(), 40);
    const Variant exposure = item.CopyAttribute(QStringLiteral("kMDItemExposureTimeSeconds"));
    EXPECT_EQ(exposure.VarType(), Variant::TypeDouble);
    // 1/125 of a second is 0.008, given as a number and not as the tag's fraction.
    EXPECT_DOUBLE_EQ(exposure.DoubleValue(), 0.008);
    EXPECT_EQ(item.CopyAttribute(QStringLiteral("kMDItemAcquisitionMake")).StringValue(), QStringLiteral("Kavio Optics"));
    // 33 degrees and 30 minutes make 33 + 30/60 = 33.5, and the reference "S" turns the sign
    // negative.
    EXPECT_DOUBLE_EQ(item.CopyAttribute(QStringLiteral("kMDItemLatitude")).DoubleValue(), -33.5);
    EXPECT_TRUE(item.CopyAttribute(QStringLiteral("kMDItemContentTypeTree")).StringValue().contains(
        QStringLiteral("image/jpeg")));

    const DictionaryRef all = item.ZbGetAllAttributes(false);
    EXPECT_EQ(all->Count(), item.CopyAttributeNames().size());
    const DictionaryRef allShown = item.ZbGetAllAttributes(true);
    EXPECT_TRUE(allShown->HasKey(QStringLiteral("Exposure time")));
    EXPECT_TRUE(allShown->HasKey(QStringLiteral("kMDItemContentTypeTree"))); // no display name: its own
}

TEST_F(SpotlightTest, MissingNamesAndMissingFiles) {
    // A misspelt name is left out of the dictionary; it does not appear with a nil value.
    EXPECT_EQ(GetFileMetaDataProps(FolderItem(path_), QStringList{QStringLiteral("kMDItemFSSise")}, false)->Count(), 0);
    const DictionaryRef mixed = GetFileMetaDataProps(
        FolderItem(path_), QStringList{QStringLiteral("kMDItemFSSize"), QStringLiteral("kMDItemBogus"), QStringLiteral("kMDItemFSSize")},
        false);
    // Of the three names asked for, the unknown one is dropped and the repeated one shares a
    // single entry.
    EXPECT_EQ(mixed->Count(), 1);
    // No list at all gives an empty dictionary, not every attribute.
    EXPECT_EQ(GetFileMetaDataProps(FolderItem(path_), std::nullopt, false)->Count(), 0);

    const QString gone = dir_.filePath(QStringLiteral("gone.jpg"));
    const MDItem empty{FolderItem(gone)};
    EXPECT_TRUE(empty.IsEmpty());
    // Building the item for a missing file is what logs this, so the check comes before the other
    // calls on it.
    EXPECT_EQ(LogMng::LastErrLog(), QStringLiteral("MDItem,MDItemCreate fail -- path = file://") + gone);
    EXPECT_TRUE(empty.CopyAttributeNames().isEmpty());
    // This result is itself null, while the calls below that give all or several attributes return
    // a dictionary that exists and is empty.
    EXPECT_FALSE(empty.CopyAttributes(kWindowNames));
    EXPECT_TRUE(empty.CopyAttribute(QStringLiteral("kMDItemFSSize")).IsNil());
    EXPECT_EQ(empty.ZbGetAllAttributes(true)->Count(), 0);
    EXPECT_EQ(GetFileMetaDataProps(FolderItem(gone), kWindowNames, true)->Count(), 0);
}

TEST_F(SpotlightTest, FolderAndPlainFile) {
    const MDItem folder{FolderItem(dir_.path())};
    EXPECT_EQ(folder.CopyAttribute(QStringLiteral("kMDItemContentType")).StringValue(),
              QStringLiteral("inode/directory"));
    // The leading dot is what makes the file hidden, which the kMDItemFSInvisible check below
    // relies on.
    const QString text = dir_.filePath(QStringLiteral(".notes.txt"));
    ASSERT_TRUE(test::WriteAll(text, "hello"));
    const MDItem note{FolderItem(text)};
    EXPECT_EQ(note.CopyAttribute(QStringLiteral("kMDItemFSSize")).IntegerValue(), 5);
    EXPECT_TRUE(note.CopyAttribute(QStringLiteral("kMDItemFSInvisible")).BooleanValue());
    EXPECT_TRUE(note.CopyAttribute(QStringLiteral("kMDItemPixelWidth")).IsNil());
}

} // namespace
} // namespace kavio::OSLib
