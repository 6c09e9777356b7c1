/*
 * Builds the strip in a picture of its own, then draws that picture at the place asked for and
 * keeps it for LastImg. Coordinates inside the picture start at 0, so the tab's Left lines up with
 * the gap when the strip begins at the bar's left edge.
 */
#include "folderview/tabs/MivoTabSepBar.h"

#include "core/geometry/GraphicsUtil.h"
#include "folderview/tabs/MivoTabItem.h"
#include "picture/edit/MPicMng.h"

#include <QtGui/QPaintDevice>
#include <QtGui/QPainter>

namespace kavio {

void MivoTabSepBar::Paint(QPainter& g, const QRect& r, const MivoTabItem* item) {
    const QPaintDevice* device = g.device();
    if (!device || device->width() < 1 || device->height() < 1 || r.width() < 1 || r.height() < 1) return;
    Picture img = MPicMng::NewMPicture(r.width(), r.height(), 32, 1, 1);
    {
        // The inner block ends this painter before the picture is kept and drawn.
        QPainter pg(&img->Image());
        const int w = r.width(), h = r.height();
        pg.fillRect(QRect(0, 0, w, h), BackgroundColor);
        if (TopLineWidth >= 1) {
            if (item) {
                // The columns between the tab's left and right borders stay open.
                GraphicsUtil::DrawPenLine(pg, 0, 0, item->Left, 0, TopLineWidth, BarTopColor);
                // For Left 100 and Width 120 this piece starts at column 219, the tab's right
                // border.
                GraphicsUtil::DrawPenLine(pg, int64_t(item->Left) + item->Width - 1, 0, w, 0, TopLineWidth,
                                          BarTopColor);
            } else {
                GraphicsUtil::DrawPenLine(pg, 0, 0, w, 0, TopLineWidth, BarTopColor);
            }
        }
        if (BottomLineWidth >= 1) GraphicsUtil::DrawPenLine(pg, 0, h - 1, w, h - 1, BottomLineWidth, BarBottomColor);
    }
    lastImg_ = img;
    g.drawImage(r.topLeft(), img->Image());
}

} // namespace kavio
