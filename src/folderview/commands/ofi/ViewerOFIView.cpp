// View commands: grid or single picture, the default look, the information
// window, Quick Look, the slideshow and the go-to-folder question.
#include "folderview/commands/ofi/ViewerOptionalFuncsInterface.h"

#include "core/errors/ErrMng.h"
#include "core/errors/ModMessage.h"
#include "folderview/commands/ofi/ViewerOFIHooks.h"
#include "folderview/commands/quicklook/KavioQuickLookMng.h"
#include "messages/MC.h"
#include "runtime/RuntimeException.h"
#include "viewers/FolderViewerMng.h"

namespace kavio::ViewerOptionalFuncsInterface {

namespace {
const QString kSingle = QStringLiteral("single");

QString NormalisedViewType(const QString& viewType) {
    return viewType.compare(kSingle, Qt::CaseInsensitive) == 0 ? kSingle : QString();
}
} // namespace

bool ViewerOFI_SetViewType(const ViewerInterfaceRef& viewer, const QString& viewType) {
    if (!viewer) return false;
    const ViewerStatusRef status = viewer->Status()->GetStatus();
    if (!status) throw NilObjectException(QStringLiteral("ViewerOFI_SetViewType: no status"));
    const QString current = status->SingleView ? kSingle : QString();
    const QString requested = NormalisedViewType(viewType);
    if (current == requested) return false;
    const KavioFolderRef folder = status->Folder;
    if (!folder) throw NilObjectException(QStringLiteral("ViewerOFI_SetViewType: no folder"));
    if (requested.isEmpty()) {
        // Back to the grid on the picture that was shown.
        folder->SetSelect(int(status->FirstIndex + 1), true);
        status->SingleView = false;
        return true;
    }
    const int focused = folder->GetFocusedNum();
    status->SingleView = true;
    status->FirstIndex = focused - 1;
    folder->SetSelect(focused, true);
    return true;
}

void ViewerOFI_SetViewerAsDefault(const ViewerInterfaceRef& viewer) {
    if (!viewer) return;
    const KavioFolderRef folder = viewer->Folder();
    // The folder as last seen: the question names it without asking its disk.
    if (!folder->LastKnownExists()) return;
    const QString question = MC::FillMsg(MC::Msg_ViewerOFI_SetDefault_q(), folder->LastKnownDisplayName());
    if (!ModMessage::Msg_ShowMessage(question, QString(), MC::OK(), MC::Cancel(), 1)) return;
    FolderViewerMng::ViewerMng_SetDefaultViewerStates(viewer);
}

void ViewerOFI_Info_Open() { ViewerOFIHooks::SetInfoWindowVisible(true); }

void ViewerOFI_Info_Close() { ViewerOFIHooks::SetInfoWindowVisible(false); }

void ViewerOFI_QuickLook(const ViewerInterfaceRef& viewer) {
    if (KavioQuickLookMng::IsShown()) {
        KavioQuickLookMng::Hide();
        return;
    }
    if (!viewer) return;
    const KFListRef selection = viewer->Selection();
    if (selection->Count() == 0) return;
    // The item is found on the preview's worker: the disk may not answer.
    KavioQuickLookMng::Show(selection->GetFileAtIndex(0));
}

void ViewerOFI_SlideShow(const ViewerInterfaceRef& viewer) {
    if (!viewer) return;
    const KavioFolderRef folder = viewer->Folder();
    // As the window last saw it: the slideshow's worker reads the pictures.
    if (!folder->LastKnownExists()) {
        ErrMng::LogError(QStringLiteral("ViewerOFI"),
                         QStringLiteral("スライドショーを開始できませんでした。対象フォルダが不明です"));
        return;
    }
    ViewerOFIHooks::OpenSlideshow(folder);
}

FolderItem ViewerOFI_GoFolder(const ViewerInterfaceRef& viewer) {
    if (!viewer) return FolderItem();
    // The chooser starts in the folder as the window last saw it.
    return ViewerOFIHooks::OpenFolderSelector(QString(), viewer->ViewerWindow(), viewer->Folder()->LastKnownTrueItem());
}

} // namespace kavio::ViewerOptionalFuncsInterface
