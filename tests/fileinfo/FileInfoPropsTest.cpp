/*
 * Checks the texts that FileInfoProps builds for a file's information: single values, group
 * titles, the metadata dictionary and the image properties. Each test writes its own files in a
 * temporary directory and reads them back through MetadataOf or ImagePropertiesOf. Dictionary keys
 * and several values depend on the current language, so a language scope has to be set before the
 * keys are looked up and the dictionary is built.
 */
#include "fileinfo/FileInfoProps.h"

#include "core/util/Helpers.h"
#include "messages/MC.h"
#include "platform/imaging/Spotlight.h"
#include "support/FileTreeSupport.h"
#include "support/ScopedLanguage.h"
#include "support/TestSupport.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <gtest/gtest.h>

using namespace kavio;

namespace {

TEST(FileInfoPropsTest, ValueTextsByKind) {
    struct Row {
        const char* label;
        Variant value;
        const char* text;
    } rows[] = {
        {"double with zero decimal", 2.0, "2.0"},
        {"no leading zero", 0.5, ".5"},
        {"negative rounded to two", -1.256, "-1.26"},
        {"second decimal only when not zero", 3.10, "3.1"},
        {"tiny negative shows unsigned", -0.001, ".0"},
        {"float", 1.5f, "1.5"},
        {"integer", int64_t(4000), "4000"},
        {"boolean true", true, "True"},
        {"boolean false", false, "False"},
        {"text with line feeds", QStringLiteral("(\n  1,\n  2\n)"), "(   1,   2 )"},
    };
    // Doubles are rounded to two decimals, then a last zero is dropped, but one decimal stays:
    // 3.10 gives 3.1 and 2.0 stays 2.0. A zero before the point goes, and so does the sign once
    // the value rounds to zero, as -0.001 does. Each line feed becomes one space, so the two
    // spaces of indentation after it make three.
    for (const Row& row : rows) EXPECT_EQ(FileInfoProps::ValueText(row.value), QString::fromUtf8(row.text)) << row.label;

    const QDateTime when(QDate(2024, 1, 31), QTime(13, 5));
    // A default-constructed QLocale is the application's default locale, so the expected text
    // follows the machine's settings instead of fixing one date format.
    const QLocale locale;
    EXPECT_EQ(FileInfoProps::ValueText(when), locale.toString(when.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
                                                  locale.toString(when.time(), QLocale::ShortFormat));
}

TEST(FileInfoPropsTest, GroupTitleDropsTheBraces) {
    const test::ScopedLanguage japanese;
    EXPECT_EQ(FileInfoProps::GroupTitle(QStringLiteral("{Exif}")), MC::FillMsg(MC::InfoOf(), QStringLiteral("Exif")));
    // The check above would pass with any wording of the message; this one fixes the Japanese text
    // itself.
    EXPECT_EQ(FileInfoProps::GroupTitle(QStringLiteral("{Exif}")), QStringLiteral("Exifの情報"));
}

TEST(FileInfoPropsTest, MetadataListsTheFiveAttributesInOrderWithTheSizeAsText) {
    QTemporaryDir dir;
    const FolderItem file(dir.filePath(QStringLiteral("data.bin")));
    ASSERT_TRUE(test::WriteAll(file.NativePath(), QByteArray(1536, 'x')));
    const DictionaryRef meta = FileInfoProps::MetadataOf(file);
    ASSERT_TRUE(meta);
    QStringList keys;
    for (const Variant& key : meta->Keys()) keys << key.StringValue();
    QStringList expected;
    // Walks the attributes in their declared order and keeps those that the file has, so the
    // comparison below catches a wrong order, a stray key or a repeated one. An absent attribute
    // is allowed here; only the lower bound of three keys guards against too few. An attribute
    // without a display name is listed under its raw name.
    for (const QString& name : FileInfoProps::MetadataAttributes()) {
        const QString shown = OSLib::MDSchema::CopyDisplayNameForAttribute(name);
        if (keys.contains(shown.isEmpty() ? name : shown)) expected << (shown.isEmpty() ? name : shown);
    }
    EXPECT_EQ(keys, expected);
    ASSERT_GE(keys.size(), 3); // kind, size, a date at least
    const QString sizeName = OSLib::MDSchema::CopyDisplayNameForAttribute(QStringLiteral("kMDItemFSSize"));
    const QString sizeKey = sizeName.isEmpty() ? QStringLiteral("kMDItemFSSize") : sizeName;
    // 1536 / 1024 = 1.5.
    EXPECT_EQ(meta->Value(sizeKey).StringValue(), QStringLiteral("1.5KB"));
    const FolderItem mega(dir.filePath(QStringLiteral("mega.bin")));
    ASSERT_TRUE(test::WriteAll(mega.NativePath(), QByteArray(1048576, 'x')));
    // There is no step up to megabytes: 1048576 / 1024 is shown as 1024.0KB.
    EXPECT_EQ(FileInfoProps::MetadataOf(mega)->Value(sizeKey).StringValue(), QStringLiteral("1024.0KB"));
    // A small file's size is a whole count of bytes, in the user's language.
    struct Small {
        const char* language;
        int bytes;
        const char* shown;
    };
    // 1024 bytes still counts as small, so the change to KB comes somewhere above it. English has
    // a singular for 1, while Japanese uses one form for both.
    const Small smalls[] = {{"en", 275, "275 bytes"}, {"en", 1, "1 byte"}, {"en", 1024, "1024 bytes"},
                            {"ja", 275, "275バイト"}, {"ja", 1, "1バイト"}};
    for (const Small& s : smalls) {
        // Must stand before the key lookup and the MetadataOf call, since both have to speak the
        // same language for the key to be found.
        test::ScopedLanguage language(QString::fromLatin1(s.language));
        const FolderItem small(dir.filePath(QStringLiteral("small.bin")));
        ASSERT_TRUE(test::WriteAll(small.NativePath(), QByteArray(s.bytes, 'x')));
        // The attribute's display name is in the language too.
        const QString shownName = OSLib::MDSchema::CopyDisplayNameForAttribute(QStringLiteral("kMDItemFSSize"));
        const QString key = shownName.isEmpty() ? QStringLiteral("kMDItemFSSize") : shownName;
        EXPECT_EQ(FileInfoProps::MetadataOf(small)->Value(key).StringValue(), QString::fromUtf8(s.shown))
            << s.language << " " << s.bytes;
    }

    // A folder: its kind and dates, no image properties.
    const FolderItem folder(dir.path());
    const DictionaryRef folderMeta = FileInfoProps::MetadataOf(folder);
    EXPECT_TRUE(folderMeta->HasKey(OSLib::MDSchema::CopyDisplayNameForAttribute(QStringLiteral("kMDItemKind"))));
    // No image properties means a null dictionary, not an empty one, and the same goes for a file
    // that is no image and for a path that does not exist.
    EXPECT_FALSE(FileInfoProps::ImagePropertiesOf(folder));
    EXPECT_FALSE(FileInfoProps::ImagePropertiesOf(file));
    EXPECT_FALSE(FileInfoProps::ImagePropertiesOf(FolderItem(dir.filePath(QStringLiteral("gone")))));
}

// Both tabs of a file whose name is not UTF-8 (a lone 0xFF, a Latin-1 "é"),
// as another program left it: read by the bytes of its name, as full as any
// other file's.
TEST(FileInfoPropsTest, ANameThatIsNotUtf8ShowsItsInformation) {
    QTemporaryDir dir;
    const QByteArray root = QFile::encodeName(dir.path());
    // Declared after dir, so its destructor runs first, before QTemporaryDir does its own cleaning
    // up.
    const test::ScopedTreeRemoval removal(root);
    const QByteArray jpeg = test::SolidImageFile(6, 4, 0xff0000);
    // The same picture under a plain ASCII name gives the values that the oddly named files must
    // match.
    const FolderItem plain = FolderItem::FromNativeBytes(root + "/plain.jpg");
    ASSERT_TRUE(test::WriteBytes(plain.PathBytes(), jpeg));
    for (const QByteArray& name : {QByteArray("p\xff.jpg"), QByteArray("l\xe9.jpg")}) {
        // The trace shows the name in hex because its raw bytes would not print as valid UTF-8.
        SCOPED_TRACE(name.toHex().toStdString());
        const FolderItem file = FolderItem::FromNativeBytes(root + '/' + name);
        ASSERT_TRUE(test::WriteBytes(file.PathBytes(), jpeg));
        const DictionaryRef meta = FileInfoProps::MetadataOf(file);
        const DictionaryRef expected = FileInfoProps::MetadataOf(plain);
        ASSERT_GE(expected->Count(), 3); // kind, size, a date at least
        ASSERT_EQ(meta->Count(), expected->Count());
        // Compares by position, so the order of the keys must agree as well as their texts.
        for (int64_t i = 0; i < expected->Count(); ++i) {
            EXPECT_EQ(meta->Key(i).StringValue(), expected->Key(i).StringValue());
            // Dates are left out because the two files are written one after the other and their
            // times may differ.
            if (meta->Value(meta->Key(i)).VarType() != Variant::TypeDate) {
                EXPECT_EQ(meta->Value(meta->Key(i)).StringValue(), expected->ValueAt(i).StringValue());
            }
        }
        const DictionaryRef image = FileInfoProps::ImagePropertiesOf(file);
        ASSERT_TRUE(image);
        // The picture is 6 wide and 4 high, so a width mistaken for the height would fail.
        EXPECT_EQ(image->Lookup(QStringLiteral("PixelWidth"), Variant()).IntegerValue(), 6);
    }
}

} // namespace
