// Nine-piece patterns: reading the pattern folder and composing pictures.
#include "style/ImagePatt.h"
#include "StyleTestSupport.h"

#include <QtCore/QFile>
#include <gtest/gtest.h>
#include <map>
#include <set>

namespace kavio {
namespace {

using test::PixelAt;
using test::Rgb;
using Points = std::set<std::pair<int, int>>;

const QColor kRed(255, 0, 0), kGreen(0, 255, 0), kBlue(0, 0, 255), kYellow(255, 255, 0);
const Color kWhite = Rgb(255, 255, 255);

// A piece of one colour with a red top-left pixel and a green bottom-right
// one, so that every whole copy of it can be found in the composed picture.
QImage Marked(int w, int h, const QColor& colour) {
    QImage image = test::Filled(w, h, colour);
    image.setPixel(0, 0, kRed.rgb());
    image.setPixel(w - 1, h - 1, kGreen.rgb());
    return image;
}

Points Find(const QImage& image, const QColor& colour) {
    Points found;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == colour.rgb()) found.insert({x, y});
    return found;
}

Points Grid(std::initializer_list<int> xs, std::initializer_list<int> ys) {
    Points points;
    for (int y : ys)
        for (int x : xs) points.insert({x, y});
    return points;
}

class ImagePattTest : public ::testing::Test {
protected:
    // Writes "<name>/patt.ppref" (png pieces) with the extra lines, and the pieces.
    FolderItem Pattern(const QString& name, const std::map<int, QImage>& pieces, const QStringList& lines = {},
                       int compVersion = 100) {
        QStringList all{QStringLiteral("ImgExtension=[png]")};
        all << lines;
        themes.WriteDoc(name + "/patt.ppref", "Class:ImagePatt", all, compVersion);
        for (const auto& [n, image] : pieces) themes.WritePng(QStringLiteral("%1/%2.png").arg(name).arg(n), image);
        return themes.Item(name + "/patt.ppref");
    }

    QImage Compose(const FolderItem& doc, int w, int h) {
        ImagePatt pattern(doc);
        EXPECT_TRUE(pattern.IsInited());
        const Picture picture = pattern.CreateImg(w, h);
        EXPECT_TRUE(picture);
        if (!picture) return {};
        EXPECT_EQ(picture->Width(), w);
        EXPECT_EQ(picture->Height(), h);
        return picture->Image();
    }

    std::map<int, QImage> Corners(int size) {
        return {{1, test::Filled(size, size, Qt::darkRed)},
                {3, test::Filled(size, size, Qt::darkGreen)},
                {7, test::Filled(size, size, Qt::darkBlue)},
                {9, test::Filled(size, size, Qt::darkCyan)}};
    }

    test::ThemeFolder themes;
};

TEST_F(ImagePattTest, TheCentreIsTiledFromTheTopLeftOfTheMiddleSpan) {
    // Only a 25 x 15 centre: 60 x 40 is all middle span.
    QImage image = Compose(Pattern("C", {{5, Marked(25, 15, kBlue)}}), 60, 40);
    EXPECT_EQ(Find(image, kRed), Grid({0, 25, 50}, {0, 15, 30}));
    EXPECT_EQ(Find(image, kGreen), Grid({24, 49}, {14, 29}));
    EXPECT_EQ(PixelAt(image, 59, 39), Rgb(0, 0, 255));

    // With 10 x 10 corners: full rows at 10 and 25, a last row of 10-high
    // parts at 40, 5-wide parts at 85.
    auto pieces = Corners(10);
    pieces[5] = Marked(25, 15, kBlue);
    const FolderItem withCorners = Pattern("CC", pieces);
    image = Compose(withCorners, 100, 60);
    EXPECT_EQ(Find(image, kRed), Grid({10, 35, 60, 85}, {10, 25, 40}));
    EXPECT_EQ(Find(image, kGreen), Grid({34, 59, 84}, {24, 39}));
    EXPECT_EQ(PixelAt(image, 89, 49), Rgb(0, 0, 255));
    EXPECT_EQ(PixelAt(image, 90, 49), kWhite);             // the right column's middle
    EXPECT_EQ(PixelAt(image, 90, 50), Rgb(0, 0x80, 0x80)); // corner 9

    // A span that is a whole multiple of the tile: no part at its end.
    image = Compose(withCorners, 70, 60);
    EXPECT_EQ(Find(image, kRed), Grid({10, 35}, {10, 25, 40}));
}

TEST_F(ImagePattTest, EdgesAreTiledCentredOrStretchedBetweenTheCorners) {
    auto pieces = Corners(10);
    QImage edge = test::Filled(30, 5, kYellow);
    for (int y = 0; y < 5; ++y) edge.setPixel(0, y, kRed.rgb());
    pieces[2] = edge;
    const Color yellow = Rgb(255, 255, 0), darkGreen = Rgb(0, 0x80, 0);

    // Tiled: whole at 10 and 40, a 20-wide part at 70.
    QImage image = Compose(Pattern("T", pieces, {"ImgResizeMethodX=[1]"}), 100, 60);
    EXPECT_EQ(Find(image, kRed), Grid({10, 40, 70}, {0, 1, 2, 3, 4}));
    EXPECT_EQ(PixelAt(image, 89, 2), yellow);
    EXPECT_EQ(PixelAt(image, 90, 2), darkGreen);
    EXPECT_EQ(PixelAt(image, 50, 5), kWhite);

    // Centred: once, at 10 + trunc((80 - 30) / 2).
    image = Compose(Pattern("M", pieces, {"ImgResizeMethodX=[2.9]"}), 100, 60);
    EXPECT_EQ(Find(image, kRed), Grid({35}, {0, 1, 2, 3, 4}));
    EXPECT_EQ(PixelAt(image, 34, 2), kWhite);
    EXPECT_EQ(PixelAt(image, 64, 2), yellow);
    EXPECT_EQ(PixelAt(image, 65, 2), kWhite);

    // Stretched over 10 to 90, its own thickness kept; every other method
    // value stretches as well.
    const QImage stretched = Compose(Pattern("S0", pieces), 100, 60);
    for (int x = 10; x < 90; ++x) {
        EXPECT_NE(PixelAt(stretched, x, 4), kWhite) << x;
        EXPECT_EQ(PixelAt(stretched, x, 5), kWhite) << x;
    }
    EXPECT_EQ(PixelAt(stretched, 10, 0), Rgb(255, 0, 0));
    EXPECT_EQ(PixelAt(stretched, 20, 0), yellow);
    EXPECT_EQ(PixelAt(stretched, 89, 0), yellow);
    for (const char* method : {"3", "-1", "tile", ""}) {
        EXPECT_EQ(Compose(Pattern(QStringLiteral("S%1").arg(method), pieces,
                                  {QStringLiteral("ImgResizeMethodX=[%1]").arg(method)}),
                          100, 60),
                  stretched)
            << method;
    }
}

TEST_F(ImagePattTest, EveryEdgeTouchesItsBorder) {
    auto pieces = Corners(10);
    pieces[4] = test::Filled(3, 7, Qt::cyan);
    pieces[6] = test::Filled(5, 7, Qt::magenta);
    pieces[8] = test::Filled(30, 4, kYellow);
    const QImage image = Compose(Pattern("E", pieces), 100, 60);
    EXPECT_EQ(PixelAt(image, 0, 10), Rgb(0, 255, 255));
    EXPECT_EQ(PixelAt(image, 2, 49), Rgb(0, 255, 255));
    EXPECT_EQ(PixelAt(image, 3, 30), kWhite);
    EXPECT_EQ(PixelAt(image, 95, 10), Rgb(255, 0, 255));
    EXPECT_EQ(PixelAt(image, 99, 49), Rgb(255, 0, 255));
    EXPECT_EQ(PixelAt(image, 94, 30), kWhite);
    EXPECT_EQ(PixelAt(image, 10, 56), Rgb(255, 255, 0));
    EXPECT_EQ(PixelAt(image, 89, 59), Rgb(255, 255, 0));
    EXPECT_EQ(PixelAt(image, 50, 55), kWhite);
    EXPECT_EQ(PixelAt(image, 10, 9), kWhite); // rows 0-9 between the corners: no top edge
}

TEST_F(ImagePattTest, OnlyTheCornersSetTheGrid) {
    // No piece 1: the left column is as wide as piece 7; pieces 3 (8 wide)
    // and 9 (12 wide) make a 12-wide right column.
    const QImage image = Compose(Pattern("G",
                                         {{7, test::Filled(6, 10, Qt::darkBlue)},
                                          {3, test::Filled(8, 10, Qt::darkGreen)},
                                          {9, test::Filled(12, 10, Qt::darkCyan)},
                                          {2, test::Filled(1, 2, kYellow)}}),
                                 50, 30);
    EXPECT_EQ(PixelAt(image, 0, 0), kWhite);
    EXPECT_EQ(PixelAt(image, 6, 0), Rgb(255, 255, 0)); // the top edge starts at L = 6
    EXPECT_EQ(PixelAt(image, 5, 0), kWhite);
    EXPECT_EQ(PixelAt(image, 38, 0), Rgb(0, 0x80, 0)); // piece 3 at 50 - 12
    EXPECT_EQ(PixelAt(image, 45, 0), Rgb(0, 0x80, 0));
    EXPECT_EQ(PixelAt(image, 46, 0), kWhite); // 4 pixels to the right border
    EXPECT_EQ(PixelAt(image, 37, 0), Rgb(255, 255, 0));
    EXPECT_EQ(PixelAt(image, 0, 20), Rgb(0, 0, 0x80));
}

TEST_F(ImagePattTest, CornersLargerThanThePictureLeaveNoMiddle) {
    auto pieces = Corners(10);
    pieces[5] = test::Filled(4, 4, kYellow);
    pieces[2] = test::Filled(4, 4, kYellow);
    pieces[4] = test::Filled(4, 4, kYellow);
    for (const char* methods : {"0", "1", "2"}) {
        const FolderItem doc = Pattern(QStringLiteral("N%1").arg(methods), pieces,
                                       {QStringLiteral("ImgResizeMethodX=[%1]").arg(methods),
                                        QStringLiteral("ImgResizeMethodY=[%1]").arg(methods)});
        const QImage image = Compose(doc, 15, 12);
        EXPECT_TRUE(Find(image, kYellow).empty()) << methods;
        EXPECT_EQ(PixelAt(image, 0, 0), Rgb(0x80, 0, 0));
        EXPECT_EQ(PixelAt(image, 14, 0), Rgb(0, 0x80, 0));   // piece 3 at 15 - 10
        EXPECT_EQ(PixelAt(image, 14, 11), Rgb(0, 0x80, 0x80)); // piece 9 at (5, 2)
    }
}

TEST_F(ImagePattTest, TheBackgroundColour) {
    struct Case {
        const char* text;
        Color colour;
    };
    const std::vector<Case> cases = {
        {"", Rgb(255, 255, 255)},        {"&cffffff", Rgb(255, 255, 255)}, {"255,0,0", Rgb(255, 0, 0)},
        {"&cFF0000", Rgb(255, 0, 0)},    {"&CFF000080", Rgb(255, 0, 0)},   {"12.9, 300 ,x", Rgb(12, 255, 0)},
        {"7", Rgb(7, 0, 0)},
    };
    for (const Case& c : cases) {
        const FolderItem doc = themes.Item("B/patt.ppref");
        themes.WriteDoc("B/patt.ppref", "Class:ImagePatt", {QStringLiteral("ColorBackground=[%1]").arg(c.text)});
        ImagePatt pattern(doc);
        EXPECT_EQ(pattern.BGColor, c.colour) << c.text;
        const Picture picture = pattern.CreateImg(3, 2);
        ASSERT_TRUE(picture);
        EXPECT_EQ(PixelAt(picture->Image(), 2, 1), c.colour) << c.text;
        EXPECT_EQ(qAlpha(picture->Image().pixel(0, 0)), 255);
    }
    themes.WriteDoc("B/patt.ppref", "Class:ImagePatt", {"ColorBackground=[&cFFF]"});
    EXPECT_THROW(ImagePatt(themes.Item("B/patt.ppref")), OutOfBoundsException);
}

TEST_F(ImagePattTest, WhatMakesAPatternUsable) {
    themes.WriteDoc("V/patt.ppref", "Class:ImagePatt", {"Info_Creator=[me]", "Info_URL=[u]", "Info_Message=[m]"}, 100);
    ImagePatt ok(themes.Item("V/patt.ppref"));
    EXPECT_TRUE(ok.IsInited());
    EXPECT_EQ(ok.Info_Creator, "me");
    EXPECT_EQ(ok.Info_URL, "u");
    EXPECT_EQ(ok.Info_Message, "m");
    EXPECT_EQ(ok.ImgResizeMethodX, 0);
    // No "ImgExtension": usable, it paints its background only.
    const Picture plain = ok.CreateImg(4, 4);
    ASSERT_TRUE(plain);
    EXPECT_EQ(PixelAt(plain->Image(), 3, 3), kWhite);
    EXPECT_FALSE(ok.CreateImg(0, 4));
    EXPECT_FALSE(ok.CreateImg(4, -5));

    themes.WriteDoc("F/patt.ppref", "Class:ImagePatt", {}, 101);
    themes.WriteDoc("W/patt.ppref", "Class:ImageTemplate", {});
    themes.WriteText("X/patt.ppref", "ImgExtension=[png]\n");
    for (const char* doc : {"F/patt.ppref", "W/patt.ppref", "X/patt.ppref", "Missing/patt.ppref"}) {
        EXPECT_FALSE(ImagePatt(themes.Item(doc)).IsInited()) << doc;
    }
    EXPECT_FALSE(ImagePatt(FolderItem()).IsInited());
}

TEST_F(ImagePattTest, MasksGivePiecesTheirTransparency) {
    themes.WriteDoc("K/patt.ppref", "Class:ImagePatt", {"ImgExtension=[png]", "ColorBackground=[&c0000FF]"});
    themes.WritePng("K/5.png", test::Filled(10, 10, kRed));
    // A mask smaller than its piece: left half opaque, right half clear in
    // its 6 rows; the rows below it stay opaque.
    themes.WritePng("K/5Mask.png", test::Mask(10, 6, [](int x, int) { return x < 5; }));
    // A mask without its piece is not used; a piece file that is no picture is absent.
    themes.WritePng("K/2Mask.png", test::Mask(4, 4, [](int, int) { return true; }));
    themes.WriteText("K/8.png", "not a picture");
    const QImage image = Compose(themes.Item("K/patt.ppref"), 10, 10);
    EXPECT_EQ(PixelAt(image, 4, 0), Rgb(255, 0, 0));
    EXPECT_EQ(PixelAt(image, 5, 0), Rgb(0, 0, 255));
    EXPECT_EQ(PixelAt(image, 9, 5), Rgb(0, 0, 255));
    EXPECT_EQ(PixelAt(image, 9, 6), Rgb(255, 0, 0));
    EXPECT_EQ(qAlpha(image.pixel(9, 0)), 255); // the composed picture is opaque
}

TEST_F(ImagePattTest, ComposedPicturesAreKeptPerSize) {
    const FolderItem doc = Pattern("K", {{1, Marked(3, 2, kBlue)}, {2, Marked(2, 2, kYellow)}, {5, Marked(2, 3, kBlue)},
                                         {9, Marked(4, 4, kYellow)}},
                                   {"ImgResizeMethodX=[1]", "ColorBackground=[&c808080]"});
    ImagePatt pattern(doc);
    ASSERT_TRUE(pattern.IsInited());
    // The kept picture is the composed one, whatever sizes came between,
    // and drawing on a copy of it changes nothing kept.
    for (const auto& [w, h] : {std::pair{20, 9}, {7, 30}, {20, 9}, {1, 1}, {7, 30}}) {
        QImage shown = pattern.Composed(w, h);
        EXPECT_EQ(shown, pattern.CreateImg(w, h)->Image()) << w << "x" << h;
        shown.fill(Qt::black);
    }
    EXPECT_TRUE(pattern.Composed(0, 5).isNull());
    EXPECT_TRUE(pattern.Composed(5, -1).isNull());
    EXPECT_THROW(pattern.Composed(int64_t(1) << 40, 1), RuntimeException);

    // Composed once per size: a piece changed afterwards shows only at a
    // size not composed before (a theme change makes a new pattern).
    pattern.Piece(1)->Image().fill(kGreen);
    EXPECT_EQ(PixelAt(pattern.Composed(20, 9), 1, 1), Rgb(0, 0, 255));
    EXPECT_EQ(PixelAt(pattern.Composed(21, 9), 1, 1), Rgb(0, 255, 0));
}

TEST_F(ImagePattTest, PieceFilesMayBeLinksAndNeverLeaveTheFolder) {
    themes.WritePng("shared.png", test::Filled(2, 2, kRed));
    themes.WriteDoc("L/patt.ppref", "Class:ImagePatt", {"ImgExtension=[png]"});
    ASSERT_TRUE(QFile::link(themes.Path("shared.png"), themes.Path("L/5.png")));
    EXPECT_EQ(PixelAt(Compose(themes.Item("L/patt.ppref"), 3, 3), 2, 2), Rgb(255, 0, 0));

    // An extension that would reach outside the folder finds nothing.
    themes.WritePng("O/x/5.png", test::Filled(2, 2, kRed));
    themes.WriteDoc("O/patt.ppref", "Class:ImagePatt", {"ImgExtension=[/../x/5.png]"});
    ImagePatt outside(themes.Item("O/patt.ppref"));
    ASSERT_TRUE(outside.IsInited());
    EXPECT_FALSE(outside.Piece(5));
}

} // namespace
} // namespace kavio
