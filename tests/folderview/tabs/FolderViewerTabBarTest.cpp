// The folder window's tab bar in the shipped default theme: the tabs' styles
// by state, titles and icons from their folders, the theme's close box and
// add-tab pictures, the separator's colours (pixel probes).
#include "TabBarFixture.h"

#include "core/prefs/AppPref.h"
#include "folderview/tabs/FolderViewerAddTabItem.h"
#include "folderview/tabs/FolderViewerTabBar.h"
#include "folderview/tabs/FolderViewerTabItem.h"
#include "folderview/tabs/TabPainting.h"
#include "model/KavioFile.h"
#include "runtime/DataPaths.h"
#include "style/KavioStyle.h"
#include "style/KavioStyleGraphics.h"
#include "style/KavioStyleMng.h"
#include "style/KavioThemeMng.h"
#include "support/TestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtGui/QPainter>

namespace kavio::test {
namespace {

namespace TM = KavioThemeMng;

// The folder bar with its protected parts open to the tests.
class OpenFolderBar : public FolderViewerTabBar {
public:
    using FolderViewerTabBar::TweenContainer;
    // The bar keeps ownership; the pointer is good while the tab stays in it. The tests use
    // indexes 0 to 2, for the three tabs SetUp makes.
    MivoTabItem* At(int i) const { return GetTabArr().at(size_t(i)).get(); }
    // An unchecked cast, valid because a folder bar fills its tab array with folder tabs. The
    // add-tab button is kept in the array of system tabs and is reached through AddTab().
    FolderViewerTabItem* Folder(int i) const { return static_cast<FolderViewerTabItem*>(At(i)); }
    MivoTabItem* AddTab() const { return GetSysTabArr().at(0).get(); }
};

// Takes over the constructors as well, so a test can make a tab with the bar as its parent and
// paint it alone, without inserting it.
class OpenFolderItem : public FolderViewerTabItem {
public:
    using FolderViewerTabItem::AreaCloseBox;
    using FolderViewerTabItem::AreaTitle;
    using FolderViewerTabItem::FolderViewerTabItem;
};

QImage Painted(MivoTabItem& item) {
    QImage image(item.Width, item.Height, QImage::Format_ARGB32_Premultiplied);
    // A pixel the item leaves unpainted stays magenta, which stands out from the theme's greys in
    // a comparison.
    image.fill(Qt::magenta);
    QPainter g(&image);
    item.PaintAt(g, 0, 0);
    return image;
}

QImage Part(const QImage& image, const Coordinates::sRect& r) {
    return image.copy(QRect(int(r.x), int(r.y), int(r.w), int(r.h)));
}

class FolderViewerTabBarTest : public TabBarFixture {
public:
    void SetUp() override {
        TabBarFixture::SetUp();
        AppPref::InitAppPref();
        UseThemes({});
        ASSERT_TRUE(folders.isValid());
        ASSERT_TRUE(QDir(folders.path()).mkpath("Alpha"));
        ASSERT_TRUE(QDir(folders.path()).mkpath("Beta"));
        fbar = MakeBar<OpenFolderBar>();
        while (fbar->TabCount() < 3) fbar->InsertNewTab(false, -1);
        // Three tabs with the first one current: the tests read tab 0 as the active look and tab 2
        // as an inactive one.
        Repaint(0);
    }
    // Selects the tab, lays the bar out and lets the glides end.
    void Repaint(int current) {
        fbar->ChangeTab(current);
        fbar->Paint();
        // The clock counts microseconds, so this is a jump of 10 seconds. The next tween event
        // then finds the glides over and puts the tabs at their final places; without it the pixel
        // probes could catch them on the way.
        nowUs += 10'000'000;
        fbar->TweenContainer()->Event_Action();
    }
    void TearDown() override {
        // The bar goes first, while the themes and styles its tabs draw with still exist.
        fbar.reset();
        TM::ResetForTesting();
        KavioStyleMng::ResetForTesting();
    }

    // The shipped themes, and the given folders before them; "default" applied.
    void UseThemes(const QStringList& extra, const QString& theme = QStringLiteral("default")) {
        // Themes and styles are both dropped, so no style read under the previous theme lives on.
        // The folders have to be set before loading, and the index can be looked up only after it,
        // because it is found by name among the loaded themes.
        TM::ResetForTesting();
        KavioStyleMng::ResetForTesting();
        if (!extra.isEmpty()) TM::SetThemeFolders(extra + QStringList{DataPaths::SharedDataPath("themes")});
        TM::LoadThemeFolder();
        ASSERT_EQ(TM::SetTheme(TM::GetThemeIndexForName(theme)), TM::kApplied);
    }

    // Makes a new file object at each call, even for the same name.
    // TheSameFolderTwiceRendersItsIconOnce depends on that difference.
    KavioFileRef FolderKF(const QString& name) const { return KavioFile::New(FolderItem(folders.filePath(name))); }

    // A tab-sized picture of the style's fill and lines alone.
    static QImage Reference(const char* package, QSize size) {
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::magenta);
        QPainter g(&image);
        KavioStyleGraphics sg{QString::fromLatin1(package)};
        // No title, icon or close box is drawn, so a real tab matches this picture only in columns
        // that are free of them.
        PaintStyledTabShape(sg, g, size);
        return image;
    }

    // Column x of the tab at index in the bar's picture equals the reference's.
    ::testing::AssertionResult ColumnLike(const QImage& barImage, int index, const QImage& reference, int x) {
        const MivoTabItem* t = fbar->At(index);
        for (int y = 0; y < t->Height; ++y) {
            // The tab's offset applies to x alone, as the tabs begin at the bar's top row. The
            // reference must be at least as tall as the tab; the first differing pixel ends the
            // search and is reported with both colours.
            const QColor got = barImage.pixelColor(t->Left + x, y), want = reference.pixelColor(x, y);
            if (got != want)
                return ::testing::AssertionFailure() << "tab " << index << " (" << x << "," << y << "): "
                                                     << got.name().toStdString() << " != " << want.name().toStdString();
        }
        return ::testing::AssertionSuccess();
    }

    // Declared before the other members, so it is in place before them and outlives them.
    ScopedXdgHome xdg;
    QTemporaryDir folders;
    std::unique_ptr<OpenFolderBar> fbar;
};

TEST_F(FolderViewerTabBarTest, CurrentTabActiveOthersInactiveSwappedAtTheNextPaint) {
    const QSize size(fbar->At(0)->Width, fbar->At(0)->Height);
    const QImage active = Reference("app.folderView.tab.active", size);
    const QImage inactive = Reference("app.folderView.tab.inactive", size);
    // If both styles had the same colour at this point, the column comparisons below could not
    // tell an active tab from an inactive one.
    ASSERT_NE(active.pixelColor(size.width() - 6, size.height() / 2), inactive.pixelColor(size.width() - 6, size.height() / 2));
    // Right of the title: the fill, and the right border line.
    for (int x : {size.width() - 6, size.width() - 1, 0}) {
        // The column 6 pixels from the right shows the fill, the last one the right border, and
        // column 0 the left edge.
        SCOPED_TRACE(x);
        QImage image = fbar->grab().toImage();
        EXPECT_TRUE(ColumnLike(image, 0, active, x));
        EXPECT_TRUE(ColumnLike(image, 2, inactive, x));
    }
    // The theme's lines: "lineColor" of each package along the top.
    QImage image = fbar->grab().toImage();
    EXPECT_EQ(image.pixelColor(fbar->At(0)->Left + 60, 0), QColor(0xA2, 0xA2, 0xA2));
    EXPECT_EQ(image.pixelColor(fbar->At(2)->Left + 60, 0), QColor(0xAA, 0xAA, 0xAA));

    // The same two tabs change roles, so the column that matched the active look for tab 0 must
    // now match it for tab 2.
    Repaint(2);
    image = fbar->grab().toImage();
    EXPECT_TRUE(ColumnLike(image, 0, inactive, size.width() - 6));
    EXPECT_TRUE(ColumnLike(image, 2, active, size.width() - 6));
}

TEST_F(FolderViewerTabBarTest, BarBackgroundAndSeparatorFromTheTheme) {
    const QImage image = fbar->grab().toImage();
    // Right of the add-tab button the bar's own fill shows.
    QImage reference(fbar->size(), QImage::Format_ARGB32_Premultiplied);
    {
        QPainter g(&reference);
        // Filled at the bar's full size, so that even a fill that varies over its area has the
        // same colour at the point compared.
        KavioStyleGraphics(QStringLiteral("app.folderView.tab")).FillRect(g, 0, 0, fbar->width(), fbar->height());
    }
    EXPECT_EQ(image.pixelColor(560, 8), reference.pixelColor(560, 8));

    MivoTabSepBar* sep = fbar->SepBar();
    ASSERT_NE(sep, nullptr);
    EXPECT_EQ(sep->BackgroundColor, QColor(0xF4, 0xF4, 0xF4));
    EXPECT_EQ(sep->BarTopColor, QColor(0xA2, 0xA2, 0xA2));
    EXPECT_EQ(sep->BarBottomColor, QColor(0xA2, 0xA2, 0xA2));
    EXPECT_EQ(sep->TopLineWidth, 1);
    // The bottom line has a colour but no width, so the last row of the bar shows the background
    // colour F4F4F4 and not A2A2A2.
    EXPECT_EQ(sep->BottomLineWidth, 0);
    const int h = fbar->height();
    // Top line under an inactive tab, a gap under the current one, and no
    // bottom line anywhere.
    EXPECT_EQ(image.pixelColor(fbar->At(2)->Left + 60, h - 3), QColor(0xA2, 0xA2, 0xA2));
    // The separator's one-pixel top line lies at h - 3. It is left out below the current tab,
    // where the same row shows the background instead.
    EXPECT_EQ(image.pixelColor(fbar->At(0)->Left + 60, h - 3), QColor(0xF4, 0xF4, 0xF4));
    for (int x : {5, 200, 590}) EXPECT_EQ(image.pixelColor(x, h - 1), QColor(0xF4, 0xF4, 0xF4)) << x;
}

TEST_F(FolderViewerTabBarTest, TitleIsTheFoldersDisplayNameElseTitle) {
    // One tab with a folder, one with the folder's name as its plain title and one left as made.
    // Titles are compared as painted pixels: equal text gives equal pictures, so the tab with the
    // folder must look like "Alpha" although its Title says "NewTab".
    OpenFolderItem withFolder(fbar.get()), named(fbar.get()), plain(fbar.get());
    withFolder.Title = QStringLiteral("NewTab");
    withFolder.SetTargetKF(FolderKF("Alpha"));
    named.Title = QStringLiteral("Alpha");
    const auto title = [](OpenFolderItem& item) { return Part(Painted(item), item.AreaTitle()); };
    EXPECT_EQ(title(withFolder), title(named));
    EXPECT_NE(title(plain), title(named));
    // Back to no folder: the title again, and the last icon stays.
    const Picture icon = withFolder.Icon;
    withFolder.SetTargetKF(nullptr);
    // The title hidden by the folder shows again. The comparison expects the untouched tab's own
    // title to look the same as "NewTab".
    EXPECT_EQ(title(withFolder), title(plain));
    EXPECT_EQ(withFolder.Icon, icon);
}

TEST_F(FolderViewerTabBarTest, TheSameFolderTwiceRendersItsIconOnce) {
    FolderViewerTabItem* tab = fbar->Folder(1);
    const KavioFileRef alpha = FolderKF("Alpha");
    tab->SetTargetKF(alpha);
    const Picture first = tab->Icon;
    ASSERT_TRUE(first);
    EXPECT_EQ(first->Width(), 128);
    EXPECT_EQ(first->Height(), 128);
    tab->SetTargetKF(alpha);
    // The picture objects are compared, not their pixels. A second rendering of the same folder
    // would count as different, as the last check of this test shows.
    EXPECT_EQ(tab->Icon, first);
    // Another object, even for the same folder, renders anew.
    tab->SetTargetKF(FolderKF("Alpha"));
    EXPECT_NE(tab->Icon, first);
}

TEST_F(FolderViewerTabBarTest, CloseBoxIsTheThemesPictureAndIgnoresHover) {
    OpenFolderItem tab(fbar.get());
    // Makes the tab paint in the active style, the one the expected close box and background are
    // taken from.
    tab.IsSelected = true;
    const Coordinates::sRect box = tab.AreaCloseBox();
    const QImage plain = Part(Painted(tab), box);
    // Works on a copy, because the next step changes pixels and the style's own picture has to
    // keep its white.
    QImage expected = KavioStyle::StyleForPackage("app.folderView.tab.active")->PropImg("closeboxImg")->Image().copy();
    TabPainting::MakeWhiteTransparent(expected);
    // The theme's picture over the tab's background.
    QImage composed = Part(Painted(tab), box);
    {
        // Cuts the close box's area out of the bare tab first, so the picture is then drawn at 0,
        // 0 and not at the box's place in the tab.
        QImage under = Part(Reference("app.folderView.tab.active", QSize(tab.Width, tab.Height)), box);
        QPainter g(&under);
        g.drawImage(0, 0, expected);
        composed = under;
    }
    EXPECT_EQ(plain, composed);
    tab.MouseEnter(box.x + 6, box.y + 6);
    // Confirms that the pointer counts as being over the box. Otherwise the equal pictures below
    // would say nothing about hovering.
    ASSERT_TRUE(tab.IsCloseBoxFocused());
    EXPECT_EQ(Part(Painted(tab), box), plain);
}

TEST_F(FolderViewerTabBarTest, ALargerCloseBoxPictureIsCutAtTwelvePixels) {
    // A theme like the default one whose close box is a 20 x 20 red square.
    QTemporaryDir themes;
    const QString big = themes.filePath("BigBox");
    ASSERT_TRUE(QDir().mkpath(big));
    const QDir shipped(DataPaths::SharedDataPath("themes/default"));
    // Copies the theme's files and those of its direct subfolders; anything nested deeper would
    // not come along. QFile::copy does not overwrite, which suits the new, empty folder.
    for (const QString& name : shipped.entryList(QDir::Files)) ASSERT_TRUE(QFile::copy(shipped.filePath(name), big + "/" + name));
    for (const QString& name : shipped.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        ASSERT_TRUE(QDir().mkpath(big + "/" + name));
        const QDir sub(shipped.filePath(name));
        for (const QString& file : sub.entryList(QDir::Files)) ASSERT_TRUE(QFile::copy(sub.filePath(file), big + "/" + name + "/" + file));
    }
    QImage red(20, 20, QImage::Format_RGB32);
    red.fill(Qt::red);
    // QFile::copy keeps the permissions, so a read-only shipped file gives a read-only copy that
    // save could not write to. Deleting it needs just a writable folder.
    QFile::remove(big + "/closeboxActive.png");
    ASSERT_TRUE(red.save(big + "/closeboxActive.png"));
    UseThemes({themes.path()}, QStringLiteral("BigBox"));

    OpenFolderItem tab(fbar.get());
    tab.IsSelected = true;
    const Coordinates::sRect box = tab.AreaCloseBox();
    const QImage image = Painted(tab);
    EXPECT_EQ(image.pixelColor(int(box.x), int(box.y)), QColor(Qt::red));
    // The box covers offsets 0 to 11, so 11 is the last red pixel and 12 the first beyond it, to
    // the right and below. An uncut 20-pixel square would still be red at 12.
    EXPECT_EQ(image.pixelColor(int(box.x + 11), int(box.y + 11)), QColor(Qt::red));
    EXPECT_NE(image.pixelColor(int(box.x + 12), int(box.y + 5)), QColor(Qt::red));
    EXPECT_NE(image.pixelColor(int(box.x + 5), int(box.y + 12)), QColor(Qt::red));
}

TEST_F(FolderViewerTabBarTest, AddTabButtonShowsTheThemesPicture) {
    MivoTabItem* add = fbar->AddTab();
    QImage expected = KavioStyle::StyleForPackage("app.folderView.tab.inactive")->PropImg("addImg")->Image().copy();
    TabPainting::MakeWhiteTransparent(expected);
    ASSERT_TRUE(add->Icon);
    EXPECT_EQ(add->Icon->Image(), expected);
    EXPECT_EQ(add->IconSize, 16);
    (void)fbar->grab();
    // Read after a paint, so a title set while painting would be noticed too.
    EXPECT_TRUE(add->Title.isEmpty());
    // Its background is the inactive tabs' look, from an object of its own.
    EXPECT_NE(&FolderViewerAddTabItem::StyleGraphics(), &FolderViewerTabItem::StyleGraphics(*fbar->At(2)));
    const QImage image = fbar->grab().toImage();
    // AAAAAA is the top line of the inactive tabs, the colour
    // CurrentTabActiveOthersInactiveSwappedAtTheNextPaint finds on tab 2.
    EXPECT_EQ(image.pixelColor(add->Left + 5, 0), QColor(0xAA, 0xAA, 0xAA));
}

TEST_F(FolderViewerTabBarTest, WithoutAnAddPictureThePlusStays) {
    QTemporaryDir themes;
    const QString bare = themes.filePath("Bare");
    ASSERT_TRUE(QDir().mkpath(bare));
    // Only the style file is copied, so the theme's styles load while the pictures they name are
    // absent from its folder.
    ASSERT_TRUE(QFile::copy(DataPaths::SharedDataPath("themes/default/style.ppref"), bare + "/style.ppref"));
    UseThemes({themes.path()}, QStringLiteral("Bare"));
    // A second bar is made because fbar was built in SetUp under the default theme and its button
    // already has that theme's picture.
    const auto other = MakeBar<OpenFolderBar>();
    EXPECT_EQ(other->AddTab()->Icon->Image(), MivoTabAddTabItem::PlusPicture(other->AddTab()->BorderColor)->Image());
    // And the tabs fall back to the default cross for their close box.
    OpenFolderItem tab(other.get());
    const Coordinates::sRect box = tab.AreaCloseBox();
    // The point 3 pixels in from the left and the top lies on a stroke of the cross, which is
    // drawn in the tab's border colour.
    EXPECT_EQ(Painted(tab).pixelColor(int(box.x + 3), int(box.y + 3)), tab.BorderColor);
}

} // namespace
} // namespace kavio::test
