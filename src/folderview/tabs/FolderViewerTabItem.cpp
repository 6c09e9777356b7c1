/*
 * Draws a folder's tab in the active or inactive style and keeps a picture of the folder's icon.
 * Each paint step asks StyleGraphics for the style matching IsSelected at that moment, so no step
 * stores the tab's state. SetTargetKF supplies the folder that the title and icon steps read. A
 * step that returns false leaves its part to the base tab.
 */
#include "folderview/tabs/FolderViewerTabItem.h"

#include "folderview/tabs/TabPainting.h"
#include "picture/edit/MPicMng.h"
#include "style/KavioStyle.h"
#include "style/KavioStyleGraphics.h"

#include <QtGui/QPainter>
#include <algorithm>
#include <memory>

namespace kavio {

namespace {

// Fills the slot at its first use and returns the same object afterwards; `package` has no effect
// once the slot is filled.
KavioStyleGraphics& Shared(std::unique_ptr<KavioStyleGraphics>& slot, const char* package) {
    if (!slot) slot = std::make_unique<KavioStyleGraphics>(QString::fromLatin1(package));
    return *slot;
}

} // namespace

FolderViewerTabItem::FolderViewerTabItem(MivoTabBar* bar) : MivoTabItem(bar) {}

KavioStyleGraphics& FolderViewerTabItem::StyleGraphics(const MivoTabItem& item) {
    static std::unique_ptr<KavioStyleGraphics> SGAct;
    static std::unique_ptr<KavioStyleGraphics> SGInact;
    return item.IsSelected ? Shared(SGAct, "app.folderView.tab.active")
                           : Shared(SGInact, "app.folderView.tab.inactive");
}

void FolderViewerTabItem::SetTargetKF(const KavioFileRef& folder) {
    if (folder == _TargetKF) return;
    _TargetKF = folder;
    if (!folder) return;
    const Picture icon = MPicMng::NewMPicture(128, 128, 32, 1, 1);
    {
        // The inner scope ends the painter before the picture is handed on. Icon is replaced only
        // after drawing has succeeded, so a failing PlotIcon leaves the previous picture in place.
        QPainter g(&icon->Image());
        folder->PlotIcon(g, 0, 0, 128, 128, 0);
    }
    Icon = icon;
}

void PaintStyledTabShape(KavioStyleGraphics& sg, QPainter& g, QSize size) {
    const int w = size.width(), h = size.height();
    sg.FillRect(g, 0, 0, w, h);
    // Line ends are inclusive pixel positions, hence the -1: a tab 100 wide and 24 high gets its
    // right line at x = 99, from y = 0 to 23.
    sg.DrawLine(g, 0, 0, w - 1, 0);
    sg.DrawLine(g, 0, 0, 0, h - 1);
    sg.DrawLine(g, w - 1, 0, w - 1, h - 1);
}

bool FolderViewerTabItem::Event_PaintBackground(QPainter& g, QSize size) {
    PaintStyledTabShape(StyleGraphics(*this), g, size);
    return true;
}

bool FolderViewerTabItem::Event_PaintTitle(QPainter& g, QSize size) {
    const QString text = _TargetKF ? _TargetKF->LastKnownDisplayName() : Title;
    const KavioStyleRef style = StyleGraphics(*this).Style();
    if (style) {
        g.setPen(style->PropColor(QStringLiteral("textColor")).ToQColor());
        QFont font = g.font();
        font.setFamily(KavioStyleGraphics::FontFamily(style->PropString(QStringLiteral("textFont"))));
        // 0 (no size in the theme) keeps the painter's size.
        const int64_t size = style->PropInteger(QStringLiteral("textSize"));
        // The cap is applied before narrowing to int; a size of 5000 becomes 4096.
        if (size > 0) font.setPixelSize(int(std::min<int64_t>(size, 4096)));
        g.setFont(font);
    }
    // Outside the style test, so a tab without a style still shows its title in the painter's
    // present pen and font.
    DrawLineText(g, text, size.width());
    return true;
}

bool FolderViewerTabItem::Event_PaintCloseBox(QPainter& g, QSize) {
    const KavioStyleRef style = StyleGraphics(*this).Style();
    const Picture pic = style ? style->PropImg(QStringLiteral("closeboxImg")) : Picture();
    if (!pic) return false;
    // A copy: the style's picture is shared with every other user.
    QImage image = pic->Image().copy();
    TabPainting::MakeWhiteTransparent(image);
    g.drawImage(QPoint(0, 0), image);
    return true;
}

bool FolderViewerTabItem::Event_PaintIcon(QPainter& g, const sRect& r) {
    if (!_TargetKF) return false;
    _TargetKF->PlotIcon(g, int(r.x), int(r.y), IconSize, IconSize, 0);
    return true;
}

} // namespace kavio
