/*
 * Checks one-line text drawing with ellipsis and alignment, and shadows painted under shapes. The
 * text tests mostly draw on FixedWidths, a surface with made-up widths that records the last draw,
 * so that positions and cuts can be worked out by hand; one uses a real painter. The shadow tests
 * paint on a small white image and then probe single pixels.
 */
#include "core/geometry/GraphicsUtil.h"

#include <QtCore/QTextBoundaryFinder>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <gtest/gtest.h>

using namespace kavio;
using namespace kavio::GraphicsUtil;

namespace {

// Every character has the same width; "..." has its own.
class FixedWidths : public TextSurface {
public:
    FixedWidths(double charWidth, double ellipsisWidth) : charWidth_(charWidth), ellipsisWidth_(ellipsisWidth) {}
    double TextWidth(const QString& text) const override {
        if (text == QLatin1String("...")) return ellipsisWidth_;
        int n = 0;
        QTextBoundaryFinder f(QTextBoundaryFinder::Grapheme, text);
        while (f.toNextBoundary() != -1) ++n;
        return n * charWidth_;
    }
    void DrawText(const QString& text, double x, double baseline) override {
        drawn = text;
        drawnX = x;
        drawnY = baseline;
        ++draws;
    }
    QString drawn;
    double drawnX = 0, drawnY = 0;
    int draws = 0;

private:
    double charWidth_, ellipsisWidth_;
};

// Runs through the alphabet again and again, so a beginning and an end cut from the text can be
// told apart.
QString Letters(int n) {
    QString s;
    for (int i = 0; i < n; ++i) s += QChar(u'A' + i % 26);
    return s;
}

} // namespace

// Ten letters of 6 px take 60 of 70 px, starting at x = 10. Code 0 adds nothing, 1 adds half of
// the spare 10 px and 2 all of it; 5 is handled like 1. An excess of half a pixel still counts as
// fitting and is drawn whole at the left edge.
TEST(DrawStringLine, FittingTextIsAlignedByCode) {
    const struct {
        double charWidth;
        int width, align;
        double x;
    } cases[] = {
        {6, 70, 0, 10}, {6, 70, 1, 15}, {6, 70, 2, 20}, {6, 70, 5, 15}, // 60 px in 70
        {6, 60, 2, 10},                                                  // exactly as wide
        {6.05, 60, 2, 10}, {6.05, 60, 1, 10},                            // 60.5 px: less than a pixel over
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.charWidth << " " << c.width << " " << c.align);
        FixedWidths g(c.charWidth, 9);
        DrawStringLine(g, Letters(10), 10, 30, c.width, c.align);
        EXPECT_EQ(g.drawn, Letters(10));
        EXPECT_DOUBLE_EQ(g.drawnX, c.x);
        EXPECT_EQ(g.drawnY, 30);
    }
}

TEST(DrawStringLine, LongTextKeepsItsBeginningAndEnd) {
    const QString text = Letters(60);
    FixedWidths g(6, 9);
    DrawStringLine(g, text, 10, 0, 100, 0);
    // 100 px less 9 for the ellipsis leave 91, room for 15 characters of 6 px: 7 from the
    // beginning and 8 from the end.
    EXPECT_EQ(g.drawn, text.left(7) + "..." + text.right(8));
    // Shortened text is centred whatever the code: 15 * 6 + 9 = 99 px, so it starts at 10 + (100 -
    // 99) / 2.
    EXPECT_DOUBLE_EQ(g.drawnX, 10.5);

    DrawStringLine(g, text, 10, 0, 20, 2);
    // Here 11 px are left, room for one character, and it goes to the beginning. The 15 px are
    // again centred: 10 + 2.5.
    EXPECT_EQ(g.drawn, text.left(1) + "...");
    EXPECT_DOUBLE_EQ(g.drawnX, 12.5);

    // Narrower than the ellipsis: "..." alone, centred and overflowing.
    DrawStringLine(g, text, 10, 0, 5, 0);
    EXPECT_EQ(g.drawn, "...");
    // 10 + (5 - 9) / 2 = 8, which is left of the given area.
    EXPECT_DOUBLE_EQ(g.drawnX, 8);
}

// A break takes no room and shows nothing on one line: "a<LF>b" would read
// as "ab". It shows as its mark, also where the text is shortened.
TEST(DrawStringLine, ALineBreakShowsAsItsMark) {
    FixedWidths g(10, 15);
    DrawStringLine(g, QStringLiteral("two\nlines.png"), 0, 20, 200, 0);
    EXPECT_EQ(g.drawn, QStringLiteral("two\u23CElines.png"));
    // 32 characters need 320 px. The 100 px beside the ellipsis hold 10 of them, and the breaks at
    // both ends have to be among these, as marks.
    DrawStringLine(g, QStringLiteral("\n") + Letters(30) + QStringLiteral("\r"), 0, 20, 115, 0);
    EXPECT_TRUE(g.drawn.startsWith(QChar(u'\u23CE'))) << g.drawn.toStdString();
    EXPECT_TRUE(g.drawn.endsWith(QChar(u'\u23CE'))) << g.drawn.toStdString();
    EXPECT_TRUE(g.drawn.contains(QLatin1String("...")));
}

// Widths of zero or less, with text or an ellipsis that measures nothing. Each call still has to
// draw, and text without width is drawn in full.
TEST(DrawStringLine, NoDivisionByZeroOnEmptyOrWidthlessText) {
    FixedWidths g(6, 9);
    DrawStringLine(g, QString(), 10, 0, -5, 1);
    EXPECT_EQ(g.draws, 1);
    EXPECT_EQ(g.drawn, QString());

    FixedWidths widthless(0, 0);
    DrawStringLine(widthless, Letters(5), 10, 0, -3, 0);
    EXPECT_EQ(widthless.drawn, Letters(5));
    DrawStringLine(widthless, Letters(5), 10, 0, 0, 0);
    EXPECT_EQ(widthless.drawn, Letters(5));

    FixedWidths noEllipsis(6, 0);
    DrawStringLine(noEllipsis, Letters(30), 0, 0, 0, 0);
    // The number of draws alone is fixed here, not what is drawn.
    EXPECT_EQ(noEllipsis.draws, 1);
}

TEST(DrawStringLine, CutsBetweenWholeCharacters) {
    // Decomposed accents, as file names on many disks carry them.
    QString text;
    for (int i = 0; i < 40; ++i) text += QStringLiteral("e\u0301");
    FixedWidths g(6, 9);
    DrawStringLine(g, text, 0, 0, 100, 0);
    const QStringList parts = g.drawn.split(QStringLiteral("..."));
    ASSERT_EQ(parts.size(), 2);
    // A cut inside a character would leave the left part ending in a bare "e" or the right part
    // beginning with a loose accent.
    EXPECT_TRUE(parts[0].endsWith(QChar(0x0301)));
    EXPECT_TRUE(parts[1].startsWith(QChar(u'e')));
    EXPECT_EQ(parts[0].size() + parts[1].size(), 30); // 7 + 8 characters of two code units
}

TEST(DrawStringLine, DrawsWithAPainterWithinTheWidth) {
    QImage image(300, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    {
        // The block ends the painter before the pixels are read.
        QPainter p(&image);
        p.setPen(Qt::black);
        DrawStringLine(p, QString(200, QChar(u'W')), 50, 30, 100, 1);
    }
    // Start values that any dark pixel replaces. With nothing drawn they would pass both limits
    // below, which is why maxX is tested first.
    int minX = image.width(), maxX = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128) {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
            }
    ASSERT_GE(maxX, 0) << "nothing drawn";
    EXPECT_GE(minX, 50);
    EXPECT_LE(maxX, 150);
}

namespace {

QImage Canvas() {
    QImage image(120, 120, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    return image;
}

} // namespace

TEST(Shadow, FallsBelowTheShapeAndStopsWhenDisabled) {
    QImage image = Canvas();
    {
        // The shadow painter is declared after the QPainter it uses and so is destroyed before it;
        // both are gone when the pixels are read.
        QPainter p(&image);
        ShadowPainter g(p);
        // The first shape covers y 20 to 39, so its shadow falls on about 30 to 49.
        SetShadow(g, 0, -10, 4); // offsets point up: -10 is below
        g.Painter().fillRect(QRect(10, 20, 30, 20), Qt::blue);
        DisableShadow(g);
        g.Painter().fillRect(QRect(70, 20, 30, 20), Qt::blue);
    }
    const QRgb white = qRgb(255, 255, 255);
    EXPECT_EQ(image.pixel(25, 30), qRgb(0, 0, 255));       // the shape covers its shadow
    EXPECT_LT(qGray(image.pixel(25, 45)), 230);            // 5 px below the first shape
    EXPECT_EQ(image.pixel(25, 12), white);                 // 8 px above it
    EXPECT_EQ(image.pixel(85, 30), qRgb(0, 0, 255));
    EXPECT_EQ(image.pixel(85, 45), white);                 // no shadow once disabled
    EXPECT_EQ(image.pixel(85, 15), white);
}

TEST(Shadow, BlurSpreadsTheEdge) {
    QImage sharp = Canvas(), soft = Canvas();
    for (auto [image, blur] : {std::pair{&sharp, 0.0f}, std::pair{&soft, 12.0f}}) {
        QPainter p(image);
        ShadowPainter g(p);
        SetShadow(g, 0, -20, blur);
        // White on white: the shape itself cannot be seen, so any grey comes from the shadow. That
        // lies 20 px lower, at y 40 to 79, which puts 75 inside it and 85 beyond its edge.
        g.Painter().fillRect(QRect(40, 20, 40, 40), Qt::white);
    }
    // Without blur the shadow is a hard copy of the shape, 20 px lower.
    EXPECT_LT(qGray(sharp.pixel(60, 75)), 200);
    EXPECT_EQ(sharp.pixel(60, 85), qRgb(255, 255, 255));
    // With blur it fades out beyond the edge.
    EXPECT_LT(qGray(soft.pixel(60, 85)), 255);
    // Both points lie below the shape, 70 within the shadow and 85 past its edge, so the grey has
    // to get lighter outwards.
    EXPECT_GT(qGray(soft.pixel(60, 85)), qGray(soft.pixel(60, 70)));
}
