// PicturePagePrinter: lays pictures out on pages, each page a grid of equal
// cells (columns x rows), filled row by row from the top left. A picture is
// scaled to fit its cell (or, with ShouldRemoveMargin, to cover it, its
// overhang cut off), turned a quarter turn when its orientation differs from
// the cell's (ShouldTurnImg), and with ShouldRepeat copied into every cell
// left on its page. When a page is full the next picture begins a new one;
// a page is begun only for a picture that needs it.
//
// Resolution: a picture is not printed larger than MinResolution allows: its
// effective resolution (its own dots per inch over the scale; 72 for a
// picture that reports less than 2) below MinResolution shrinks the scale by
// effective / MinResolution. Below 1 dot per inch nothing is drawn in the
// cell, which still counts as filled.
//
// The graphics is held until Print (or the printer's destruction); a printer
// job goes out when every holder let go. Main thread; the printer catches no
// errors (a turned copy that cannot be made raises the picture factory's
// exception, the cell then not used up).
#pragma once

#include "core/geometry/Point.h"
#include "export/print/PageGraphics.h"
#include <QtCore/QRect>
#include "runtime/Picture.h"

#include <cstdint>

namespace kavio {

class PicturePagePrinter {
public:
    // Columns and rows below 1 count as 1. A nil graphics draws nothing.
    PicturePagePrinter(PageGraphicsRef graphics, int64_t columns, int64_t rows);
    explicit PicturePagePrinter(PageGraphicsRef graphics) : PicturePagePrinter(std::move(graphics), 1, 1) {}
    ~PicturePagePrinter();

    int64_t MinResolution = 72;
    bool ShouldTurnImg = false;
    bool ShouldRemoveMargin = false;
    bool ShouldRepeat = false;

    int64_t ImgPerPage() const { return imgPerPage_; }
    int64_t PrintedImgCount() const { return printedImgCount_; }
    int64_t ImgXCount() const { return imgXCount_; }
    int64_t ImgYCount() const { return imgYCount_; }
    const PageGraphicsRef& G() const { return g_; }

    // Places the picture in the next free cell (nothing for nil or after Print).
    // With `standsFor`, the picture stands in for one of that many pixels
    // (at the picture's resolution): it is placed, scaled and cut as that
    // one would be, and drawn stretched to the place. The print preview
    // hands in a thumbnail so, for the picture the print draws.
    void DrawPicture(const Picture& picture, QSize standsFor = QSize());
    // Lets go of the graphics.
    void Print();
    // The cell the next picture takes, from the graphics' current size.
    Rect GetNextPrintRect() const;
    // The picture at the scale, centred in the rectangle and clipped to it,
    // its central part shown when larger. Nothing for a scale of 0 or less.
    // With `standsFor`, placed as a picture of that size would be, and its
    // part of this one drawn there.
    static void DrawPictureInRectWithScale(PageGraphics* g, const QImage& picture, const Rect& r, double scale,
                                           QSize standsFor = QSize());
    // Where DrawPictureInRectWithScale draws a picture of pw x ph: the part
    // of the picture (source) and the place on the page (dest), in whole
    // units; empty rectangles when nothing is drawn.
    struct Placement {
        QRect dest, source;
    };
    static Placement PlaceInRect(double pw, double ph, const Rect& r, double scale);

private:
    PageGraphicsRef g_;
    int64_t imgXCount_ = 1;
    int64_t imgYCount_ = 1;
    int64_t imgPerPage_ = 1;
    int64_t printedImgCount_ = 0;
};

} // namespace kavio
