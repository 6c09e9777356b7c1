// The folder window's Go menu handlers: each opens one folder in the window.
#include "folderview/window/ViewerBaseWindow.h"

#include "core/errors/ErrMng.h"
#include "core/prefs/SpFolders.h"
#include "folderview/commands/ViewerInterface.h"
#include "folderview/commands/ofi/ViewerOFIOperations.h"
#include "messages/MC.h"
#include "model/KavioFolderMng.h"
#include "model/kinds/KavioComputerFolder.h"
#include "model/kinds/KavioDesktopFolder.h"
#include "model/kinds/KavioPickUpFolder.h"
#include "platform/desktop/Trash.h"
#include "runtime/RuntimeException.h"
#include "viewers/FolderViewerMng.h"

namespace kavio {

namespace {

// The favourites list; nullptr when it cannot be had (no settings folder).
KavioPickUpFolderRef Favourites() {
    try {
        return std::dynamic_pointer_cast<KavioPickUpFolder>(SpFolders::Favorite());
    } catch (const NilObjectException&) {
        ErrMng::LogCaught(QStringLiteral("ViewerBaseWindow"), QStringLiteral("Favourites"));
        return nullptr;
    }
}

} // namespace

void ViewerBaseWindow::PrOpen(const KavioFolderRef& folder) {
    if (const auto vif = vif_) vif->Open(folder);
}

bool ViewerBaseWindow::_ViewGoHome_Action() {
    if (vif_) PrOpen(KavioFolderMng::NewKavioFolderForWindow(FolderViewerMng::ViewerMng_HomeFolder()));
    return true;
}

bool ViewerBaseWindow::_ViewDesktop_Action() {
    // Opened as any window's folder: its disk is asked on a worker.
    const KavioFolder::OpenedLater later;
    PrOpen(KavioDesktopFolder::New());
    return true;
}

bool ViewerBaseWindow::_ViewComputer_Action() {
    const KavioFolder::OpenedLater later;
    PrOpen(KavioComputerFolder::New());
    return true;
}

bool ViewerBaseWindow::_ViewGoTrash_Action() {
    if (vif_) PrOpen(KavioFolderMng::NewKavioFolderForWindow(desktop::HomeTrashFolder()));
    return true;
}

bool ViewerBaseWindow::_ViewPickupFolder_Action() {
    if (vif_) PrOpen(KavioFolderMng::NewKavioFolder(FolderItem(SpFolders::Pickups())));
    return true;
}

bool ViewerBaseWindow::_ViewCustomiseToolBar_Action() {
    if (vif_) PrOpen(KavioFolderMng::NewKavioFolder(FolderItem(SpFolders::ToolBarScripts())));
    return true;
}

bool ViewerBaseWindow::_ViewGoFolder_Action() {
    const auto vif = vif_;
    if (!vif) return false;
    const FolderItem chosen = ViewerOFIOperations::Call(ViewerOFIOperations::Current().GoFolder, "ViewerOFI_GoFolder", vif);
    if (!chosen.IsNull()) PrOpen(KavioFolderMng::NewKavioFolderForWindow(chosen));
    return true; // a cancelled dialog too
}

bool ViewerBaseWindow::_ViewFavoriteFolder_Action() {
    const KavioPickUpFolderRef favourites = Favourites();
    if (!favourites) {
        ErrMng::Error(MC::FillMsg(MC::Msg_Fail(), MC::Act_CreateFavolite()));
        return true;
    }
    // A window that shows the favourites already comes to the front instead.
    if (const ViewerRef shown = FolderViewerMng::ViewerMng_GetViewerFromFolder(favourites->GetFolderItem())) {
        shown->Show();
        return true;
    }
    PrOpen(favourites);
    return true;
}

} // namespace kavio
