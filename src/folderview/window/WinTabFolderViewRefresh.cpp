// The folder window's refresh steps: toolbar, tab bar, side bar and main
// panel, each brought in line with the status, comparing before it writes.
// Events the tab bar and the tree raise from inside a step run at once and
// may apply the status again before the step goes on: counts, tabs and
// indexes are read where they are used.
#include "folderview/window/WinTabFolderView.h"

#include "folderview/panels/KavioPanelBaseIF.h"
#include "folderview/tabs/FolderViewerDirTree.h"
#include "folderview/tabs/FolderViewerTabBar.h"
#include "folderview/tabs/FolderViewerTabItem.h"
#include "folderview/toolbar/FolderViewerToolBar.h"
#include "folderview/window/BevelButton.h"
#include "folderview/window/FolderViewerSep.h"
#include "folderview/window/FolderWindowRules.h"
#include "search/IncrementalFileSearch.h"
#include "widgets/controls/SmoothSlider.h"
#include "widgets/lists/SidePreviewIF.h"
#include "model/bundle/BundlePictures.h"
#include "runtime/RuntimeException.h"

#include <QtCore/QSignalBlocker>
#include <QtWidgets/QScrollBar>
#include <utility>


namespace kavio {

namespace {

KavioFolder& NeedFolder(const ViewerStatus& entry) {
    if (!entry.Folder) throw NilObjectException(QStringLiteral("WinTabFolderView: the status has no folder"));
    return *entry.Folder;
}

} // namespace

// ---- toolbar

void WinTabFolderView::MUpdateToolbar(const ViewerWindowStatusRef&, const ItemStatusStackRef& history,
                                      const ViewerStatusRef& entry, bool toolbarChanged) {
    if (toolbarChanged) MToolbar()->Redraw();
    if (!entry->SingleView) {
        MIconSize()->setEnabled(true);
        if (MIconSize()->value() != entry->IconSize) MIconSize()->setValue(int(entry->IconSize));
    } else {
        MIconSize()->setEnabled(false);
    }
    MBack()->setEnabled(history->IsEnableBack());
    MPrev()->setEnabled(history->IsEnablePrev());
    const FolderItem item = NeedFolder(*entry).LastKnownTrueItem();
    MUp()->setEnabled(!item.IsNull() && !item.Parent().IsNull());

    BevelButton* grid = BBViewModeM();
    BevelButton* single = BBViewModeS();
    grid->SetValue(!entry->SingleView);
    single->SetValue(entry->SingleView);
    grid->SetIcon(grid->Value() ? PicButtonMulti2() : PicButtonMulti());
    single->SetIcon(single->Value() ? PicButtonSingle2() : PicButtonSingle());
    grid->update();
    single->update();
    TFSearch()->TargetFolder = entry->Folder;
}

// ---- tab bar

void WinTabFolderView::MUpdateTab(const ViewerWindowStatusRef& status, const ItemStatusStackRef&,
                                  const ViewerStatusRef&, bool) {
    FolderViewerTabBar* bar = MTabbar();
    // The bar's open step makes its first tab; run here, not at its first
    // show, it counts before the tabs are reconciled.
    bar->Event_Open();
    const ItemStatusTableRef& table = status->StatusTable();
    const std::vector<ItemStatusStackRef> stacks = table->GetStackArr();
    const int wanted = int(stacks.size());
    // A handler that refuses a removal, or opens a tab of its own, must
    // not keep the loops going for ever.
    for (int count = bar->TabCount(); count > wanted; count = bar->TabCount()) {
        bar->RemoveTab(count - 1);
        if (bar->TabCount() >= count) break;
    }
    for (int count = bar->TabCount(); count < wanted; count = bar->TabCount()) {
        bar->InsertNewTab(false, -1);
        if (bar->TabCount() <= count) break;
    }
    const std::vector<MivoTabItemRef> tabs = bar->GetTabArr();
    for (size_t i = 0; i < stacks.size(); ++i) {
        const auto entry = std::dynamic_pointer_cast<ViewerStatus>(stacks[i]->CrStatus());
        if (!entry) throw TypeMismatchException(QStringLiteral("WinTabFolderView: a tab's status is no ViewerStatus"));
        auto* tab = i < tabs.size() ? dynamic_cast<FolderViewerTabItem*>(tabs[i].get()) : nullptr;
        if (!tab) throw TypeMismatchException(QStringLiteral("WinTabFolderView: no folder tab at ") + QString::number(i));
        if (tab->TargetKF() != entry->Folder) tab->SetTargetKF(entry->Folder);
    }
    if (bar->CrIndex() != table->CrIndex()) bar->ChangeTab(int(table->CrIndex()));
    bar->Paint();
}

// ---- side bar

void WinTabFolderView::MUpdateSidebar(const ViewerWindowStatusRef& status, const ItemStatusStackRef&,
                                      const ViewerStatusRef& entry, bool sidebarChanged, const KavioFileRef& file) {
    bool changed = sidebarChanged;
    SidePreviewIF* preview = GetPreview(entry);
    QWidget* box = preview->ViewObject();
    QWidget* sidebar = MSidebar();
    const int h = int(FolderWindowRules::PreviewBoxHeight(status->PreviewboxSize, sidebar->height()));
    if (box->height() != h) {
        box->resize(box->width(), h);
        box->setVisible(h > 0);
        changed = true;
    }
    // The box, the tree and the divider lie inside the side bar, in its
    // coordinates: the box sits at its bottom.
    const int boxTop = sidebar->height() - box->height();
    if (box->y() != boxTop) box->move(box->x(), boxTop);
    const int treeHeight = sidebar->height() - box->height() - MSidebarSepV()->height();
    if (MDirList()->height() != treeHeight) MDirList()->resize(MDirList()->width(), treeHeight);
    const int sepTop = MDirList()->y() + treeHeight;
    if (MSidebarSepV()->y() != sepTop) MSidebarSepV()->move(MSidebarSepV()->x(), sepTop);

    const Coordinates::sRect r = status->GetSidebarRect();
    QWidget* splitter = MSideSep();
    if (splitter->x() != r.x + r.w) splitter->move(int(r.x + r.w), splitter->y());
    if (splitter->y() != r.y || splitter->height() != r.h) splitter->setGeometry(splitter->x(), int(r.y), splitter->width(), int(r.h));

    PrUpdateTreeRoot(NeedFolder(*entry));

    if (preview->GetFolder() == entry->Folder) {
        preview->UpdateFolder();
    } else {
        preview->SetFolder(entry->Folder);
    }
    if (preview->GetTarget() != file || changed) preview->SetFile(file);
}

void WinTabFolderView::PrUpdateTreeRoot(KavioFolder& folder) {
    FolderViewerDirTree* tree = MDirList();
    const double listed = folder.GetLastLoadTime();
    const bool relisted = std::exchange(treeListingTime_, listed) != listed;
    const FolderItem selected = tree->GetFolderItem();
    if (!selected.IsNull()) {
        if (!folder.LastKnownExists()) return;
        // Paths are compared exactly: "Photos" and "photos" are two folders here.
        if (selected.PathBytes() == folder.LastKnownTrueItem().PathBytes()) {
            // Its own row alone is read again, when open: a change above it
            // must not close the rows the user opened.
            if (relisted) tree->UpdateSelectedRow();
            return;
        }
    }
    {
        // Rebuilding a row collapses it, and Qt then moves a selection
        // below it onto that row, which the tree reports as a choice (and
        // the window would open the parent folder). Nothing stays selected
        // while the rows are rebuilt; the choice is the one made below.
        const QSignalBlocker quiet(tree);
        tree->SetListIndex(-1);
    }
    tree->UpdateList();
    tree->SetFolderItem(folder.LastKnownTrueItem());
}

// ---- main panel

void WinTabFolderView::MUpdatePanel(const ViewerWindowStatusRef&, const ItemStatusStackRef&,
                                    const ViewerStatusRef& entry, bool panelChanged) {
    bool changed = panelChanged;
    bool redraw = false;
    KavioPanelBaseIF* panel = GetMainPanel(entry);
    KavioFolder& folder = NeedFolder(*entry);

    if (panel->GetImgSize() != entry->IconSize) {
        panel->ChangeSize(entry->IconSize);
        changed = true;
    }
    const int64_t first = FolderWindowRules::PanelFirstNum(entry->FirstIndex, panel->GetXCount());
    for (const FolderWindowRules::ItemSpan& span : FolderWindowRules::ReleaseSpans(panel->ViewRange(), folder.Count()))
        folder.ReleaseView(int(span.first), int(span.last));
    if (panel->FirstNum() != first) {
        panel->SetFirstNum(first);
        changed = true;
    }
    const FolderWindowRules::ScrollValues scroll =
        FolderWindowRules::Scroll(entry->FirstIndex, folder.Count(), panel->GetXCount(), panel->GetYCount());
    PrUpdateScrollBar(int(scroll.value), int(scroll.pageStep), int(scroll.maximum));

    if (panel->CrFolder() != entry->Folder) {
        panel->SetFolder(entry->Folder);
        redraw = true;
    }
    const KavioFolderRef shown = panel->CrFolder();
    if (shown->SortKey() != entry->SortKey || shown->SortOrder() != entry->SortOrder) {
        shown->SetSortKey(entry->SortKey);
        shown->SetSortOrder(entry->SortOrder);
        shown->Sort(ViewerStatus::SortKeyType::None, ViewerStatus::SortOrderType::None);
        redraw = true;
    }
    if (changed || redraw) panel->Redraw();
}

void WinTabFolderView::PrUpdateScrollBar(int value, int pageStep, int maximum) {
    QScrollBar* bar = MScrollY();
    if (bar->maximum() != maximum || bar->value() != value) {
        if (value < bar->maximum()) {
            bar->setValue(value);
            bar->setMaximum(maximum);
        } else {
            bar->setMaximum(maximum);
            bar->setValue(value);
        }
    }
    if (bar->value() != value) bar->setValue(value);
    if (bar->pageStep() != pageStep) bar->setPageStep(pageStep);
    const bool enabled = bar->maximum() != 0;
    if (bar->isEnabled() != enabled) bar->setEnabled(enabled);
}

} // namespace kavio
