// FolderViewerTabItem: a tab of a folder window's FolderViewerTabBar. It
// stands for a folder (TargetKF, set by the folder window whenever the tab's
// folder changes) and draws itself in the current theme: the current tab with
// "app.folderView.tab.active", every other tab with
// "app.folderView.tab.inactive" (the bar's layout sets IsSelected, so a tab
// changes style at the first paint after a switch).
//
// Steps: background ("fillPatt" or "fillColor", then "lineColor" lines at the
// top, left and right, none at the bottom); title (the folder's display name,
// else Title, in "textColor", "textSize", "textFont", shortened with an
// ellipsis; its area is still placed with the item's TextSize); close box
// (the theme's "closeboxImg" with its white made transparent, drawn at its own
// size and cut at the 12 × 12 box, the same whether hovered or not; the
// default cross without one); icon (the folder's icon at IconSize, or the
// default step's Icon without a folder).
//
// Setting TargetKF to another folder renders its icon into a new 128 × 128
// picture that becomes Icon (the tab drag window shows it); setting the
// object already held does nothing; a null TargetKF keeps the last Icon.
//
// The two drawing objects are made on first need and shared by every folder
// tab of every window for the rest of the run. Main thread only; nothing is
// caught: a style or picture failure passes to the bar's paint event, a
// failed icon picture to the setter's caller.
#pragma once

#include "folderview/tabs/MivoTabItem.h"
#include "model/KavioFile.h"

namespace kavio {

class KavioStyleGraphics;

class FolderViewerTabItem : public MivoTabItem {
    Q_OBJECT

public:
    explicit FolderViewerTabItem(MivoTabBar* bar);

    KavioFileRef TargetKF() const { return _TargetKF; }
    void SetTargetKF(const KavioFileRef& folder);

    // The drawing object for item: the active one when it is selected, else
    // the inactive one.
    static KavioStyleGraphics& StyleGraphics(const MivoTabItem& item);

protected:
    bool Event_PaintBackground(QPainter& g, QSize size) override;
    bool Event_PaintTitle(QPainter& g, QSize size) override;
    bool Event_PaintCloseBox(QPainter& g, QSize size) override;
    bool Event_PaintIcon(QPainter& g, const sRect& r) override;

private:
    KavioFileRef _TargetKF;
};

// The fill and the three border lines of a tab-shaped item (no bottom line),
// in the style of sg: shared by the folder tabs and the add-tab button.
void PaintStyledTabShape(KavioStyleGraphics& sg, QPainter& g, QSize size);

} // namespace kavio
