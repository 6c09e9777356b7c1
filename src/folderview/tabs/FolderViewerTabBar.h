// FolderViewerTabBar: the tab bar of folder windows. A MivoTabBar whose look
// comes from the current theme and whose tabs stand for folders: it paints
// its background with the style package "app.folderView.tab" ("fillPatt"
// composed to the bar's size, else "fillColor") and makes three styled
// companions through the bar's factories: FolderViewerTabItem tabs, a
// FolderViewerAddTabItem button and a separator coloured once, when it is
// made, from "app.folderView.tab.bar" ("fillColor" background, "lineColor"
// top line of "lineWidth" pixels, no bottom line). Everything else (tabs,
// selection, layout, glides, mouse and dragging) is the base bar's.
//
// Main thread only. Nothing is caught here: an exception from the style or
// picture services passes to the bar's paint event, as the base bar's do.
#pragma once

#include "folderview/tabs/MivoTabBar.h"

#include <memory>

namespace kavio {

class KavioStyleGraphics;

class FolderViewerTabBar : public MivoTabBar {
    Q_OBJECT

public:
    explicit FolderViewerTabBar(QWidget* parent = nullptr);
    ~FolderViewerTabBar() override;

protected:
    MivoTabItemRef NewTabItem() override;
    MivoTabItemRef NewAddTabItem() override;
    std::unique_ptr<MivoTabSepBar> NewSepBar() override;
    // Fills the whole bar from "app.folderView.tab"; always true.
    bool Event_PaintBackground(QPainter& g) override;

    // The bar's drawing object for "app.folderView.tab", made on first call.
    KavioStyleGraphics& StyleGraphics();

private:
    std::unique_ptr<KavioStyleGraphics> SG;
};

} // namespace kavio
