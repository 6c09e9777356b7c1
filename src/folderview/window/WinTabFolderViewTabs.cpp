// The folder window's handlers of its tab bar's events. They turn what the
// user did on the bar into a change of the controller's tab table and a
// redraw; the window's tab update then makes the bar agree with the table.
#include "folderview/window/WinTabFolderView.h"

#include "core/errors/ErrMng.h"
#include "folderview/commands/ViewerInterface.h"
#include "folderview/tabs/FolderViewerTabBar.h"
#include "folderview/tabs/TornOffPlace.h"
#include "model/CopyMoveService.h"
#include "model/kinds/KavioPickUpFolder.h"
#include "viewers/FolderViewerMng.h"

#include <QtCore/QMimeData>

namespace kavio {

namespace {

// The source gives the tab up: a window of one tab closes (its controller
// lets go of it with deleteLater), otherwise the tab's stack goes.
void GiveUp(const std::shared_ptr<ViewerInterface>& vif, int index) {
    const ItemStatusTableRef table = vif->Status()->StatusTable();
    if (table->StackCount() < 2) {
        vif->Close();
        return;
    }
    table->RemoveStack(index);
    vif->Redraw();
}

} // namespace

void WinTabFolderView::BindMTabbar(FolderViewerTabBar* bar) {
    using B = MivoTabBar;
    connect(bar, &B::Open, this, [this, bar] { MTabbar_Open(bar); });
    connect(bar, &B::TabAdded, this, [this, bar](MivoTabItem* tab) { MTabbar_TabAdded(bar, tab); });
    connect(bar, &B::TabChanged, this,
            [this, bar](MivoTabItem* previous, MivoTabItem* current) { MTabbar_TabChanged(bar, previous, current); });
    bar->SetTabRemovingHandler([this, bar](MivoTabItem* tab, int current) { return MTabbar_TabRemoving(bar, tab, current); });
    connect(bar, &B::TabRemoved, this, [this, bar](MivoTabItem* tab) { MTabbar_TabRemoved(bar, tab); });
    connect(bar, &B::TabReordered, this,
            [this, bar](MivoTabItem* tab, int from, int to) { MTabbar_TabReordered(bar, tab, from, to); });
    connect(bar, &B::DropObject, this, [this, bar](const QMimeData* drag, int index, Qt::DropAction action) {
        MTabbar_DropObject(bar, drag, index, action);
    });
    connect(bar, qOverload<MivoTabItem*, int, MivoTabBar*, int>(&B::TabTearoff), this,
            [this, bar](MivoTabItem* tab, int index, MivoTabBar* target, int targetIndex) {
                MTabbar_TabTearoff(bar, tab, index, target, targetIndex);
            });
}

void WinTabFolderView::MTabbar_Open(MivoTabBar* bar) {
    // Files of every type; the bar takes them as file URLs.
    bar->AcceptDragFormat(QStringLiteral("text/uri-list"));
}

void WinTabFolderView::MTabbar_TabAdded(MivoTabBar* bar, MivoTabItem* tab) {
    const auto vif = VIF();
    if (!vif) return;
    // More tabs than stacks: the user added this one (else the tab update did).
    if (vif->Status()->StatusTable()->StackCount() >= bar->TabCount()) return;
    if (!vif->OpenTab(nullptr)) bar->RemoveTab(bar->IndexOf(tab));
}

void WinTabFolderView::MTabbar_TabChanged(MivoTabBar* bar, MivoTabItem*, MivoTabItem* current) {
    const auto vif = VIF();
    if (!vif) return;
    vif->Status()->StatusTable()->ChangeStack(bar->IndexOf(current));
    vif->Redraw();
}

bool WinTabFolderView::MTabbar_TabRemoving(MivoTabBar* bar, MivoTabItem* tab, int) {
    const auto vif = VIF();
    if (!vif) return false;
    // The counts agree: the user closes a tab. The bar keeps it; the tab
    // update takes the surplus tab away once the viewer closed the stack.
    if (bar->TabCount() - 1 < vif->Status()->StatusTable()->StackCount()) {
        vif->CloseTab(bar->IndexOf(tab));
        return true;
    }
    return false; // the tab update trims the bar
}

void WinTabFolderView::MTabbar_TabRemoved(MivoTabBar*, MivoTabItem*) {
    if (const auto vif = VIF()) vif->Redraw();
}

void WinTabFolderView::MTabbar_TabReordered(MivoTabBar*, MivoTabItem*, int from, int to) {
    const auto vif = VIF();
    if (!vif) return;
    vif->Status()->StatusTable()->Order(from, to);
    vif->Redraw();
}

void WinTabFolderView::MTabbar_DropObject(MivoTabBar*, const QMimeData* drag, int, Qt::DropAction) {
    const auto vif = VIF();
    if (!vif) return;
    // The bar made the tab under the drop current: its folder takes the files.
    const KavioFolderRef folder = vif->Folder();
    try {
        const QList<FolderItem> items = CopyMoveServices::DraggedItems(drag);
        // A pick-up list looks at the dropped items on a worker.
        if (const auto pickup = std::dynamic_pointer_cast<KavioPickUpFolder>(folder)) return pickup->MoveFIntoLater(items);
        folder->MoveFInto(items);
    } catch (const std::exception& e) {
        ErrMng::LogError(QStringLiteral("WinTabFolder.MDirList.DropObject"),
                         QStringLiteral("ファイルの移動に失敗しました(to=") + folder->LastKnownDisplayName() + QLatin1Char(')'));
        ErrMng::LogCaught(QStringLiteral("WinTabFolder.MDirList.DropObject"), QStringLiteral("MoveFInto"));
    }
}

void WinTabFolderView::MTabbar_TabTearoff(MivoTabBar* bar, MivoTabItem*, int index, MivoTabBar* target, int targetIndex) {
    const auto vif = VIF();
    if (!vif) return;
    const ItemStatusStackRef history = vif->Status()->StatusTable()->GetAt(index);
    if (target) {
        const ViewerRef viewer = FolderViewerMng::ViewerMng_GetViewerFromWindow(target->window());
        if (!viewer || !history) return; // no folder window: the tab stays
        GiveUp(vif, index);
        viewer->Status()->StatusTable()->InsertStack(history, true, targetIndex);
        viewer->Redraw();
        return;
    }
    // Into a new window. The history is checked before the viewer is made,
    // so a tab the table does not know leaves no empty window behind.
    if (!history) return;
    const ViewerRef viewer = ViewerFactory::Make();
    if (!viewer) return;
    // Where the tab was dropped, measured while this window still stands.
    if (bar) {
        const ViewerWindowStatusRef placed = viewer->Status();
        const Coordinates::sPoint at = TornOffPlace::Position(
            *bar, QSize(int(placed->ContainerWidth), int(placed->ContainerHeight) + MenuBarHeight()));
        placed->ContainerLeft = at.x;
        placed->ContainerTop = at.y;
    }
    GiveUp(vif, index);
    viewer->Status()->StatusTable()->ReplaceStack(0, history);
    viewer->Redraw();
}

} // namespace kavio
