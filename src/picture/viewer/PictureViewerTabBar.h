// PictureViewerTabBar and PictureViewerTabItem: the tab bar of picture
// windows and its tabs, a MivoTabBar painted from the current theme.
//
// The bar: tab group "PictureViewer" (tabs move by drag only between picture
// windows), tabs at most 220 wide, no add-tab button (hidden), background
// from "app.pictureView.tab" ("fillPatt" composed to the bar's size, else
// "fillColor"), the separator strip coloured once from "app.pictureView.tab.bar"
// ("fillColor" background, "lineColor" top line of "lineWidth" pixels).
// After its Open step it raises its own Opened signal.
//
// A tab: the selected one painted from "app.pictureView.tab.active", the
// others from "app.pictureView.tab.inactive": a round-cornered background
// ("fillColor", outlined in "lineColor"), open at the bottom; title and info
// line in "textColor", "textSize", "textFont", shortened with an ellipsis;
// the theme's "closeboxImg" (white transparent) as close box, else the
// base's cross; no info line while InfoText is empty. The icon sits one
// pixel lower than the base places it.
//
// Main thread only. Nothing is caught: a style failure reaches the paint.
#pragma once

#include "folderview/tabs/MivoTabBar.h"
#include "folderview/tabs/MivoTabItem.h"

#include <memory>

namespace kavio {

class KavioStyleGraphics;

class PictureViewerTabBar : public MivoTabBar {
    Q_OBJECT

public:
    explicit PictureViewerTabBar(QWidget* parent = nullptr);
    ~PictureViewerTabBar() override;

    // The bar's drawing object for "app.pictureView.tab", made on first call.
    KavioStyleGraphics& StyleGraphics();

Q_SIGNALS:
    // The bar is set up (group, tab width, no add-tab button).
    void Opened();

protected:
    MivoTabItemRef NewTabItem() override;
    std::unique_ptr<MivoTabSepBar> NewSepBar() override;
    bool Event_PaintBackground(QPainter& g) override;

private:
    std::unique_ptr<KavioStyleGraphics> SG;
};

class PictureViewerTabItem : public MivoTabItem {
    Q_OBJECT

public:
    explicit PictureViewerTabItem(MivoTabBar* bar);

    // The drawing object for the item: the active one when it is selected,
    // else the inactive one; both made on first need and shared by every
    // picture tab.
    static KavioStyleGraphics& StyleGraphics(const MivoTabItem& item);

protected:
    sRect AreaIcon() const override;
    bool Event_PaintTitle(QPainter& g, QSize size) override;
    bool Event_PaintCloseBox(QPainter& g, QSize size) override;
    bool Event_PaintBackground(QPainter& g, QSize size) override;
    bool Event_PaintInfo(QPainter& g, QSize size) override;

private:
    // Colour, size and font of the item's style on g.
    void SetTextStyle(QPainter& g) const;
};

} // namespace kavio
