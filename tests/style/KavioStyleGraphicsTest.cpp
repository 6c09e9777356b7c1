// Drawing bound to a style: colours, pens, fills and patterns from the theme,
// painted into a QImage.
#include "style/KavioStyleGraphics.h"
#include "style/KavioStyleMng.h"
#include "StyleTestSupport.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>
#include <gtest/gtest.h>

namespace kavio {
namespace {

using test::PixelAt;
using test::Rgb;

const Color kKavioStyleGraphicsTestWhite = Rgb(255, 255, 255);

// Exposes the kept pattern picture.
class Graphics : public KavioStyleGraphics {
public:
    using KavioStyleGraphics::KavioStyleGraphics;
    using KavioStyleGraphics::CachedPattImg;
};

// KavioStyleMng holds its style outside the fixture, so a theme loaded by one test would otherwise
// colour the next. The reset before and after each test keeps the tests independent of order, and
// a test that never calls Apply sees the built-in defaults.
class KavioStyleGraphicsTest : public ::testing::Test {
protected:
    void SetUp() override {
        KavioStyleMng::ResetForTesting();
        canvas = QImage(40, 30, QImage::Format_ARGB32_Premultiplied);
        canvas.fill(Qt::white);
    }
    void TearDown() override { KavioStyleMng::ResetForTesting(); }

    // Writes a theme with these entries and makes it the current one. ASSERT_TRUE returns only
    // from this helper: after a failed load the calling test still runs on, so its later failures
    // may just follow from this one.
    void Apply(const QString& theme, const QStringList& entries) {
        themes.WriteStyle(theme, entries);
        ASSERT_TRUE(KavioStyleMng::LoadStyle(themes.StyleFile(theme)));
    }

    // The pixels of the canvas that are not white.
    int Painted() const {
        // The comparison covers the whole 32-bit value, so a pixel that is white but not opaque
        // would count as painted too.
        int n = 0;
        for (int y = 0; y < canvas.height(); ++y)
            for (int x = 0; x < canvas.width(); ++x) n += canvas.pixel(x, y) != qRgb(255, 255, 255);
        return n;
    }

    test::ThemeFolder themes;
    // An image takes one active painter at a time, so the tests end theirs, or let it go out of
    // scope, before they refill or replace the canvas or start another painter.
    QImage canvas;
};

TEST_F(KavioStyleGraphicsTest, WithoutAThemeTheBuiltInDefaultsDraw) {
    Graphics g("test.g.none");
    QPainter p(&canvas);
    // Both end points are painted: 2 to 12 gives 11 pixels, with 13 the first one left white.
    g.DrawLine(p, 2, 3, 12, 3);
    EXPECT_EQ(p.pen().color(), QColor(0x80, 0x80, 0x80));
    EXPECT_EQ(p.pen().width(), 1);
    g.FillRect(p, 20, 10, 5, 4);
    g.DrawString(p, "Wg", 2, 25, 0, false);
    EXPECT_EQ(p.pen().color(), QColor(0, 0, 0));
    p.end();
    EXPECT_EQ(PixelAt(canvas, 2, 3), Rgb(0x80, 0x80, 0x80));
    EXPECT_EQ(PixelAt(canvas, 12, 3), Rgb(0x80, 0x80, 0x80));
    EXPECT_EQ(PixelAt(canvas, 13, 3), kKavioStyleGraphicsTestWhite);
    EXPECT_EQ(PixelAt(canvas, 2, 4), kKavioStyleGraphicsTestWhite);
    EXPECT_EQ(PixelAt(canvas, 20, 10), Rgb(0xEE, 0xEE, 0xEE));
    EXPECT_EQ(PixelAt(canvas, 24, 13), Rgb(0xEE, 0xEE, 0xEE));
    EXPECT_EQ(PixelAt(canvas, 25, 13), kKavioStyleGraphicsTestWhite);
    // The text left dark pixels around its baseline.
    bool dark = false;
    // The scanned box, columns 2-19 and rows 15-25, misses both the line in row 3 and the fill
    // that starts at column 20. Those are grey 0x80 and 0xEE anyway, above the limit of 100, so
    // only the text can set the flag.
    for (int y = 15; y < 26; ++y)
        for (int x = 2; x < 20; ++x) dark = dark || qGray(canvas.pixel(x, y)) < 100;
    EXPECT_TRUE(dark);
}

TEST_F(KavioStyleGraphicsTest, WithoutAStyleThePaintersSettingsDraw) {
    // The theme does define a line colour. The empty name must still find no style, so green would
    // show here if the theme were consulted.
    Apply("T", {"app.*lineColor=[&c00FF00]"});
    Graphics g("");
    EXPECT_FALSE(g.Style());
    QPainter p(&canvas);
    p.setPen(QPen(QColor(0, 0, 255), 2));
    g.DrawLine(p, 0, 0, 5, 0);
    // With no style, the fill takes the colour of the painter's pen, as the blue at (12, 12)
    // shows.
    g.FillRect(p, 10, 10, 3, 3);
    EXPECT_FALSE(g.DrawPicture(p, "closeboxImg", 0, 0, 5, 5, 0, 0, 5, 5));
    p.end();
    EXPECT_EQ(PixelAt(canvas, 6, 1), Rgb(0, 0, 255)); // a 2-pixel pen
    EXPECT_EQ(PixelAt(canvas, 7, 0), kKavioStyleGraphicsTestWhite);
    EXPECT_EQ(PixelAt(canvas, 12, 12), Rgb(0, 0, 255));
}

TEST_F(KavioStyleGraphicsTest, LineWidthSetsThePenAndZeroDrawsNoOutline) {
    // The line colour under "test.*" serves both styles, while each has its own line width.
    Apply("T", {"test.thin.*lineWidth=[0]", "test.thin.*fillColor=[&cFF0000]", "test.wide.*lineWidth=[3]",
                "test.*lineColor=[&c0000FF]"});
    {
        Graphics thin("test.thin");
        QPainter p(&canvas);
        thin.DrawLine(p, 0, 0, 30, 20);
        thin.DrawRect(p, 0, 0, 30, 20);
        thin.DrawRoundRect(p, 0, 0, 30, 20, 4, 4);
        thin.FillRoundRect(p, 0, 0, 30, 20, 4, 4);
        EXPECT_EQ(Painted(), 0);
        thin.FillRect(p, 1, 1, 2, 2);
    }
    // The outlines and the rounded fill left nothing at width 0. The plain fill does not depend on
    // the line width, and its 2 x 2 pixels are the whole count.
    EXPECT_EQ(Painted(), 4);
    EXPECT_EQ(PixelAt(canvas, 2, 2), Rgb(255, 0, 0));

    canvas.fill(Qt::white);
    Graphics wide("test.wide");
    QPainter p(&canvas);
    wide.DrawLine(p, 5, 10, 15, 10);
    EXPECT_EQ(p.pen().width(), 3);
    EXPECT_EQ(p.pen().color(), QColor(0, 0, 255));
    wide.DrawRect(p, 20, 2, 10, 8);
    p.end();
    // The pen hangs below and to the right of the line's points.
    EXPECT_EQ(PixelAt(canvas, 5, 10), Rgb(0, 0, 255));
    // From 5 to 15 with a 3-pixel pen covers columns 5 to 15 + 2 = 17 and rows 10 to 12.
    EXPECT_EQ(PixelAt(canvas, 17, 12), Rgb(0, 0, 255));
    EXPECT_EQ(PixelAt(canvas, 18, 12), kKavioStyleGraphicsTestWhite);
    EXPECT_EQ(PixelAt(canvas, 5, 13), kKavioStyleGraphicsTestWhite);
    EXPECT_EQ(PixelAt(canvas, 5, 9), kKavioStyleGraphicsTestWhite);
    // A 3-wide outline inside the rectangle 20, 2, 10 x 8.
    EXPECT_EQ(PixelAt(canvas, 20, 2), Rgb(0, 0, 255));
    EXPECT_EQ(PixelAt(canvas, 29, 9), Rgb(0, 0, 255));
    // The outline takes columns 20-22 and rows 2-4, so (23, 5) is the first pixel of the hollow
    // inside.
    EXPECT_EQ(PixelAt(canvas, 23, 5), kKavioStyleGraphicsTestWhite);
    EXPECT_EQ(PixelAt(canvas, 30, 9), kKavioStyleGraphicsTestWhite);
    EXPECT_EQ(PixelAt(canvas, 29, 10), kKavioStyleGraphicsTestWhite);
}

TEST_F(KavioStyleGraphicsTest, RoundedShapesStayInsideTheirRectangle) {
    Apply("T", {"app.*lineColor=[&c0000FF]", "app.*fillColor=[&cFF0000]"});
    Graphics g("app.pictureView.tab.active");
    QPainter p(&canvas);
    // The fill comes first because the outline covers its border: row 5 and row 5 + 12 - 1 = 16
    // must end up blue, not red.
    g.FillRoundRect(p, 5, 5, 20, 12, 2, 2);
    g.DrawRoundRect(p, 5, 5, 20, 12, 2, 2);
    p.end();
    EXPECT_EQ(PixelAt(canvas, 15, 10), Rgb(255, 0, 0));
    EXPECT_EQ(PixelAt(canvas, 15, 5), Rgb(0, 0, 255));
    EXPECT_EQ(PixelAt(canvas, 15, 16), Rgb(0, 0, 255));
    EXPECT_EQ(PixelAt(canvas, 15, 17), kKavioStyleGraphicsTestWhite);
    EXPECT_EQ(PixelAt(canvas, 25, 10), kKavioStyleGraphicsTestWhite);
    EXPECT_EQ(PixelAt(canvas, 4, 10), kKavioStyleGraphicsTestWhite);
}

TEST_F(KavioStyleGraphicsTest, PatternFillsAreComposedOncePerSizeAndTheme) {
    themes.WriteDoc("P/Patt/patt.ppref", "Class:ImagePatt", {"ImgExtension=[png]", "ColorBackground=[&c00FF00]"});
    themes.WritePng("P/Patt/1.png", test::Filled(2, 2, Qt::red));
    // The pattern goes before the colour, which is used only when the pattern yields no picture.
    Apply("P", {"test.*fillPatt=[Patt]", "test.*fillColor=[&c0000FF]"});
    Graphics g("test.patt");
    QPainter p(&canvas);
    g.FillRect(p, 4, 4, 10, 6);
    const Picture first = g.CachedPattImg();
    ASSERT_TRUE(first);
    // Same size at another place: the position plays no part in whether the kept picture is
    // reused.
    g.FillRect(p, 20, 20, 10, 6);
    EXPECT_EQ(g.CachedPattImg(), first);
    g.FillRect(p, 20, 0, 11, 6);
    const Picture second = g.CachedPattImg();
    EXPECT_NE(second, first);
    EXPECT_EQ(second->Width(), 11);
    p.end();
    EXPECT_EQ(PixelAt(canvas, 4, 4), Rgb(255, 0, 0));
    EXPECT_EQ(PixelAt(canvas, 13, 9), Rgb(0, 255, 0));
    EXPECT_EQ(PixelAt(canvas, 14, 9), kKavioStyleGraphicsTestWhite);
    EXPECT_EQ(PixelAt(canvas, 21, 21), Rgb(255, 0, 0));

    // The same theme applied again: composed anew.
    ASSERT_TRUE(KavioStyleMng::LoadStyle(themes.StyleFile("P")));
    QPainter again(&canvas);
    // The size equals that of the last fill, so only the reload can have caused a new picture. The
    // same Graphics object is used on purpose, since it has to notice the theme change itself.
    g.FillRect(again, 20, 0, 11, 6);
    EXPECT_NE(g.CachedPattImg(), second);

    // A fill of no size composes nothing and leaves the kept picture.
    const Picture kept = g.CachedPattImg();
    g.FillRect(again, 0, 0, 0, 6);
    EXPECT_EQ(g.CachedPattImg(), kept);
    EXPECT_EQ(again.pen().color(), QColor(0, 0, 255)); // fell back to the fill colour
}

TEST_F(KavioStyleGraphicsTest, PicturesByPropertyName) {
    QImage source = test::Filled(4, 4, Qt::red);
    source.setPixel(3, 3, qRgb(0, 0, 255));
    themes.WritePng("I/close.png", source);
    Apply("I", {"test.*closeboxImg=[close.png]"});
    Graphics g("test.pic");
    QPainter p(&canvas);
    EXPECT_FALSE(g.DrawPicture(p, "addImg", 0, 0, 8, 8, 0, 0, 4, 4));
    // The target rectangle comes first, then the source one. The source's 2 x 2 part at (2, 2)
    // grows fourfold, so its blue pixel (3, 3) lands on 14-17 in both directions.
    EXPECT_TRUE(g.DrawPicture(p, "closeboxImg", 10, 10, 8, 8, 2, 2, 2, 2));
    p.end();
    EXPECT_EQ(PixelAt(canvas, 10, 10), Rgb(255, 0, 0));
    EXPECT_EQ(PixelAt(canvas, 17, 17), Rgb(0, 0, 255));
    EXPECT_EQ(PixelAt(canvas, 18, 18), kKavioStyleGraphicsTestWhite);
    EXPECT_EQ(PixelAt(canvas, 0, 0), kKavioStyleGraphicsTestWhite);
}

TEST_F(KavioStyleGraphicsTest, TextTakesFontSizeAndColourFromTheStyle) {
    Apply("F", {"test.*textColor=[&cFF0000]", "test.*textSize=[20]", "test.*textFont=[System]"});
    Graphics g("test.text");
    QPainter p(&canvas);
    g.DrawStringLine(p, "a rather long title that cannot fit", 0, 20, 40, 0);
    EXPECT_EQ(p.font().pixelSize(), 20);
    // The font name "System" stands for the application's own font family.
    EXPECT_EQ(p.font().family(), QGuiApplication::font().family());
    EXPECT_EQ(p.pen().color(), QColor(255, 0, 0));
    p.end();
    // Shortened to the width: nothing right of it.
    int reddish = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            const QRgb c = canvas.pixel(x, y);
            // Red text smoothed onto white keeps its red channel high while green falls with
            // coverage, so low green picks out the well-covered pixels.
            reddish += qRed(c) > 200 && qGreen(c) < 150;
        }
    EXPECT_GT(reddish, 0);

    // Wrapped text goes on below its first line.
    canvas = QImage(60, 80, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::white);
    QPainter w(&canvas);
    g.DrawString(w, "one two three four five", 0, 20, 50, false);
    w.end();
    bool below = false;
    // Row 40 is 20 rows below the first baseline, beyond the descenders of a 20-pixel font, so
    // paint found there belongs to a later line.
    for (int y = 40; y < 80; ++y)
        for (int x = 0; x < 60; ++x) below = below || canvas.pixel(x, y) != qRgb(255, 255, 255);
    EXPECT_TRUE(below);
}

} // namespace
} // namespace kavio
