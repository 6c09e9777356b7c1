/*
 * Draws pictures one after another into the cells of a page grid. The running count of filled
 * cells is the only layout state: DrawPicture derives the page break and, through
 * GetNextPrintRect, the cell from it, then works out one scale. PlaceInRect turns cell and scale
 * into whole-unit rectangles for the drawing step. The options are read at each DrawPicture, so
 * they must be set before it, and Print comes last.
 */
#include "export/print/PicturePagePrinter.h"

#include "core/errors/LogMng.h"
#include "platform/imaging/PictureFactory.h"

#include <QtGui/QTransform>
#include <algorithm>
#include <cmath>

namespace kavio {

namespace {

int64_t Trunc(double v) { return int64_t(std::trunc(v)); }

// The picture turned a quarter turn (exactly 90 degrees), in a new 72 dpi
// picture of the turned size.
QImage Turned(const Picture& picture) {
    const Picture turned = imaging::NewPicture(picture->Height(), picture->Width(), 32, 1, 1);
    QPainter painter(&turned->Image());
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(0, 0, picture->Image().transformed(QTransform().rotate(90)));
    painter.end();
    return turned->Image();
}

} // namespace

// The clamp keeps the later divisions and remainders from dividing by zero. imgPerPage_ is
// declared after both counts, so it can be computed from them here.
PicturePagePrinter::PicturePagePrinter(PageGraphicsRef graphics, int64_t columns, int64_t rows)
    : g_(std::move(graphics)), imgXCount_(std::max<int64_t>(1, columns)), imgYCount_(std::max<int64_t>(1, rows)),
      imgPerPage_(imgXCount_ * imgYCount_) {}

PicturePagePrinter::~PicturePagePrinter() { LogMng::AddToLog(QStringLiteral("PPP"), QStringLiteral("Cloed")); }

// After this GetNextPrintRect gives an empty rectangle at the origin.
void PicturePagePrinter::Print() { g_.reset(); }

// With 2 columns and 3 rows, a count of 9 gives p = 3, so row 1, column 1 of the second page. Cell
// sizes are rounded up: a width of 595 gives two cells of 298, the last ending one unit past the
// edge.
Rect PicturePagePrinter::GetNextPrintRect() const {
    const int64_t n = printedImgCount_;
    const int64_t p = n % imgPerPage_;
    const int64_t r = p / imgXCount_;
    const int64_t c = n % imgXCount_;
    const double cw = g_ ? std::ceil(g_->Width() / double(imgXCount_)) : 0;
    const double ch = g_ ? std::ceil(g_->Height() / double(imgYCount_)) : 0;
    return Rect(double(c) * cw, double(r) * ch, cw, ch);
}

void PicturePagePrinter::DrawPicture(const Picture& picture, QSize standsFor) {
    if (!picture || !g_ || picture->Width() < 1 || picture->Height() < 1) return;
    const QSize size = standsFor.width() >= 1 && standsFor.height() >= 1 ? standsFor : picture->Image().size();
    if (printedImgCount_ != 0 && printedImgCount_ % imgPerPage_ == 0) g_->NextPage();
    const Rect r = GetNextPrintRect();

    bool turn = false;
    if (ShouldTurnImg) {
        const bool pictureLandscape = size.height() < size.width();
        const bool cellLandscape = r.W > r.H;
        // A square counts as upright, so a square picture in a landscape cell is turned too.
        turn = pictureLandscape != cellLandscape;
    }
    const double pw = turn ? size.height() : size.width();
    const double ph = turn ? size.width() : size.height();
    double s = ShouldRemoveMargin ? std::max(r.W / pw, r.H / ph) : std::min(r.W / pw, r.H / ph);

    const double hres = picture->HorizontalResolution(), vres = picture->VerticalResolution();
    int64_t e = 72;
    if (!(s > 0) || !std::isfinite(s)) e = 0, s = 0; // a surface without size
    else if (hres >= 2 && vres >= 2) e = Trunc(std::min(std::max(1.0, hres) / s, std::max(1.0, vres) / s));
    // A 100 x 100 picture at 72 dpi in a 200 x 200 cell has s = 2 and e = 36; with a minimum of
    // 72, s drops to 1.
    if (e < MinResolution && MinResolution > 0) s = double(e) * s / double(MinResolution);

    const QImage drawn = turn ? Turned(picture) : picture->Image();
    const QSize drawnFor = turn ? size.transposed() : size;
    DrawPictureInRectWithScale(g_.get(), drawn, r, s, drawnFor);
    ++printedImgCount_;
    if (!ShouldRepeat) return;
    // The count ends on a multiple of the page's cells, so the next picture starts a new page.
    while (printedImgCount_ % imgPerPage_ != 0) {
        DrawPictureInRectWithScale(g_.get(), drawn, GetNextPrintRect(), s, drawnFor);
        ++printedImgCount_;
    }
}

PicturePagePrinter::Placement PicturePagePrinter::PlaceInRect(double pw, double ph, const Rect& r, double scale) {
    // A scale of 0 (an effective resolution below 1) draws nothing, and
    // nothing divides by it.
    if (!(scale > 0) || !(pw > 0) || !(ph > 0)) return {};
    // A 400 x 200 picture at scale 1 in a 200 x 200 cell at the origin starts at x = -100, is
    // clipped to the cell, and shows source columns 100 to 299.
    int64_t w = Trunc(pw * scale), h = Trunc(ph * scale);
    int64_t x = Trunc(r.X - double(w - r.W) * 0.5), y = Trunc(r.Y - double(h - r.H) * 0.5);
    w = std::min<int64_t>(w, Trunc(r.W));
    h = std::min<int64_t>(h, Trunc(r.H));
    x = std::max<int64_t>(x, Trunc(r.X));
    y = std::max<int64_t>(y, Trunc(r.Y));
    const int64_t sw = Trunc(std::min(pw, r.W / scale)), sh = Trunc(std::min(ph, r.H / scale));
    const int64_t sx = std::max<int64_t>(0, Trunc((pw - double(sw)) * 0.5));
    const int64_t sy = std::max<int64_t>(0, Trunc((ph - double(sh)) * 0.5));
    if (w < 1 || h < 1 || sw < 1 || sh < 1) return {};
    return {QRect(int(x), int(y), int(w), int(h)), QRect(int(sx), int(sy), int(sw), int(sh))};
}

void PicturePagePrinter::DrawPictureInRectWithScale(PageGraphics* g, const QImage& picture, const Rect& r,
                                                    double scale, QSize standsFor) {
    if (!g || picture.isNull()) return;
    const QSize size = standsFor.width() >= 1 && standsFor.height() >= 1 ? standsFor : picture.size();
    const Placement p = PlaceInRect(size.width(), size.height(), r, scale);
    // Leaving here skips MarkDrawn, so an empty placement does not make a job worth sending.
    if (p.dest.isEmpty()) return;
    // The part cut from the picture of `size`, in this picture's pixels.
    const double kx = double(picture.width()) / size.width(), ky = double(picture.height()) / size.height();
    const QRectF source(p.source.x() * kx, p.source.y() * ky, p.source.width() * kx, p.source.height() * ky);
    QPainter& painter = g->Painter();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(p.dest), picture, source);
    g->MarkDrawn();
}

} // namespace kavio
