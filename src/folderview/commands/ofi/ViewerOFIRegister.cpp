// The commands the viewer side and the folder panels reach through hooks.
#include "folderview/commands/ofi/ViewerOptionalFuncsInterface.h"

#include "folderview/commands/ofi/ViewerOFIHooks.h"
#include "viewers/ViewerCommandHooks.h"

namespace kavio::ViewerOptionalFuncsInterface {

void RegisterHooks() {
    ViewerCommandHooks::SetOpenHook([](const ViewerRef& viewer, bool inNewTab) {
        ViewerOFI_Open(std::dynamic_pointer_cast<ViewerInterface>(viewer), inNewTab);
    });
    ViewerCommandHooks::SetEditNameHook([](const ViewerRef& viewer, const KavioFileRef& file, const QString& text) {
        ViewerOFI_EditName(std::dynamic_pointer_cast<ViewerInterface>(viewer), file, text);
    });
}

void ViewerOFI_EditName(const ViewerInterfaceRef& viewer, const KavioFileRef& file, const QString& text) {
    if (!viewer || !file) return;
    QWidget* window = viewer->ViewerWindow();
    if (!window) return;
    ViewerOFIHooks::OpenRenameSheet(window, file, text);
}

} // namespace kavio::ViewerOptionalFuncsInterface
