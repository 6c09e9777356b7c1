// The style bench: what each canvas paints from the fixture theme's
// packages, the tab clips, and the "Select" button's outcomes.
#include "devtools/testbench/WinDebugSandBox_Style.h"

#include "core/errors/ModMessage.h"
#include "core/errors/ScriptedPrompter.h"
#include "runtime/SelectFolderDialog.h"
#include "style/KavioStyleMng.h"
#include "style/StyleTestSupport.h"
#include "support/ScopedLanguage.h"

#include <gtest/gtest.h>

namespace kavio {
namespace {

// Loads small style documents into KavioStyleMng, through the bench's button or directly, and
// checks what the canvases paint by grabbing them and comparing single pixels. Alpha is forced to
// opaque, so that a pixel equals the qRgb value expected. The loaded style is shared by the whole
// process, so the fixture resets it before and after each test. The folder dialog and the message
// boxes are answered by scripts.
QRgb StylePixel(QWidget* canvas, int x, int y) {
    return canvas->grab().toImage().convertToFormat(QImage::Format_RGB32).pixel(x, y) | 0xFF000000u;
}

class StyleBenchTest : public ::testing::Test {
protected:
    // The texts compared are the Japanese ones.
    test::ScopedLanguage japanese;
    // The bench is a member and therefore already shown when this reset runs.
    void SetUp() override { KavioStyleMng::ResetForTesting(); }
    void TearDown() override {
        delete WinDebugSandBox_Style::Instance();
        KavioStyleMng::ResetForTesting();
    }
    // Called from the initializer of `bench`, which is declared last so that the prompter is in
    // place before the window is made.
    WinDebugSandBox_Style* Bench() {
        WinDebugSandBox_Style* w = WinDebugSandBox_Style::Shared();
        w->show();
        return w;
    }
    void Choose(const QString& folder) {
        // The runner stands in for the dialog until this method returns, which covers the one
        // button press.
        SelectFolderDialog::ScopedRunner choose([&](const SelectFolderDialog&) { return FolderItem(folder); });
        bench->PBOpenStyle_Action();
    }
    QStringList Messages() const { return prompter->MessageTexts(); }

    std::shared_ptr<ScriptedPrompter> prompter = std::make_shared<ScriptedPrompter>();
    ModMessage::ScopedPrompter scope{prompter};
    test::ThemeFolder themes;
    WinDebugSandBox_Style* bench = Bench();
};

TEST_F(StyleBenchTest, SelectLoadsTheFoldersStyleOrSaysWhyNot) {
    EXPECT_EQ(bench->windowTitle(), QStringLiteral("Test for KavioStyle"));
    EXPECT_EQ(bench->STStyleName()->text(), QStringLiteral("(none)"));
    {
        // An empty FolderItem is the answer of a cancelled dialog. The block ends this runner
        // before Choose sets its own.
        SelectFolderDialog::ScopedRunner cancel([](const SelectFolderDialog&) { return FolderItem(); });
        bench->PBOpenStyle_Action();
    }
    EXPECT_TRUE(Messages().isEmpty());

    themes.WriteStyle(QStringLiteral("Blue"), {QStringLiteral("app.*fillColor=[&c0000FF]")});
    Choose(themes.Path(QStringLiteral("Blue")));
    EXPECT_EQ(Messages(), QStringList{QStringLiteral("スタイルが変更されました")});
    EXPECT_EQ(bench->STStyleName()->text(), QStringLiteral("Blue"));

    // No style document: the message, and the label and style kept.
    themes.WriteText(QStringLiteral("Empty/readme.txt"), QStringLiteral("x"));
    // The folder exists and has a file in it, so the message is about the missing document and not
    // about a missing folder.
    Choose(themes.Path(QStringLiteral("Empty")));
    EXPECT_EQ(Messages().last(), QStringLiteral("style.pprefが見つかりません"));
    EXPECT_EQ(bench->STStyleName()->text(), QStringLiteral("Blue"));

    // A document of another kind is refused silently; the label shows the
    // style that stays.
    themes.WriteDoc(QStringLiteral("Other/style.ppref"), QStringLiteral("Class:Something"), {});
    Choose(themes.Path(QStringLiteral("Other")));
    // Still the two messages from before, the change to Blue and the document not found.
    EXPECT_EQ(Messages().size(), 2);
    EXPECT_EQ(KavioStyleMng::GetStyleName(), QStringLiteral("Blue"));
    EXPECT_EQ(bench->STStyleName()->text(), QStringLiteral("Blue"));
}

TEST_F(StyleBenchTest, EachCanvasPaintsItsPackage) {
    // Without a document: the built-in fill, outline and text.
    QWidget* app = bench->Canvas(QStringLiteral("ViewApp"));
    // Four pixels left of and fourteen above the corner (146, 61), the same spot as w - 5, h - 15
    // in the loop below.
    EXPECT_EQ(StylePixel(app, 142, 47), qRgb(0xEE, 0xEE, 0xEE));
    EXPECT_EQ(StylePixel(app, 0, 30), qRgb(0x80, 0x80, 0x80));   // outline
    EXPECT_EQ(StylePixel(app, 146, 61), qRgb(0x80, 0x80, 0x80)); // diagonal's end

    // The entries for `app` serve as defaults: a package's own value wins, and what it leaves out
    // comes from `app`. The panel has a fill of its own but takes the blue line.
    themes.WriteStyle(QStringLiteral("T"),
                      {QStringLiteral("app.*fillColor=[&cFF0000]"), QStringLiteral("app.*lineColor=[&c0000FF]"),
                       QStringLiteral("app.*lineWidth=[2]"), QStringLiteral("app.*textColor=[&c00FF00]"),
                       QStringLiteral("app.folderView.tool.*fillColor=[&cFFFF00]"),
                       QStringLiteral("app.folderView.tool.*lineWidth=[0]"),
                       QStringLiteral("app.folderView.panel.*fillColor=[&c00FFFF]")});
    // This load goes past the bench's button, so the bench is told to paint afterwards.
    ASSERT_TRUE(KavioStyleMng::LoadStyle(themes.StyleFile(QStringLiteral("T"))));
    bench->PBPaint_Action();

    const struct {
        const char* canvas;
        QRgb fill;
        bool outlined;
    } cases[] = {
        {"ViewApp", qRgb(255, 0, 0), true},
        {"ViewTool", qRgb(255, 255, 0), false},  // lineWidth 0: no outline, no diagonal
        {"ViewDir", qRgb(255, 0, 0), true},      // defines nothing: app's values
        {"ViewPreview", qRgb(255, 0, 0), true},
        {"ViewPanel", qRgb(0, 255, 255), true},  // own fill, app's line
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.canvas);
        QWidget* canvas = bench->Canvas(QString::fromLatin1(c.canvas));
        const QImage img = canvas->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const int w = img.width(), h = img.height();
        // Close to the corner, yet clear of the outline and of the diagonal that ends there.
        EXPECT_EQ(img.pixel(w - 5, h - 15) | 0xFF000000u, c.fill);
        // With no line drawn, the fill reaches the edge pixels.
        const QRgb line = c.outlined ? qRgb(0, 0, 255) : c.fill;
        EXPECT_EQ(img.pixel(0, h / 2) | 0xFF000000u, line);
        EXPECT_EQ(img.pixel(w - 1, h - 1) | 0xFF000000u, line);
        // The path is written in the text colour near (10, 20).
        int green = 0;
        // Counts nearly green pixels among 50 by 14. The limits are loose because smoothed glyph
        // edges mix with the fill. All three channels are needed: the yellow fill is as green but
        // has full red, the cyan one full blue.
        for (int y = 8; y <= 21; ++y)
            for (int x = 10; x < 60; ++x) green += qGreen(img.pixel(x, y)) > 200 && qRed(img.pixel(x, y)) < 80 && qBlue(img.pixel(x, y)) < 80;
        EXPECT_GT(green, 5);
    }
    // The table above leaves this canvas out; it is painted here before the count is read.
    bench->Canvas(QStringLiteral("ViewTab"))->grab();
    EXPECT_EQ(bench->StyleGraphicsCount(), 9);
}

TEST_F(StyleBenchTest, TabsAndBarAreClipsOfTheTabCanvas) {
    // Fill-only packages with text in the fill colour: every clip is a plain
    // rectangle of its colour.
    QStringList entries{QStringLiteral("app.folderView.tab.*lineWidth=[0]")};
    // Only `tab` is given lineWidth 0; the exact colours at the clips' edges below show that its
    // three sub-packages draw no outline either.
    for (const auto& [pkg, colour] : {std::pair{"tab", "808080"}, std::pair{"tab.active", "FF0000"},
                                      std::pair{"tab.inactive", "0000FF"}, std::pair{"tab.bar", "00FF00"}}) {
        // For `tab.bar` this gives app.folderView.tab.bar.*fillColor=[&c00FF00], and the same
        // colour for the text, which makes the text invisible.
        entries << QStringLiteral("app.folderView.%1.*fillColor=[&c%2]").arg(QLatin1String(pkg), QLatin1String(colour))
                << QStringLiteral("app.folderView.%1.*textColor=[&c%2]").arg(QLatin1String(pkg), QLatin1String(colour));
    }
    themes.WriteStyle(QStringLiteral("Tabs"), entries);
    ASSERT_TRUE(KavioStyleMng::LoadStyle(themes.StyleFile(QStringLiteral("Tabs"))));
    QWidget* tab = bench->Canvas(QStringLiteral("ViewTab"));
    // The points below reach (313, 61), the last pixel of this size, so another size ends the test
    // here.
    ASSERT_EQ(tab->size(), QSize(314, 62));
    const QImage img = tab->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRgb grey = qRgb(0x80, 0x80, 0x80), red = qRgb(255, 0, 0), blue = qRgb(0, 0, 255), green = qRgb(0, 255, 0);
    // The points stand on both sides of the clips' edges. The active tab covers x 20 to 139 and y
    // 39 to 58, which is 120 by 20; one grey column at 140 parts it from the inactive tab at 141
    // to 260. The bar lies below at y 59 to 61 and runs from x 20 to the right edge.
    const struct {
        int x, y;
        QRgb colour;
    } points[] = {
        {19, 45, grey},  {20, 39, red},    {139, 58, red},   {140, 45, grey}, {141, 39, blue},
        {260, 58, blue}, {261, 45, grey},  {20, 38, grey},   {20, 59, green}, {313, 61, green},
        {19, 60, grey},  {100, 10, grey},
    };
    for (const auto& p : points)
        EXPECT_EQ(img.pixel(p.x, p.y) | 0xFF000000u, p.colour) << p.x << "," << p.y;
}

} // namespace
} // namespace kavio
