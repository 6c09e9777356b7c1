// The picture windows' tab bar painted from a theme: the bar's pattern or
// colour, the theme's close box or the default cross, titles shortened
// within the tab, and a bar set up for picture windows only.
#include "core/prefs/AppPref.h"
#include "folderview/tabs/MivoTabAddTabItem.h"
#include "picture/viewer/PictureViewerTabBar.h"
#include "runtime/DataPaths.h"
#include "style/KavioStyleGraphics.h"
#include "style/KavioStyleMng.h"
#include "style/KavioThemeMng.h"
#include "support/TestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtGui/QPainter>
#include <gtest/gtest.h>

namespace kavio {
namespace {

namespace TM = KavioThemeMng;

// A tab with its paint steps open to the test.
class OpenPictureTab : public PictureViewerTabItem {
public:
    using PictureViewerTabItem::Event_PaintCloseBox;
    using PictureViewerTabItem::Event_PaintTitle;
    using PictureViewerTabItem::PictureViewerTabItem;
};

// Paints the picture windows' tab bar and single tabs into images and checks pixels, or whether a
// tab says it did the painting. SetUp writes a theme of colours only, named "plain", into a
// temporary folder, and UseTheme makes that one or the shared "default" current. The theme state
// is global, so it is reset before each switch and again after each test. A theme has to be chosen
// before a test paints.
class PictureTabBarTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(themes.isValid());
        AppPref::InitAppPref();
        // "plain": colours only, no pattern, no close-box pictures.
        ASSERT_TRUE(QDir(themes.path()).mkpath(QStringLiteral("plain")));
        // The tab's fill, 112233, differs from the app-wide EDEDED, so a painted pixel tells which
        // of the two entries was used.
        ASSERT_TRUE(test::WriteAll(themes.filePath(QStringLiteral("plain/style.ppref")),
                                   "!Format=[PlanePrefs]\n!DocumentName=[Class:KavioStyle]\n"
                                   "!DocumentVersion=[100]\n!CompVersion=[100]\n"
                                   "app.*fillColor=[&cEDEDED]\n"
                                   "app.pictureView.tab.*fillColor=[&c112233]\n"
                                   "app.pictureView.tab.active.*textColor=[&cFF0000]\n"
                                   "app.pictureView.tab.active.*textSize=[12]\n"));
    }
    void TearDown() override {
        TM::ResetForTesting();
        KavioStyleMng::ResetForTesting();
    }
    void UseTheme(const QString& name) {
        // Both are reset, so nothing kept from the previous theme can reach the next one; some
        // tests switch themes halfway.
        TM::ResetForTesting();
        KavioStyleMng::ResetForTesting();
        // SetUp writes only "plain"; "default" has to come from the shared folder.
        TM::SetThemeFolders({themes.path(), DataPaths::SharedDataPath(QStringLiteral("themes"))});
        TM::LoadThemeFolder();
        ASSERT_EQ(TM::SetTheme(TM::GetThemeIndexForName(name)), TM::kApplied);
    }
    static QImage Painted(QWidget& bar) {
        QImage image(bar.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::magenta);
        bar.render(&image);
        return image;
    }

    test::ScopedXdgHome xdg;
    QTemporaryDir themes;
};

TEST_F(PictureTabBarTest, TheBarIsSetUpForPictureWindowsWithoutAnAddTabItem) {
    UseTheme(QStringLiteral("default"));
    PictureViewerTabBar bar;
    bar.Event_Open();
    EXPECT_EQ(bar.TabGroup, QStringLiteral("PictureViewer"));
    EXPECT_EQ(bar.DefaultTabWidth, 220);
    int addTabs = 0;
    for (const MivoTabItemRef& item : bar.GetSysTabArr()) {
        // The item exists among the system tabs but is hidden, so the test expects exactly one and
        // not none.
        if (dynamic_cast<MivoTabAddTabItem*>(item.get())) {
            ++addTabs;
            EXPECT_FALSE(item->Visible);
        }
    }
    EXPECT_EQ(addTabs, 1);
}

TEST_F(PictureTabBarTest, TheBarsBackgroundIsTheThemesPatternElseItsColour) {
    for (const char* theme : {"default", "plain"}) {
        SCOPED_TRACE(theme);
        UseTheme(QString::fromLatin1(theme));
        PictureViewerTabBar bar;
        bar.resize(600, 23);
        bar.Event_Open();
        bar.show();
        const QImage painted = Painted(bar);
        QImage reference(bar.size(), QImage::Format_ARGB32_Premultiplied);
        // The same ground colour as in Painted, so a pattern with transparent parts blends to the
        // same pixels in both images.
        reference.fill(Qt::magenta);
        {
            QPainter g(&reference);
            // Filled from the same origin and at the bar's full size, so a repeating pattern falls
            // on the same pixels.
            KavioStyleGraphics(QStringLiteral("app.pictureView.tab")).FillRect(g, 0, 0, 600, 23);
        }
        // Right of the one tab, above the separator.
        for (int y = 0; y < 10; ++y)
            EXPECT_EQ(painted.pixel(590, y), reference.pixel(590, y)) << y;
        // Comparing the two images alone would also pass if neither were painted and both stayed
        // magenta. The plain theme's colour is known here, so it is checked by value.
        if (QByteArray(theme) == "plain") {
            EXPECT_EQ(QColor(painted.pixel(590, 2)), QColor(0x11, 0x22, 0x33));
        }
    }
}

TEST_F(PictureTabBarTest, WithoutACloseBoxPictureTheDefaultCrossIsDrawn) {
    PictureViewerTabBar bar;
    OpenPictureTab tab(&bar);
    tab.IsSelected = true;
    QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
    QPainter g(&image);
    // The theme changes under the same tab, so the close box has to be looked up at each paint and
    // not kept from the first.
    UseTheme(QStringLiteral("default"));
    EXPECT_TRUE(tab.Event_PaintCloseBox(g, image.size())) << "the theme's picture";
    UseTheme(QStringLiteral("plain"));
    EXPECT_FALSE(tab.Event_PaintCloseBox(g, image.size())) << "left to the base's cross";
}

TEST_F(PictureTabBarTest, ALongTitleStaysWithinTheTab) {
    UseTheme(QStringLiteral("plain"));
    PictureViewerTabBar bar;
    OpenPictureTab tab(&bar);
    tab.IsSelected = true;
    tab.Title = QStringLiteral("a title much longer than the tab it sits on.png");
    // Far wider than the 80 pixels the title is given, so text running over lands on pixels that
    // can be counted.
    QImage image(400, 20, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    {
        QPainter g(&image);
        // With clipping left on, the painter could hide an overflow that the shortening of the
        // title should have prevented.
        g.setClipping(false);
        EXPECT_TRUE(tab.Event_PaintTitle(g, QSize(80, 20)));
    }
    int inside = 0, beyond = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // A pixel that is not pure white counts as text, the soft edges of the letters
            // included.
            if (image.pixel(x, y) == QColor(Qt::white).rgba()) continue;
            if (x < 80)
                ++inside;
            else
                ++beyond;
        }
    }
    // Without this, a title that was not drawn at all would pass as staying inside.
    EXPECT_GT(inside, 0);
    EXPECT_EQ(beyond, 0);
}

} // namespace
} // namespace kavio
