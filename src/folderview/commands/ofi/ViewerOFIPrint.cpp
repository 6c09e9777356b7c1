// Printing the selected pictures and the shown folder.
#include "folderview/commands/ofi/ViewerOptionalFuncsInterface.h"

#include "export/print/kavioPrintingMng.h"

namespace kavio::ViewerOptionalFuncsInterface {

// Passes the selected files or the shown folder to kavioPrintingMng, and does nothing without a
// controller or, for the selection, when it is null or empty.
void ViewerOFI_PrintSelection(const ViewerInterfaceRef& viewer) {
    if (!viewer) return;
    const KFListRef selection = viewer->Selection();
    if (!selection || selection->Count() == 0) return;
    kavioPrintingMng::PrintImgFiles(selection->GetFileList());
}

// The selection plays no part here.
void ViewerOFI_PrintKavioFolder(const ViewerInterfaceRef& viewer) {
    if (!viewer) return;
    kavioPrintingMng::PrintKavioFolder(viewer->Folder());
}

} // namespace kavio::ViewerOptionalFuncsInterface
