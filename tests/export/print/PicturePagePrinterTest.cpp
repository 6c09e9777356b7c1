// The picture page printer on pictures: cells, page breaks, fitting and
// filling, the minimum resolution, turning and repeating.
#include "export/print/PicturePagePrinter.h"
#include "support/Pixels.h"

#include <gtest/gtest.h>

namespace kavio {
namespace {

// Prints solid-colour pictures onto white in-memory pages and checks where the colour lands, from
// the box of pixels that are not white. Cell order, page breaks, clipping, scale choice, turning
// and repeating are each driven through PicturePagePrinter, mostly by tables of cases with the
// expected rectangles. A printer shares its ImageGraphics with the test, which reads the finished
// pages back from it. Options are set on the printer before its first picture, since each draw
// uses up cells and may begin a page.
QImage WhitePage(int w, int h) { return test::Filled(w, h, Qt::white, QImage::Format_ARGB32_Premultiplied); }

// The box of the pixels that are not white (empty when all are).
QRect Drawn(const QImage& page) {
    // The box starts empty and grows by one pixel at a time, so separate pictures on a page come
    // back as one box around them all, gaps included.
    QRect box;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            if (!test::Near(page.pixelColor(x, y), Qt::white, 24)) box |= QRect(x, y, 1, 1);
    return box;
}

// The size is in pixels and the one dpi serves both axes; a value of 0 gives a picture without a
// resolution.
Picture At(int w, int h, double dpi, QColor colour = Qt::red) {
    return PictureObject::FromImage(test::Filled(w, h, colour, QImage::Format_ARGB32_Premultiplied), dpi, dpi);
}

TEST(PicturePagePrinter, CellsFillRowByRowAndPagesBeginOnlyWhenNeeded) {
    struct Row {
        const char* label;
        int pageW, pageH;
        int64_t columns, rows;
        std::vector<QRect> cells;
    };
    // Fractional cell sizes round up: 700 / 3 = 233.3 gives 234 and 595 / 3 = 198.3 gives 199, so
    // the last row or column may end a pixel or two past the page. A cell after the last one of a
    // page is again at the top left.
    const Row rows[] = {
        {"2 x 3 on 500 x 700", 500, 700, 2, 3,
         {{0, 0, 250, 234}, {250, 0, 250, 234}, {0, 234, 250, 234}, {250, 234, 250, 234}, {0, 468, 250, 234},
          {250, 468, 250, 234}, {0, 0, 250, 234}}},
        {"three columns on 595", 595, 100, 3, 1, {{0, 0, 199, 100}, {199, 0, 199, 100}, {398, 0, 199, 100}}},
        {"0 x -1 counts as 1 x 1", 80, 60, 0, -1, {{0, 0, 80, 60}, {0, 0, 80, 60}}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.label);
        auto g = std::make_shared<ImageGraphics>(WhitePage(r.pageW, r.pageH));
        PicturePagePrinter printer(g, r.columns, r.rows);
        for (const QRect& expected : r.cells) {
            // Asking for the next cell does not use it up; the draw below does, so each pass moves
            // on by exactly one cell.
            const Rect cell = printer.GetNextPrintRect();
            EXPECT_EQ(QRect(int(cell.X), int(cell.Y), int(cell.W), int(cell.H)), expected);
            printer.DrawPicture(At(10, 10, 72));
        }
    }

    // Five pictures on 2 x 2: the fifth at the top left of page 2, no page after it.
    auto g = std::make_shared<ImageGraphics>(WhitePage(200, 200));
    PicturePagePrinter printer(g, 2, 2);
    for (int i = 0; i < 5; ++i) printer.DrawPicture(At(100, 100, 72, i < 4 ? Qt::blue : Qt::green));
    EXPECT_EQ(g->PageCount(), 2);
    EXPECT_EQ(Drawn(g->Page(0)), QRect(0, 0, 200, 200));
    EXPECT_EQ(Drawn(g->Page(1)), QRect(0, 0, 100, 100));
    // Print closes the job: the draw after it is ignored, leaving both the count and the pages as
    // they were.
    printer.Print();
    printer.DrawPicture(At(100, 100, 72));
    EXPECT_EQ(printer.PrintedImgCount(), 5) << "nothing after Print";
    EXPECT_EQ(g->PageCount(), 2);
    // With no graphics to draw on, a picture is dropped and not counted.
    PicturePagePrinter none(nullptr, 2, 2);
    none.DrawPicture(At(10, 10, 72));
    EXPECT_EQ(none.PrintedImgCount(), 0);
}

// PlaceInRect is handed its scale, so the geometry is checked here apart from the rules that
// choose the scale.
TEST(PicturePagePrinter, PlacementCentresClipsAndShowsTheMiddle) {
    struct Row {
        const char* label;
        double pw, ph, scale;
        QRect dest, source;
    };
    const Rect cell(0, 0, 256, 256);
    // Fitted, 256 / 400 = 0.64 gives 256 x 128, centred at (256 - 128) / 2 = 64. At 56 * 1.28 / 72
    // = 0.9956 the height is 199, but the width of 398 exceeds the cell, so only the middle 256 /
    // 0.9956 = 257 source pixels show, from (400 - 257) / 2 = 71.
    const Row rows[] = {
        {"400 x 200 fitted", 400, 200, 0.64, {0, 64, 256, 128}, {0, 0, 400, 200}},
        {"400 x 200 filling under 72 dpi", 400, 200, 56 * 1.28 / 72, {0, 28, 256, 199}, {71, 0, 257, 200}},
        {"512 x 256 filling", 512, 256, 1.0, {0, 0, 256, 256}, {128, 0, 256, 256}},
        {"scale 0 draws nothing", 100, 100, 0.0, {}, {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.label);
        const auto p = PicturePagePrinter::PlaceInRect(r.pw, r.ph, cell, r.scale);
        EXPECT_EQ(p.dest, r.dest);
        EXPECT_EQ(p.source, r.source);
    }
}

TEST(PicturePagePrinter, FillingAndTheMinimumResolutionDecideTheScale) {
    struct Row {
        const char* label;
        int page;
        int w, h;
        double dpi;
        int64_t minResolution;
        bool fill;
        QRect drawn;
    };
    // Enlarging divides the resolution, and a result under the minimum shrinks the picture again.
    // 100 x 100 at 72 dpi enlarged 4 times has 18 dpi, so a minimum of 72 holds it at 100 x 100,
    // while 300 dpi leaves 75 and fills the page. The rows without a usable resolution behave as
    // 288 dpi: 288 / 4 = 72 passes, and under 144 the scale halves to 2. The last row falls to 2 /
    // 200 = 0.01 dpi, which counts as zero.
    const Row rows[] = {
        {"400 x 200 fitted", 256, 400, 200, 72, 72, false, {0, 64, 256, 128}},
        {"400 x 200 filling keeps margins under 72 dpi", 256, 400, 200, 72, 72, true, {0, 28, 256, 199}},
        {"100 x 100 at 72 under 72", 400, 100, 100, 72, 72, false, {150, 150, 100, 100}},
        {"100 x 100 at 72 under 1", 400, 100, 100, 72, 1, false, {0, 0, 400, 400}},
        {"100 x 100 at 300 dpi under 72", 400, 100, 100, 300, 72, false, {0, 0, 400, 400}},
        {"no resolution under 72", 400, 100, 100, 0, 72, false, {0, 0, 400, 400}},
        {"no resolution under 144", 400, 100, 100, 1, 144, false, {100, 100, 200, 200}},
        {"below 1 dpi: nothing", 400, 2, 2, 2, 72, false, {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.label);
        auto g = std::make_shared<ImageGraphics>(WhitePage(r.page, r.page));
        // Without columns and rows the whole page is one cell.
        PicturePagePrinter printer(g);
        printer.MinResolution = r.minResolution;
        printer.ShouldRemoveMargin = r.fill;
        printer.DrawPicture(At(r.w, r.h, r.dpi));
        EXPECT_EQ(Drawn(g->Page(0)), r.drawn);
        EXPECT_EQ(printer.PrintedImgCount(), 1) << "the cell counts as filled";
        // A picture scaled down to nothing still takes its cell, but leaves the graphics marked as
        // not drawn on.
        EXPECT_EQ(g->Drawn(), !r.drawn.isEmpty());
    }
}

TEST(PicturePagePrinter, TurnsToTheCellsOrientationAndRepeatsOverThePage) {
    // A 300 x 200 picture, left half red, in a 200 x 300 cell: turned, it
    // fills the cell exactly.
    QImage halves = test::Filled(300, 200, Qt::blue, QImage::Format_ARGB32_Premultiplied);
    // The temporary painter ends with this statement, so the image is complete before a picture is
    // made from it.
    QPainter(&halves).fillRect(0, 0, 150, 200, Qt::red);
    const Picture landscape = PictureObject::FromImage(halves);
    auto g = std::make_shared<ImageGraphics>(WhitePage(200, 300));
    PicturePagePrinter turning(g);
    turning.ShouldTurnImg = true;
    turning.ShouldRemoveMargin = true;
    turning.MinResolution = 1;
    turning.DrawPicture(landscape);
    const QImage page = g->Page(0);
    EXPECT_EQ(Drawn(page), QRect(0, 0, 200, 300));
    // A quarter turn: the red half is now one of the halves top or bottom.
    const bool redTop = test::Near(page.pixelColor(100, 10), Qt::red, 8);
    // Either direction of turn passes: whichever end is not red must be blue.
    EXPECT_TRUE(test::Near(page.pixelColor(100, redTop ? 290 : 10), Qt::blue, 8));
    // Row 75 lies midway down the upper half, so a skewed turn would show as different colours at
    // its two ends.
    EXPECT_TRUE(test::Near(page.pixelColor(5, 75), page.pixelColor(195, 75), 8)) << "exactly 90 degrees";

    struct Row {
        const char* label;
        int w, h, cellW, cellH;
        bool turned;
    };
    for (const Row& r : {Row{"square in a landscape cell", 100, 100, 300, 200, true},
                         Row{"landscape in a square cell", 200, 100, 200, 200, true},
                         Row{"portrait in a portrait cell", 100, 200, 200, 300, false}}) {
        SCOPED_TRACE(r.label);
        auto page2 = std::make_shared<ImageGraphics>(WhitePage(r.cellW, r.cellH));
        PicturePagePrinter p(page2);
        p.ShouldTurnImg = true;
        // The lowest minimum keeps resolution from limiting the size, so the box shows the shape
        // of the picture as placed.
        p.MinResolution = 1;
        p.DrawPicture(At(r.w, r.h, 72));
        const QRect box = Drawn(page2->Page(0));
        const double aspect = double(box.width()) / box.height();
        // 200 x 100 turned in the square cell covers 100 x 200, an aspect of 0.5; the tolerance
        // allows for edges rounded to whole pixels.
        EXPECT_NEAR(aspect, r.turned ? double(r.h) / r.w : double(r.w) / r.h, 0.05);
    }

    auto tiles = std::make_shared<ImageGraphics>(WhitePage(200, 200));
    PicturePagePrinter repeat(tiles, 2, 2);
    repeat.ShouldRepeat = true;
    repeat.DrawPicture(At(100, 100, 72, Qt::blue));
    // The count is of cells filled, not of pictures: one repeated picture on 2 x 2 adds 4.
    EXPECT_EQ(repeat.PrintedImgCount(), 4);
    EXPECT_EQ(Drawn(tiles->Page(0)), QRect(0, 0, 200, 200));
    repeat.DrawPicture(At(100, 100, 72, Qt::green));
    EXPECT_EQ(tiles->PageCount(), 2) << "the second picture begins page 2";
    EXPECT_EQ(repeat.PrintedImgCount(), 8);
}

} // namespace
} // namespace kavio
