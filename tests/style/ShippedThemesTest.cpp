// The themes shipped in the data folder answer every property the program
// asks for, from their own documents, and their patterns and frames compose.
#include "core/prefs/AppPref.h"
#include "runtime/DataPaths.h"
#include "style/ImagePatt.h"
#include "style/ImageTemplate.h"
#include "style/KavioStyleMng.h"
#include "style/KavioThemeMng.h"
#include "style/StylePackages.h"
#include "StyleTestSupport.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace kavio {
namespace {

namespace ShippedThemesTestTM = KavioThemeMng;
using namespace KavioStyleMng;

// Runs the themes that come with the program through the same scan, SetTheme and lookup that the
// program uses. The list in StylePackages names the paths, properties and types in use, and each
// is looked up in both themes and examined according to its type. Pictures must have a size, and
// patterns and frames must be able to compose an image. Unlike the other theme tests this one sets
// no theme folders, so the registry's own choice of folders is tested too.
class ShippedThemesTest : public ::testing::Test {
protected:
    void SetUp() override {
        AppPref::InitAppPref();
        ShippedThemesTestTM::ResetForTesting();
        KavioStyleMng::ResetForTesting();
    }
    void TearDown() override {
        ShippedThemesTestTM::ResetForTesting();
        KavioStyleMng::ResetForTesting();
    }
    // Gives the test its own home, so that themes and preferences of the person running it play no
    // part. It is built before SetUp reads the preferences.
    test::ScopedXdgHome xdg;
};

TEST_F(ShippedThemesTest, BothThemesAreFoundInTheDataFolderAndTheLibrary) {
    const QStringList folders = ShippedThemesTestTM::ThemeFolders();
    ASSERT_EQ(folders.size(), 2);
    EXPECT_EQ(folders[0], DataPaths::SharedDataPath("themes"));
    EXPECT_TRUE(folders[1].startsWith(xdg.Data())) << folders[1].toStdString();
    ShippedThemesTestTM::LoadThemeFolder();
    // The library folder in the new home adds nothing, so the two themes are those of the data
    // folder.
    EXPECT_EQ(ShippedThemesTestTM::GetThemeCount(), 2);
    EXPECT_GE(ShippedThemesTestTM::GetThemeIndexForName("default"), 0);
    EXPECT_GE(ShippedThemesTestTM::GetThemeIndexForName("DarkMode"), 0);
}

TEST_F(ShippedThemesTest, EveryPropertyInUseComesFromTheTheme) {
    // Started before the scan, so that a complaint about a document while listing, loading or
    // looking up is caught as well.
    test::SyslogCapture log;
    ShippedThemesTestTM::LoadThemeFolder();
    // A single colour, so that scaling the photo cannot change the pixel checked in the middle of
    // the frame.
    const Picture photo = PictureObject::FromImage(test::Filled(30, 20, Qt::red));
    std::map<QString, int> panelLightness;
    for (const char* theme : {"default", "DarkMode"}) {
        SCOPED_TRACE(theme);
        ASSERT_EQ(ShippedThemesTestTM::SetTheme(ShippedThemesTestTM::GetThemeIndexForName(theme)), ShippedThemesTestTM::kApplied);
        // Counts the lookups, because an empty list would let the loops below pass without testing
        // anything.
        int looked = 0;
        for (const StylePackages::PackageUse& package : StylePackages::All()) {
            for (const StylePackages::PropertyUse& property : package.properties) {
                SCOPED_TRACE(QStringLiteral("%1 %2").arg(package.path, property.name).toStdString());
                ++looked;
                // GetProp would hide a missing entry behind the built-in default of its name. This
                // lookup takes the document alone, so a gap shows up as Nil.
                const Variant value = GetPropFromDocument(package.path, property.name, property.type);
                ASSERT_FALSE(value.IsNil());
                switch (property.type) {
                case TypePicture: {
                    const Picture picture = value.ObjectAs<PictureObject>();
                    ASSERT_TRUE(picture);
                    EXPECT_GT(picture->Width(), 0);
                    break;
                }
                case TypePattern: {
                    const auto pattern = value.ObjectAs<ImagePatt>();
                    ASSERT_TRUE(pattern);
                    // From a wide bar down to a single pixel, since a pattern must give a picture
                    // of the asked width even where there is hardly any room for its pieces.
                    for (auto [w, h] : {std::pair{300, 40}, std::pair{5, 5}, std::pair{1, 1}}) {
                        const Picture picture = pattern->CreateImg(w, h);
                        ASSERT_TRUE(picture);
                        EXPECT_EQ(picture->Width(), w);
                    }
                    break;
                }
                case TypeTemplate: {
                    const auto frame = value.ObjectAs<ImageTemplate>();
                    ASSERT_TRUE(frame);
                    const Picture framed = frame->CreateImg(photo, 64);
                    ASSERT_TRUE(framed);
                    EXPECT_EQ(qAlpha(framed->Image().pixel(0, 0)), 0);     // outside the card
                    // The frame is composed at 64, so (32, 32) is its middle. It must be fully
                    // opaque and pure red, which shows that the frame neither covers nor tints the
                    // photo there.
                    EXPECT_EQ(qAlpha(framed->Image().pixel(32, 32)), 255); // the picture
                    EXPECT_EQ(framed->Image().pixelColor(32, 32), QColor(255, 0, 0));
                    break;
                }
                case TypeColor: EXPECT_EQ(value.VarType(), Variant::TypeColor); break;
                case TypeInteger:
                    EXPECT_EQ(value.VarType(), Variant::TypeInteger);
                    EXPECT_GT(value.IntegerValue(), 0);
                    break;
                // Types without a case of their own are expected to answer with text.
                default: EXPECT_EQ(value.VarType(), Variant::TypeString); break;
                }
            }
        }
        EXPECT_GT(looked, 80);
        panelLightness[theme] =
            GetProp("app.folderView.panel", "fillColor", TypeColor).ColorValue().ToQColor().lightness();
    }
    // Lightness runs from 0 to 255. The wide gap between the two limits makes sure that the second
    // SetTheme really replaced the first theme's values.
    EXPECT_GT(panelLightness["default"], 200);
    EXPECT_LT(panelLightness["DarkMode"], 60);
    EXPECT_TRUE(log.Lines().isEmpty()) << log.Lines().join('\n').toStdString();
}

} // namespace
} // namespace kavio
