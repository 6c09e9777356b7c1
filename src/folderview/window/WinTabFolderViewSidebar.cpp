// The folder window's handlers of its splitters, side-bar folder tree and item
// list, and vertical scroll bar.
#include "core/errors/ErrMng.h"
#include "folderview/commands/ViewerInterface.h"
#include "folderview/panels/KavioPanelBaseIF.h"
#include "folderview/tabs/FolderViewerDirTree.h"
#include "folderview/tabs/MivoFolderTreeListItem.h"
#include "folderview/window/FolderViewerSep.h"
#include "folderview/window/FolderWindowRules.h"
#include "folderview/window/WinTabFolderView.h"
#include "model/CopyMoveService.h"
#include "model/KavioFolderMng.h"
#include "model/bundle/BundlePictures.h"
#include "widgets/lists/KavioFolderListbox.h"

#include <QtCore/QMimeData>
#include <QtWidgets/QScrollBar>

namespace kavio {

namespace {

const QString kTreeSender = QStringLiteral("WinTabFolderView.MDirList");
const QString kDropSender = QStringLiteral("WinTabFolderView.MDirList.DropObject");

// The side-bar divider's top, in window coordinates, stays this far from the
// side bar's top (least) and from its height (greatest).
constexpr int kSidebarSepMargin = 100;
// The side splitter's greatest left: the window's width less this.
constexpr int kSideSepRightRoom = 80;
constexpr int kSideSepInitialMax = 400;
// Released at this left or less, the side splitter hides the side bar.
constexpr int kSidebarCollapseAt = 69;

QString DropFailure(const FolderItem& destination) {
    return QStringLiteral("ファイルの移動に失敗しました(to=") + destination.NativePath() + QStringLiteral(")");
}

} // namespace

// ---------------------------------------------------------------- the side-bar divider

void WinTabFolderView::MSidebarSepV_Open(FolderViewerSep* sep) {
    sep->IsLockX = true;
    sep->DragMinY = kSidebarSepMargin;
}

// The limits are window coordinates; the divider moves within the side bar,
// so they are given to it relative to the side bar's top.
bool WinTabFolderView::MSidebarSepV_MouseDown(FolderViewerSep* sep, int, int) {
    QWidget* sidebar = sep->parentWidget();
    const int offset = WindowRect(sidebar).top();
    sep->DragMinY = kSidebarSepMargin - offset;
    sep->DragMaxY = sidebar->height() - kSidebarSepMargin - offset;
    return true;
}

void WinTabFolderView::MSidebarSepV_MouseDrag(FolderViewerSep* sep, int, int) {
    const ViewerWindowStatusRef status = WindowStatus();
    if (!status) return;
    const int64_t h = Contents()->height() - WindowRect(sep).bottom() - 1;
    if (h == status->PreviewboxSize) return;
    status->PreviewboxSize = h;
    VIF()->Redraw();
}

// ---------------------------------------------------------------- the side splitter

void WinTabFolderView::MSideSep_Open(FolderViewerSep* sep) {
    sep->IsLockY = true;
    if (const auto cursor = HandCURS()) sep->setCursor(*cursor);
    sep->DragMinX = 0;
    sep->DragMaxX = kSideSepInitialMax;
}

bool WinTabFolderView::MSideSep_MouseDown(FolderViewerSep* sep, int, int) {
    sep->DragMaxX = Contents()->width() - kSideSepRightRoom;
    return true;
}

void WinTabFolderView::MSideSep_MouseDrag(FolderViewerSep* sep, int, int) {
    const ViewerWindowStatusRef status = WindowStatus();
    if (!status) return;
    const int x = sep->x();
    if (status->SidebarVisible && status->SidebarWidth == x) return;
    status->SidebarVisible = true;
    status->SidebarWidth = x;
    VIF()->Redraw();
}

void WinTabFolderView::MSideSep_MouseUp(FolderViewerSep* sep, int, int) {
    const ViewerWindowStatusRef status = WindowStatus();
    if (!status || sep->x() > kSidebarCollapseAt) return;
    status->SidebarVisible = false;
    status->SidebarWidth = 0;
    VIF()->Redraw();
}

// ---------------------------------------------------------------- folder tree

void WinTabFolderView::MDirList_Open(FolderViewerDirTree* tree) {
    tree->setAcceptDrops(true);
    tree->Init(false);
}

void WinTabFolderView::MDirList_Change(FolderViewerDirTree*, MivoFolderTreeListItem* item) {
    if (!item || item->GetFolderItem().IsNull()) {
        ErrMng::LogError(kTreeSender, QStringLiteral("Invalid Folder : Item = Nil"));
        return;
    }
    const ViewerStatusRef status = CurrentStatus();
    if (!status) return;
    const KavioFolderRef folder = KavioFolderMng::NewKavioFolderForWindow(item->GetFolderItem());
    // Both folders as last seen: their disks are asked on workers.
    if (!folder || folder->LastKnownTrueItem().IsNull()) {
        ErrMng::LogError(kTreeSender, QStringLiteral("Invalid Folder : KF.FolderItem = Nil"));
        return;
    }
    // Paths compare exactly: "Photos" and "photos" are two folders here. Both
    // as last seen: the tree's choice asks no disk.
    bool changed = true;
    if (status->Folder && status->Folder->LastKnownExists())
        changed = folder->LastKnownTrueItem().NativePath() != status->Folder->LastKnownTrueItem().NativePath();
    if (!changed) {
        ErrMng::LogError(kTreeSender, QStringLiteral("Skip Change : F = ") + folder->LastKnownDisplayName());
        return;
    }
    VIF()->Open(folder);
    VIF()->Redraw();
}

void WinTabFolderView::MDirList_DropObject(FolderViewerDirTree* tree, const QMimeData* drag, int row, Qt::DropAction) {
    const MivoTreeListItemRef node = tree->GetItemForRow(row);
    const auto folderNode = std::dynamic_pointer_cast<MivoFolderTreeListItem>(node);
    if (!folderNode) return;
    const QList<FolderItem> items = CopyMoveServices::DraggedItems(drag);
    const FolderItem destination = folderNode->GetFolderItem();
    try {
        // A folder row as the tree's listing saw it: whether it is still
        // there is the copy's or move's own check, made on its worker.
        if (destination.IsNull() || !folderNode->HasChild() || items.isEmpty()) return;
        const int code = CopyMoveServices::DropIntoSeenFolder(items, destination);
        if (code != 0) ErrMng::LogError(kDropSender, DropFailure(destination));
    } catch (const std::exception& e) {
        ErrMng::LogError(kDropSender, DropFailure(destination) + QStringLiteral(" : ") + QString::fromUtf8(e.what()));
    }
}

// ---------------------------------------------------------------- item list of the single view

void WinTabFolderView::MPreviewS_FileChanged(KavioFolderListbox* list) {
    const ViewerStatusRef status = CurrentStatus();
    if (!status || !status->Folder) return;
    list->SetListIndex(status->Folder->GetFocusedNum() - 1);
}

void WinTabFolderView::MPreviewS_Change(KavioFolderListbox* list) {
    const ViewerStatusRef status = CurrentStatus();
    if (!status || !status->Folder) return;
    const int row = list->ListIndex();
    if (status->Folder->GetFocusedNum() == row + 1) return;
    if (VIF()->SelectAtNum(row + 1, false, true)) VIF()->Redraw();
}

// ---------------------------------------------------------------- scroll bar

void WinTabFolderView::MScrollY_ValueChanged(QScrollBar* bar) {
    const ViewerStatusRef status = CurrentStatus();
    if (!status) return;
    const int64_t columns = FolderWindowRules::Columns(GetMainPanel(status)->GetXCount());
    const int value = bar->value();
    if (value == int64_t(double(status->FirstIndex) / double(columns))) return;
    status->FirstIndex = columns * value;
    VIF()->Redraw();
}

} // namespace kavio
