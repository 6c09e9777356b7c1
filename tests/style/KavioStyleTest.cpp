// Style objects: one per package path, caching typed answers until the theme
// changes.
#include "style/KavioStyle.h"
#include "style/KavioStyleMng.h"
#include "StyleTestSupport.h"

#include <gtest/gtest.h>

namespace kavio {
namespace {

using test::Rgb;

// Checks the style objects that sit between the callers and the global style document.
// StyleForPackage hands out one shared object per path, whose typed getters look a property up
// once and answer from a cache afterwards. After a theme is loaded the same object gives the new
// values without being told, so the tests hold one reference across several calls of Apply.
// Getters never answer Nil: a value that is absent or of another kind becomes black, 0, false, an
// empty string or a null reference.
class KavioStyleTest : public ::testing::Test {
protected:
    void SetUp() override { KavioStyleMng::ResetForTesting(); }
    void TearDown() override { KavioStyleMng::ResetForTesting(); }

    void Apply(const QString& theme, const QStringList& entries) {
        themes.WriteStyle(theme, entries);
        ASSERT_TRUE(KavioStyleMng::LoadStyle(themes.StyleFile(theme)));
    }

    test::ThemeFolder themes;
};

TEST_F(KavioStyleTest, OneObjectPerPackagePath) {
    const KavioStyleRef a = KavioStyle::StyleForPackage("app.folderView.panel");
    EXPECT_EQ(KavioStyle::StyleForPackage("app.folderView.panel"), a);
    EXPECT_EQ(KavioStyle::StyleForPackage("APP.FolderView.Panel"), a);
    EXPECT_NE(KavioStyle::StyleForPackage("app.folderView.panel.pickup"), a);
    // The spelling of the first request is kept; the upper-case request above did not rename the
    // object.
    EXPECT_EQ(a->PackageName(), "app.folderView.panel");
}

TEST_F(KavioStyleTest, AnswersFollowTheThemeWithoutNotification) {
    const KavioStyleRef style = KavioStyle::StyleForPackage("test.cache.tab.active");
    // Before any theme: the built-in defaults and empty answers.
    EXPECT_EQ(style->PropColor("textColor"), Rgb(0, 0, 0));
    EXPECT_EQ(style->PropColor("fillColor"), Rgb(0xEE, 0xEE, 0xEE));
    EXPECT_EQ(style->PropInteger("lineWidth"), 1);
    // selectColor has no built-in default. Black here is the empty answer, unlike the black of
    // textColor, which is the default of that name.
    EXPECT_EQ(style->PropColor("selectColor"), Rgb(0, 0, 0));
    EXPECT_FALSE(style->PropBoolean("flag"));
    EXPECT_EQ(style->PropDouble("ratio"), 0.0);
    EXPECT_EQ(style->PropString("textFont"), "");
    EXPECT_FALSE(style->PropImg("closeboxImg"));
    EXPECT_FALSE(style->PropImgPatt("fillPatt"));
    EXPECT_FALSE(style->PropImgTemplate("iconTemplate"));
    EXPECT_EQ(style->GetStyleName(), "");

    // The object's path is test.cache.tab.active, so both entries reach it only through shorter
    // paths.
    Apply("A", {"test.*textColor=[&c112233]", "test.cache.*textSize=[12abc]"});
    EXPECT_EQ(style->PropColor("textColor"), Rgb(0x11, 0x22, 0x33));
    EXPECT_EQ(style->GetStyleName(), "A");
    // The first kind fixes the cached value: "12abc" read as an integer is
    // 12, and the text of 12 answers the next request.
    EXPECT_EQ(style->PropInteger("textSize"), 12);
    EXPECT_EQ(style->PropString("textSize"), "12");
    EXPECT_EQ(style->PropDouble("textSize"), 12.0);

    // A theme that does not define the colour: the default, not the old value.
    Apply("B", {"test.*fillColor=[&c445566]"});
    // 0x112233 was cached for this name under theme A. It must be dropped even though theme B has
    // no entry to replace it.
    EXPECT_EQ(style->PropColor("textColor"), Rgb(0, 0, 0));
    EXPECT_EQ(style->PropColor("fillColor"), Rgb(0x44, 0x55, 0x66));
    EXPECT_EQ(style->PropString("textSize"), "");
}

TEST_F(KavioStyleTest, TheSameThemeEditedAndAppliedAgainTakesTheNewValues) {
    const KavioStyleRef style = KavioStyle::StyleForPackage("test.edit");
    Apply("Same", {"test.*textColor=[&c010101]", "test.*lineWidth=[2]"});
    EXPECT_EQ(style->PropColor("textColor"), Rgb(1, 1, 1));
    EXPECT_EQ(style->PropInteger("lineWidth"), 2);
    // Only the content changes, not the theme's name, so comparing names would not be enough to
    // notice that the cache is stale. The entry for lineWidth is gone, which brings back the
    // default 1.
    Apply("Same", {"test.*textColor=[&c020202]"});
    EXPECT_EQ(style->PropColor("textColor"), Rgb(2, 2, 2));
    EXPECT_EQ(style->PropInteger("lineWidth"), 1);
    EXPECT_EQ(style->GetStyleName(), "Same");
}

TEST_F(KavioStyleTest, AValueCachedAsOneKindAndReadAsAnotherAnswersEmpty) {
    themes.WritePng("K/close.png", test::Filled(6, 6, Qt::red));
    // A pattern document without any entries is still a valid pattern.
    themes.WriteDoc("K/P/patt.ppref", "Class:ImagePatt", {});
    Apply("K", {"test.*closeboxImg=[close.png]", "test.*textColor=[&c0A0B0C]", "test.*fillPatt=[P]"});
    const KavioStyleRef style = KavioStyle::StyleForPackage("test.kinds");

    // This call must come first: it fixes the cached value as a picture. The getters after it read
    // that same value and do not look the entry up again as their own kind.
    ASSERT_TRUE(style->PropImg("closeboxImg"));
    EXPECT_EQ(style->PropColor("closeboxImg"), Rgb(0, 0, 0));
    EXPECT_EQ(style->PropString("closeboxImg"), "");
    EXPECT_EQ(style->PropInteger("closeboxImg"), 0);
    EXPECT_FALSE(style->PropImgPatt("closeboxImg"));
    EXPECT_FALSE(style->PropImgTemplate("closeboxImg"));

    EXPECT_EQ(style->PropColor("textColor"), Rgb(10, 11, 12));
    EXPECT_FALSE(style->PropImg("textColor"));
    EXPECT_FALSE(style->PropImgPatt("textColor"));

    ASSERT_TRUE(style->PropImgPatt("fillPatt"));
    EXPECT_FALSE(style->PropImg("fillPatt"));
    EXPECT_FALSE(style->PropImgTemplate("fillPatt"));
    // Still the one cached pattern.
    EXPECT_EQ(style->PropImgPatt("fillPatt"), style->PropImgPatt("fillPatt"));
}

} // namespace
} // namespace kavio
