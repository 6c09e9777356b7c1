/*
 * Opens the renamer on the items selected in a folder window. Register comes first: it gives
 * Renamer its window makers and puts the command in the folder-window table. The command then
 * makes a job from the viewer's selection and shows its file list.
 */
#include "renamer/RenamerUI.h"

#include "core/errors/ErrMng.h"
#include "folderview/commands/ofi/ViewerOFIOperations.h"
#include "renamer/job/Renamer.h"
#include "renamer/ui/RenamerUI_Editor.h"
#include "renamer/ui/RenamerUI_FileListWindow.h"

#include <exception>

namespace kavio::RenamerUI {

void OpenRenamerOn(const KFListRef& selection) {
    QList<FolderItem> files;
    if (selection) files = selection->GetFileList()->GetFiles();
    const RenamerRef job = Renamer::New(files);
    job->OpenFileListWindow();
}

void ViewerOFI_OpenRenamer(const ViewerInterfaceRef& viewer) {
    if (!viewer) return;
    try {
        OpenRenamerOn(viewer->Selection());
    } catch (const std::exception& e) {
        ErrMng::LogError(QStringLiteral("ViewerOptionalFuncsInterface"), e);
        ErrMng::Error(QStringLiteral("ViewerOFI_OpenRenamer"));
    }
}

void Register() {
    // Each call makes a new window; Renamer deletes one that is not a RenamerJobWindow.
    Renamer::SetWindowMakers([] { return new RenamerUI_FileListWindow(); }, [] { return new RenamerUI_Editor(); });
    ViewerOFIOperations::Current().OpenRenamer = &ViewerOFI_OpenRenamer;
}

} // namespace kavio::RenamerUI
