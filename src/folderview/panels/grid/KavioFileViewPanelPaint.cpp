// Painting of the thumbnail grid: fill, headline, cells, rubber band; the
// headline text and the redraw of one cell.
#include "folderview/panels/grid/KavioFileViewPanel.h"

#include "core/errors/ErrMng.h"
#include "core/errors/LogMng.h"
#include "folderview/panels/grid/GridHeadLine.h"
#include "messages/MC.h"
#include "runtime/RuntimeException.h"

#include <QtGui/QFontMetrics>
#include <QtGui/QPaintEvent>
#include <QtGui/QPainter>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace kavio {

namespace {

const QString kKavioFileViewPanelPaintSender = QStringLiteral("KFVP");

// Narrows the grid's 64-bit sides to Qt's int without clamping, so it suits rectangles that lie
// near the panel, such as its cells.
QRect ToQRect(const Coordinates::sRect& r) { return QRect(int(r.x), int(r.y), int(r.w), int(r.h)); }

// Developer-log lines are only built while the log is on.
void Trace(const QString& message) {
    if (LogMng::LogMng_ShouldShowLog()) LogMng::AddToLog(kKavioFileViewPanelPaintSender, message);
}

// RuntimeException carries its text as a QString and is asked first; any other exception has only
// the bytes of what(), read as UTF-8.
QString MessageOf(const std::exception& e) {
    if (const auto* runtime = dynamic_cast<const RuntimeException*>(&e)) return runtime->Message();
    return QString::fromUtf8(e.what());
}

// Why the folder shows nothing, when its listing could not read it, in the
// style's text, centred in the panel.
void DrawUnlisted(QPainter& g, KavioStyleGraphics& sg, KavioFolder& folder, const QRect& area) {
    // Empty text means the listing succeeded and the folder simply has no items: the panel then
    // stays a plain fill.
    const QString text = KavioFileViewPanel::UnlistedText(folder);
    if (text.isEmpty()) return;
    g.save();
    sg.SetText(g);
    constexpr int kMargin = 20;
    // Names stay text: drawText takes no markup.
    g.drawText(area.adjusted(kMargin, kMargin, -kMargin, -kMargin), Qt::AlignCenter | Qt::TextWordWrap, text);
    g.restore();
}

} // namespace

// The tests go from the passing state to the lasting one: a folder still opening answers the
// loading text whatever its error number says, error 0 answers nothing, and a real error gives two
// lines, the folder's name in a message and the reason below it. EACCES and EPERM share one
// message of the program's own; another number, ENOENT for example, gets the system's text, which
// strerror returns in the locale's encoding.
QString KavioFileViewPanel::UnlistedText(KavioFolder& folder) {
    // Its open lists it on a worker: its state shows until the list comes.
    if (folder.IsOpening()) return MC::Loading_r();
    const int error = folder.ListingError();
    if (error == 0) return QString();
    const QString reason = error == EACCES || error == EPERM ? MC::Msg_FolderNotListed_NoPermission()
                                                             : QString::fromLocal8Bit(std::strerror(error));
    return MC::FillMsg(MC::Msg_FolderNotListed(), folder.LastKnownDisplayName()) + QLatin1Char('\n') + reason;
}

// Made on the first call and kept in sg_, so later paints reuse the same style object.
KavioStyleGraphics& KavioFileViewPanel::StyleGraphics() {
    if (!sg_) sg_ = std::make_unique<KavioStyleGraphics>(QString::fromLatin1(kStylePath));
    return *sg_;
}

// An empty list intersects nothing and gives false. PaintCells reads an empty list as "paint every
// cell" and therefore tests for it before calling this.
bool KavioFileViewPanel::IntersectsRects(const QRect& r, const std::vector<QRect>& rects) {
    return std::any_of(rects.begin(), rects.end(), [&](const QRect& each) { return each.intersects(r); });
}

// Follows the screen the panel is on and drops the fraction: a ratio of 2 gives 144, a ratio of
// 1.1 gives 79.
int64_t KavioFileViewPanel::CellResolution() const { return int64_t(72.0 * devicePixelRatioF()); }

// Whether this text is empty also decides the layout: Event_Paint and RequestRedrawAtNum both pass
// that to Layout, and they must agree or the cell repainted would not be the cell drawn.
QString KavioFileViewPanel::HeadLineText() {
    const KavioFolderRef folder = CrFolder();
    if (folder->Count() == 0) return QString();
    return GridHeadLine::Text(*folder, ViewRange());
}

void KavioFileViewPanel::paintEvent(QPaintEvent* event) {
    QPainter g(this);
    const QRegion& region = event->region();
    // The region's separate rectangles are passed on, not their bounding box, so two changed cells
    // far apart do not repaint the cells between them.
    Event_Paint(g, std::vector<QRect>(region.begin(), region.end()));
}

// Paints back to front: fill, headline, cells, band, focus marks. Exceptions must not travel
// through Qt's event handling, so a standard exception ends the paint here and is logged; what was
// drawn before it stays, and the later layers are missing until the next paint.
void KavioFileViewPanel::Event_Paint(QPainter& g, const std::vector<QRect>& rects) {
    try {
        const QString headline = HeadLineText();
        KavioStyleGraphics& sg = StyleGraphics();
        Trace(QStringLiteral("@UpdateRedraw:Redraw:start"));
        const GridLayout layout = Layout(!headline.isEmpty());
        // Fills the whole panel even when one cell is due: inside a paint event Qt clips the
        // painter to the update region, so cells outside it keep their pixels.
        sg.FillRect(g, 0, 0, width(), height());
        if (Count() == 0) {
            DrawUnlisted(g, sg, *CrFolder(), rect());
            // The frame shows an empty folder's panel has the keys too.
            if (hasFocus()) DrawFocusMarks(g, layout);
            return;
        }
        if (!headline.isEmpty()) DrawHeadLine(g, headline, layout.Area().x);
        PaintCells(g, rects, layout);
        // DrawRubberBand reads MouseClickInfo without a test of its own, so this condition is its
        // precondition.
        if (MouseClickInfo && StatesDragType == 2) DrawRubberBand(g);
        if (hasFocus()) DrawFocusMarks(g, layout);
        Trace(QStringLiteral("@UpdateRedraw:Redraw:fin"));
    } catch (const std::exception& e) {
        ErrMng::LogError(kKavioFileViewPanelPaintSender, QStringLiteral("Err@UpdateRedraw:") + MessageOf(e));
    }
}

void KavioFileViewPanel::DrawHeadLine(QPainter& g, const QString& text, int64_t left) {
    g.fillRect(QRect(0, 0, width(), int(GridLayout::kHeadLineHeight)), QColor(0, 0, 0, kHeadLineAlpha));
    QFont font = g.font();
    font.setPixelSize(kHeadLineTextSize);
    g.setFont(font);
    g.setPen(QColor(255, 255, 255));
    // drawText takes the baseline, so the ascent is added to leave 3 points above the letters: an
    // ascent of 12 puts the baseline at 15.
    g.drawText(QPoint(int(left), QFontMetrics(font).ascent() + 3), text);
}

// Items are numbered from 1, cells from 0. With first 13, 12 cells and 20 items, the loop paints
// items 13 to 20 and stops at 21, while PrShowingTNum becomes 24: it marks the last cell's number
// and may exceed the item count.
void KavioFileViewPanel::PaintCells(QPainter& g, const std::vector<QRect>& rects, const GridLayout& layout) {
    const KavioFolderRef folder = CrFolder();
    const int64_t count = folder->Count();
    const int64_t first = GridLayout::FirstLaidOut(FirstNum());
    PrShowingFNum = first;
    PrShowingTNum = first + layout.Cells() - 1;
    const int64_t resolution = CellResolution();
    for (int64_t k = 0; k < layout.Cells(); ++k) {
        const int64_t n = first + k;
        if (n > count) break;
        const Coordinates::sRect cell = layout.CellAt(k);
        if (!rects.empty()) {
            if (!IntersectsRects(ToQRect(cell), rects)) continue;
            Trace(QStringLiteral("@UpdateRedraw: Repaint at ") + QString::number(n));
        }
        const KavioFileRef file = folder->GetContentsAtNum(int(n));
        if (!file) throw NilObjectException(QStringLiteral("no item ") + QString::number(n));
        const KavioFileViewPtr view = KavioFileView::Of(*file);
        if (!view) throw NilObjectException(QStringLiteral("no cell view of item ") + QString::number(n));
        DrawCell(g, *file, *view, cell, resolution);
    }
}

void KavioFileViewPanel::DrawCell(QPainter& g, KavioFile& file, KavioFileView& view,
                                  const Coordinates::sRect& cell, int64_t resolution) {
    view.ShouldUseMask.store(true);
    // Event_MouseDown subtracts Left and Top from the pointer position to test a press against the
    // cell, so the view has to hold the place where it was last painted.
    view.Left = cell.x;
    view.Top = cell.y;
    view.Width = cell.w;
    view.Height = cell.h;
    // The view is updated only when the thumbnail size differs from the one it was made for;
    // repaints at an unchanged size skip that work.
    if (view.ImgSize() != ImgSize) {
        view.SetImgSize(int(ImgSize));
        view.Update();
    }
    g.save();
    view.PlotImgView(g, file, cell.x, cell.y, cell.w, cell.h, false, resolution);
    g.restore();
}

// The band spans press point and drag point in either direction: a press at (50, 80) dragged to
// (20, 100) gives left 20, top 80, width 30, height 20. No drag point exists until the first drag
// event, and a drag along one axis only has no area, so neither draws anything.
void KavioFileViewPanel::DrawRubberBand(QPainter& g) {
    if (!MouseDragPoint) return;
    const int64_t x1 = MouseClickInfo->X(), y1 = MouseClickInfo->Y();
    const int64_t x2 = MouseDragPoint->x(), y2 = MouseDragPoint->y();
    const int64_t left = std::min(x1, x2), top = std::min(y1, y2);
    const int64_t w = std::llabs(x2 - x1), h = std::llabs(y2 - y1);
    if (w < 1 || h < 1) return;
    g.save();
    g.setRenderHint(QPainter::Antialiasing, false);
    const QRect band{int(left), int(top), int(w), int(h)};
    g.fillRect(band, QColor(0, 0, 0, 64)); // fill opacity 25 %
    g.setPen(QPen(QColor(255, 255, 255), 1));
    g.setBrush(Qt::NoBrush);
    // A one-point pen outlines one point more than the rectangle's width and height; taking 1 off
    // both keeps the outline on the fill.
    g.drawRect(band.adjusted(0, 0, -1, -1));
    g.restore();
}

// Where the keys are: the panel framed along its edges, the focused item's
// cell ringed (an item outside the cells laid out has no ring).
void KavioFileViewPanel::DrawFocusMarks(QPainter& g, const GridLayout& layout) {
    const QColor mark = palette().color(QPalette::Active, QPalette::Highlight);
    g.save();
    g.setRenderHint(QPainter::Antialiasing, true);
    g.setBrush(Qt::NoBrush);
    g.setPen(QPen(mark, 2));
    // The pen is 2 wide and centred on its path, so an inset of 1 keeps the entire stroke inside
    // the panel.
    g.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
    const int64_t focused = CrFolder()->GetFocusedNum();
    // Index of the focused item's cell: with item 13 laid out first, item 15 is in cell 2. An item
    // before the first one gives a negative index and fails the test below.
    const int64_t k = focused - GridLayout::FirstLaidOut(FirstNum());
    if (focused >= 1 && focused <= Count() && k >= 0 && k < layout.Cells()) {
        const QRectF cell = QRectF(ToQRect(layout.CellAt(k))).adjusted(2, 2, -2, -2);
        g.setPen(QPen(mark, 2, Qt::DashLine));
        g.drawRoundedRect(cell, 6, 6);
    }
    g.restore();
}

void KavioFileViewPanel::focusInEvent(QFocusEvent* event) {
    KavioPanelBase::focusInEvent(event);
    // Event_Paint draws the marks only while the panel has focus; the frame runs along all edges,
    // so the whole panel is repainted.
    update();
}

void KavioFileViewPanel::focusOutEvent(QFocusEvent* event) {
    KavioPanelBase::focusOutEvent(event);
    update();
}

// Queues a repaint of one cell and ignores items out of view. With a range starting at 13 and
// counting 12, item 15 maps to cell 2 and item 25 is refused.
void KavioFileViewPanel::RequestRedrawAtNum(int64_t n) {
    const Coordinates::sRange range = ViewRange();
    if (n < range.start || n >= range.start + range.count) return;
    const GridLayout layout = Layout(!HeadLineText().isEmpty());
    const int64_t k = n - range.start;
    // The range may count more items than the layout has cells: those are
    // not painted, so there is nothing to repaint.
    if (k >= layout.Cells()) return;
    update(ToQRect(layout.CellAt(k)));
}

} // namespace kavio
