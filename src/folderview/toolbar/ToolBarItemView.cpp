/*
 * Draws one toolbar item, the icon centred above a one-line name. The constructor takes the icon
 * and fixes the width from the name; from then on the bar's drawing, the separate picture and the
 * two dragging looks all place their parts through IconX, TextTop and TextLeft. The text positions
 * depend on the painter's font, so each drawing method sets up its text before it measures.
 */
#include "folderview/toolbar/ToolBarItemView.h"

#include "core/errors/ErrMng.h"
#include "picture/edit/MPicMng.h"
#include "runtime/PlainText.h"
#include "runtime/RuntimeException.h"
#include "style/KavioStyleGraphics.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <algorithm>
#include <cmath>

namespace kavio {

namespace {

double TextWidth(const QPainter& g, const QString& text) { return QFontMetricsF(g.font()).horizontalAdvance(text); }

// Must come before TextWidth and TextTop, which both read the painter's current font.
void SetTextSize(QPainter& g, int size) {
    QFont font = g.font();
    font.setPixelSize(size);
    g.setFont(font);
}

// The icon with its white pixels made transparent, as the dragging look
// shows it.
QImage WhiteAsTransparent(const QImage& icon) {
    // In this format each pixel is one QRgb, and 0 is fully transparent. The test ignores alpha
    // and takes pure white alone: 0xFFFFFFFF is cleared, 0xFFFEFFFF stays. The work is done on a
    // copy, so the item's own icon keeps its white.
    QImage out = icon.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x)
            if ((row[x] & 0xFFFFFF) == 0xFFFFFF) row[x] = 0;
    }
    return out;
}

} // namespace

ToolBarItemView::ToolBarItemView(const KavioFileRef& target, const FolderItem& aliasFile) : AliasFile(aliasFile) {
    if (!target) throw NilObjectException(QStringLiteral("ToolBarItemView: no target"));
    TargetKF = target;
    // The size has to be set before the icon is asked for. The item holds its own reference to the
    // icon, so the target's pictures can be released right after.
    TargetKF->IconSize.store(kIconSize);
    Icon = TargetKF->Icon(true);
    TargetKF->ReleaseImg();
    // A one-pixel picture, there only to give a painter whose default font can measure the name.
    const Picture probe = MPicMng::NewMPicture(1, 1, 32, 1, 1);
    QPainter g(&probe->Image());
    const double w = TextWidth(g, Name());
    // A name 60.7 wide gives 60, one of 20 gives 48 and one of 130 gives 96.
    Width = int64_t(std::trunc(std::max(double(kMinWidth), std::min(double(kMaxWidth), w))));
}

// The name as drawn, on one line: as the target was last seen (the bar is
// drawn on every paint and a target's disk may not answer).
QString ToolBarItemView::Name() const {
    return TargetKF ? PlainText::OneLine(TargetKF->LastKnownDisplayName()) : QString();
}

int ToolBarItemView::IconWidth() const { return Icon ? Icon->Width() : 0; }
int ToolBarItemView::IconHeight() const { return Icon ? Icon->Height() : 0; }

// Width 61 with a 32-pixel icon gives 14.5, cut to 14. Without an icon this is the middle of the
// item.
int64_t ToolBarItemView::IconX() const { return int64_t(std::trunc(double(Width - IconWidth()) * 0.5)); }

// Fractions are cut before the icon's height is added: ascent 11.6 gives 18, and a 32-pixel icon
// makes it 50. Without an icon the name moves up to 18.
int64_t ToolBarItemView::TextTop(const QPainter& g) const {
    return int64_t(std::trunc(QFontMetricsF(g.font()).ascent() + 3 + kIconTop)) + IconHeight();
}

// In an item 96 wide, a text of 50 starts at 23. A text wider than the item starts at 0, so its
// beginning stays visible.
int64_t ToolBarItemView::TextLeft(int64_t textWidth) const {
    return int64_t(std::trunc(std::max(0.0, double(Width - textWidth) * 0.5)));
}

Picture ToolBarItemView::NewPicture() const { return MPicMng::NewMPicture(Width, Height, 32, 1, 1); }

// The square starts 2 pixels left of and above the icon: for an icon from 14 to 46 it runs from 12
// to 48, an even border. Black stands in when there is no style. Saving and restoring the painter
// keeps this pen and brush away from the icon and name drawn next.
void ToolBarItemView::FillSelection(KavioStyleGraphics& style, QPainter& g, int64_t x, int64_t y) const {
    const KavioStyleRef st = style.Style();
    const QColor colour = st ? st->PropColor(QStringLiteral("selectColor")).ToQColor() : QColor(Qt::black);
    g.save();
    g.setPen(Qt::NoPen);
    g.setBrush(colour);
    g.drawRoundedRect(QRectF(double(x + IconX() - 2), double(y + kIconTop - 2), kSelectSquare, kSelectSquare), 2.0,
                      2.0);
    g.restore();
}

void ToolBarItemView::DrawImg(KavioStyleGraphics& style, QPainter& g, int64_t x, int64_t y) const {
    if (!TargetKF || !Visible) return;
    style.SetText(g);
    if (Icon) {
        // Drawn before the icon, which would otherwise be covered.
        if (IsSelected) FillSelection(style, g, x, y);
        TargetKF->PlotIcon(g, int(x + IconX()), int(y + kIconTop), IconWidth(), 0, 0);
    }
    const QString name = Name();
    // The added 1 makes up for the cut fraction: a name 40.6 wide gets 41 pixels instead of 40 and
    // is not shortened for want of a fraction. A name 120 wide gets the item's width.
    const int64_t ww = int64_t(std::trunc(std::min(TextWidth(g, name) + 1, double(Width))));
    style.DrawString(g, name, x + TextLeft(ww), y + TextTop(g), ww, true);
}

Picture ToolBarItemView::GetImg(KavioStyleGraphics& style) const {
    Picture picture = NewPicture();
    // A hidden item still yields a picture of full size, with nothing drawn on it here.
    if (!TargetKF || !Visible) return picture;
    QPainter g(&picture->Image());
    style.SetText(g);
    if (Icon) {
        if (IsSelected) FillSelection(style, g, 0, 0);
        g.drawImage(QPoint(int(IconX()), kIconTop), Icon->Image());
    }
    const QString name = Name();
    const int64_t tw = int64_t(std::trunc(TextWidth(g, name)));
    style.DrawString(g, name, TextLeft(tw), TextTop(g), 0, false);
    return picture;
}

Picture ToolBarItemView::GetImgDraging() const {
    Picture picture = NewPicture();
    if (!TargetKF) return picture;
    QPainter g(&picture->Image());
    // The name is measured anew at this size, while the item keeps the width found with the
    // default font.
    SetTextSize(g, kDraggingTextSize);
    if (Icon) g.drawImage(QPoint(int(IconX()), kIconTop), WhiteAsTransparent(Icon->Image()));
    // The veil: black through a grey (128) mask, about half transparent.
    g.fillRect(QRect(0, 0, int(Width), int(Height)), QColor(0, 0, 0, 127));
    // The name is drawn after the veil, so it stays fully white.
    g.setPen(Qt::white);
    const QString name = Name();
    const int64_t tw = int64_t(std::trunc(TextWidth(g, name)));
    g.drawText(QPointF(double(TextLeft(tw)), double(TextTop(g))), name);
    return picture;
}

// Works on the caller's painter: the pen is used as it comes, and the smaller font stays set
// afterwards.
void ToolBarItemView::PlotImgDraging(QPainter& g, int64_t x, int64_t y) const {
    if (!TargetKF) return;
    if (Icon) g.drawImage(QPointF(double(x + IconX()), double(y + kIconTop)), Icon->Image());
    SetTextSize(g, kDraggingTextSize);
    const QString name = Name();
    const int64_t tw = int64_t(std::trunc(TextWidth(g, name)));
    g.drawText(QPointF(double(x + TextLeft(tw)), double(y + TextTop(g))), name);
}

// Renumber uses the result without a null check, so a file object has to come back even when there
// is no target.
KavioFileRef ToolBarItemView::GetKFItem() const {
    if (TargetKF) return TargetKF;
    ErrMng::LogError(QStringLiteral("ToolBarItemView"), QStringLiteral("ツールバー項目が見つかりません"));
    return KavioFile::New(FolderItem());
}

} // namespace kavio
