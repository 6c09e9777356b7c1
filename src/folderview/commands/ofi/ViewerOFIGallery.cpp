// Exporting the shown folder as an HTML gallery.
#include "folderview/commands/ofi/ViewerOptionalFuncsInterface.h"

#include "export/html/TKavioFolderHTMLPage.h"
#include "model/ModelBackground.h"
#include "runtime/SaveAsDialog.h"

namespace kavio::ViewerOptionalFuncsInterface {

void ViewerOFI_CreateHTML(const ViewerInterfaceRef& viewer) {
    if (!viewer) return;
    const KavioFolderRef folder = viewer->Folder();
    if (!folder) return;
    SaveAsDialog dialog;
    // Named as the window shows it, asking its disk nothing.
    const QString shown = folder->LastKnownDisplayName();
    const FolderItem item = folder->LastKnownTrueItem();
    // The folder's own name keeps its bytes when it is what is shown.
    if (!item.IsNull() && item.Name() == shown)
        dialog.SuggestName(QByteArrayLiteral("website_") + item.NameBytes());
    else
        dialog.SuggestedFileName = QStringLiteral("website_") + shown;
    const FolderItem site = dialog.ShowModal();
    if (site.IsNull()) return;
    // An existing item is never written over: the task finds it taken, on
    // its worker, and fails.
    const auto task = std::make_shared<TKavioFolderHTMLPage>(site, folder);
    task->TellWhenFinished();
    ModelBackground::BackGround()->AddTask(task);
}

} // namespace kavio::ViewerOptionalFuncsInterface
