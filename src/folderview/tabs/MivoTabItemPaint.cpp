// MivoTabItem: the paint steps.
#include "folderview/tabs/MivoTabItem.h"

#include "core/errors/ErrMng.h"
#include "core/geometry/GraphicsUtil.h"
#include "folderview/tabs/TabPainting.h"
#include "runtime/PlainText.h"

#include <QtGui/QFontMetrics>
#include <QtGui/QPainter>
#include <algorithm>
#include <cmath>

namespace kavio {

using TabPainting::Clipped;

void MivoTabItem::Paint(QPainter& g) {
    if (Visible) PaintAt(g, PhysicalLeft, 0);
}

// Draws in a fixed order, later steps over earlier ones: background, close box, icon, title, info.
// The clip on the tab is set up twice because the icon, which is drawn outside it, comes between
// the close box and the texts.
void MivoTabItem::PaintAt(QPainter& g, int x, int y) {
    if (Width < 1 || Height < 1) {
        ErrMng::LogError(QStringLiteral("MivoTabItem.PaintAt"),
                         QStringLiteral("Invalid picture size w=%1,H=%2").arg(Width).arg(Height));
        return;
    }
    const sRect tab{x, y, Width, Height};
    Clipped(g, tab, [this](QPainter& c, QSize size) {
        PaintBackground(c, size);
        // The clips are nested so that the item-local area rectangles can be used as they are,
        // whatever x and y the tab is drawn at.
        Clipped(c, AreaCloseBox(), [this](QPainter& box, QSize s) { PaintCloseBox(box, s); });
    });
    // The icon is drawn on the outer painter, not held to the tab's clip.
    sRect icon = AreaIcon();
    // The outer painter's origin is not the tab's corner, so the item-local rectangle has to be
    // moved by hand.
    icon.x += x;
    icon.y += y;
    PaintIcon(g, icon);
    Clipped(g, tab, [this](QPainter& c, QSize) {
        Clipped(c, AreaTitle(), [this](QPainter& title, QSize s) { PaintTitle(title, s); });
        Clipped(c, AreaInfo(), [this](QPainter& info, QSize s) { PaintInfo(info, s); });
    });
}

void MivoTabItem::PaintBackground(QPainter& g, QSize size) {
    if (size.width() < 1 || size.height() < 1) return;
    if (Event_PaintBackground(g, size)) return;
    const int w = size.width(), h = size.height();
    g.fillRect(QRect(0, 0, w, h), IsSelected ? SelectedFillColor : FillColor);
    // Top, left and right; no bottom line: the tab stays open toward the
    // separator under it. The border colour stays the painter's colour.
    g.setPen(BorderColor);
    // The far border is at w - 1, the last column inside the tab: 119 for a width of 120.
    GraphicsUtil::DrawPenLine(g, 0, 0, w - 1, 0, 1, BorderColor);
    GraphicsUtil::DrawPenLine(g, 0, 0, 0, h - 1, 1, BorderColor);
    GraphicsUtil::DrawPenLine(g, w - 1, 0, w - 1, h - 1, 1, BorderColor);
}

void MivoTabItem::PaintCloseBox(QPainter& g, QSize size) {
    if (Event_PaintCloseBox(g, size)) return;
    const QColor colour = closeBoxFocused_ ? TextColor : BorderColor;
    // Centres a cross spanning 6 pixels: in the 12 by 12 box both offsets are 3, and the strokes
    // run between 3 and 9.
    const int64_t x0 = int64_t(std::trunc((size.width() - 6) * 0.5));
    const int64_t y0 = int64_t(std::trunc((size.height() - 6) * 0.5));
    GraphicsUtil::DrawPenLine(g, x0, y0, x0 + 6, y0 + 6, 1, colour);
    GraphicsUtil::DrawPenLine(g, x0 + 6, y0, x0, y0 + 6, 1, colour);
}

void MivoTabItem::PaintIcon(QPainter& g, const sRect& r) {
    // The hook comes before the test of Icon, so a subclass can draw an icon of its own while Icon
    // is empty.
    if (Event_PaintIcon(g, r)) return;
    if (!Icon || Icon->Width() < 1 || Icon->Height() < 1) return;
    const double iw = Icon->Width(), ih = Icon->Height();
    // No upper limit: a small icon is enlarged.
    const double scale = std::min(double(r.w) / iw, double(r.h) / ih);
    // The smaller ratio keeps the proportions: a 32 by 16 icon in a 16 by 16 area scales by 0.5 to
    // 16 by 8 and sits 4 pixels down.
    const double w = std::trunc(iw * scale), h = std::trunc(ih * scale);
    const QRectF target(double(r.x) + (double(r.w) - w) * 0.5, double(r.y) + (double(r.h) - h) * 0.5, w, h);
    // The caller's painter is in use here, so the smoothing hint is undone afterwards.
    g.save();
    g.setRenderHint(QPainter::SmoothPixmapTransform, true);
    g.drawImage(target, Icon->Image());
    g.restore();
}

void MivoTabItem::PaintTitle(QPainter& g, QSize size) {
    if (Event_PaintTitle(g, size)) return;
    g.setPen(TextColor);
    QFont font = g.font();
    // Qt accepts only pixel sizes above zero, hence the lower limit of 1.
    font.setPixelSize(std::max(1, TextSize));
    g.setFont(font);
    DrawLineText(g, Title, size.width());
}

void MivoTabItem::PaintInfo(QPainter& g, QSize size) {
    // Tested before the hook, so a subclass's info drawing is not called either while the info
    // line is off.
    if (!IsShowInfo) return;
    if (Event_PaintInfo(g, size)) return;
    // In the colour and font the painter already has.
    DrawLineText(g, InfoText, size.width());
}

// Measures with the painter's current font, so a caller must set the font first. The text is made
// one line before it is shortened, so the width is measured on what is drawn.
void MivoTabItem::DrawLineText(QPainter& g, const QString& text, int width) {
    if (text.isEmpty() || width < 1) return;
    const QFontMetrics metrics(g.font());
    g.drawText(QPoint(0, metrics.ascent() + 1), metrics.elidedText(PlainText::OneLine(text), Qt::ElideRight, width));
}

// The default hooks decline, which lets each step go on to its own drawing.
bool MivoTabItem::Event_PaintBackground(QPainter&, QSize) { return false; }
bool MivoTabItem::Event_PaintCloseBox(QPainter&, QSize) { return false; }
bool MivoTabItem::Event_PaintIcon(QPainter&, const sRect&) { return false; }
bool MivoTabItem::Event_PaintTitle(QPainter&, QSize) { return false; }
bool MivoTabItem::Event_PaintInfo(QPainter&, QSize) { return false; }

} // namespace kavio
