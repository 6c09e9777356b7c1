/*
 * Follows a bookmark through its life: made from a file's URL, resolved, resolved again after the
 * file was renamed, and refused once it is deleted. The URL class and AliasMng must agree on the
 * bytes, so a record made by one can be resolved by the other. The rest covers input that gives no
 * bookmark or no URL, where the result is an empty optional.
 */
#include "platform/cocoa/Foundation.h"
#include "platform/files/AliasMng.h"

#include "platform/PlatformTestUtil.h"

#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>

using namespace kavio;
using kavio::CocoaLibMod::NSData;
using kavio::CocoaLibMod::NSURL;

namespace {

class BookmarkDataTest : public ::testing::Test {
protected:
    QTemporaryDir tmp;
    FolderItem root{tmp.path()};
};

TEST_F(BookmarkDataTest, DataHoldsItsBytesAndEmptyDataGivesNone) {
    // Data made from an empty array counts as having no bytes, just like data never filled.
    EXPECT_FALSE(NSData().getBytes());
    EXPECT_FALSE(NSData::dataWithBytes(QByteArray()).getBytes());
    // The length is given because the first byte is zero, which would otherwise end the string at
    // once.
    const QByteArray bytes("\x00\x01\xFFzz", 5);
    const NSData data = NSData::dataWithBytes(bytes);
    EXPECT_EQ(data.length(), 5);
    EXPECT_EQ(data.getBytes().value_or(QByteArray()), bytes);
}

// Names that must be escaped in a URL make the same round trip as plain ones.
TEST_F(BookmarkDataTest, UrlBookmarksResolveToTheRenamedFile) {
    for (const char* name : {"plain.jpg", "with space & hash#.jpg", "日本語 写真.png"}) {
        SCOPED_TRACE(name);
        FolderItem file = root.Child(QString::fromUtf8(name));
        test::WriteBytes(file, "p");
        const std::optional<NSURL> url = NSURL::URLWithString(file.URLPath());
        ASSERT_TRUE(url);
        const std::optional<NSData> data = url->bookmarkData();
        ASSERT_TRUE(data);
        // AliasMng's record and the URL's bookmark data are the same bytes.
        EXPECT_EQ(data->Bytes(), AliasMng::CreateAlias(file));

        std::optional<NSURL> resolved = NSURL::URLByResolvingBookmarkData(*data);
        ASSERT_TRUE(resolved);
        EXPECT_EQ(FolderItem::FromURLPath(resolved->absoluteString()), file);

        FolderItem renamed = root.Child(QStringLiteral("renamed ") + QString::fromUtf8(name));
        // The data was made before the rename and is not made again, so the old path in it can't
        // be what finds the file.
        ASSERT_EQ(file.MoveTo(renamed), 0);
        resolved = NSURL::URLByResolvingBookmarkData(*data);
        ASSERT_TRUE(resolved);
        EXPECT_EQ(FolderItem::FromURLPath(resolved->absoluteString()), renamed);
        EXPECT_EQ(AliasMng::ResolveAlias(data->Bytes()), renamed);

        // With the file gone, the result is none and not its last known path.
        renamed.Delete();
        EXPECT_FALSE(NSURL::URLByResolvingBookmarkData(*data));
    }
}

TEST_F(BookmarkDataTest, NoBookmarkForOtherUrlsMissingItemsOrForeignData) {
    EXPECT_FALSE(NSURL().bookmarkData());
    EXPECT_FALSE(NSURL::URLWithString(QStringLiteral("http://example.org/a.jpg"))->bookmarkData());
    EXPECT_FALSE(NSURL::fileURLWithPath(root.Child(QStringLiteral("missing")).NativePath()).bookmarkData());
    EXPECT_FALSE(NSURL::URLByResolvingBookmarkData(NSData()));
    EXPECT_FALSE(NSURL::URLByResolvingBookmarkData(NSData::dataWithBytes("KVBK not a record")));
}

} // namespace
