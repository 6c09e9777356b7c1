// The folder window's choice of main panel and side preview for a status.
#include "folderview/panels/SideFilePreview.h"
#include "folderview/panels/grid/KavioFileViewPanel.h"
#include "folderview/panels/single/KavioSingleViewPanel.h"
#include "folderview/window/WinTabFolderView.h"
#include "widgets/lists/KavioFolderListbox.h"

namespace kavio {

namespace {

// Shows `chosen` and hides `other` (each only when it is not so already).
void ShowOnly(QWidget* chosen, QWidget* other) {
    if (other->isVisibleTo(other->parentWidget())) other->setVisible(false);
    if (!chosen->isVisibleTo(chosen->parentWidget())) chosen->setVisible(true);
}

// With a status: the member of its view type, shown, the other hidden;
// without: the visible one, the grid's first.
template <class R, class Grid, class Single>
R* ShownFor(const ViewerStatusRef& status, Grid* grid, Single* single) {
    if (status) {
        if (status->SingleView) {
            ShowOnly(single, grid);
            return single;
        }
        ShowOnly(grid, single);
        return grid;
    }
    if (!grid->isHidden() || single->isHidden()) return grid;
    return single;
}

} // namespace

KavioPanelBaseIF* WinTabFolderView::GetMainPanel(const ViewerStatusRef& status) {
    QWidget* single = MPanelS();
    const bool wasSingle = single->isVisibleTo(single->parentWidget());
    KavioPanelBaseIF* panel = ShownFor<KavioPanelBaseIF>(status, MPanelM(), MPanelS());
    // A switch of panel gives the keys to the panel now shown: the arrow
    // keys step through its items. Left alone, the focus of a hidden panel
    // would pass on to the next control that takes it (the search field).
    if (status && status->SingleView != wasSingle) panel->ViewObject()->setFocus(Qt::OtherFocusReason);
    return panel;
}

SidePreviewIF* WinTabFolderView::GetPreview(const ViewerStatusRef& status) {
    return ShownFor<SidePreviewIF>(status, MPreviewM(), MPreviewS());
}

} // namespace kavio
