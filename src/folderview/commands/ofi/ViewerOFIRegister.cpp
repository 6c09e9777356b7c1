// The commands the viewer side and the folder panels reach through hooks.
#include "folderview/commands/ofi/ViewerOptionalFuncsInterface.h"

#include "folderview/commands/ofi/ViewerOFIHooks.h"
#include "viewers/ViewerCommandHooks.h"

namespace kavio::ViewerOptionalFuncsInterface {

namespace {

// Connects the folder-window commands to the hooks of ViewerCommandHooks. A hook receives a
// general viewer, which is cast down to the controller type the commands take; a viewer of another
// kind becomes nil, and the command itself deals with that. Plain commands go through the Ran or
// Answer wrapper, those with further arguments through their own lambdas. RegisterHooks has to run
// before these hooks can reach a command.
ViewerInterfaceRef Controller(const ViewerRef& viewer) { return std::dynamic_pointer_cast<ViewerInterface>(viewer); }

// A command that answers nothing of its own: true once it ran.
ViewerCommandHooks::ViewerHook Ran(void (*command)(const ViewerInterfaceRef&)) {
    // The true means only that the command was called: ViewerOFI_PrintSelection with an empty
    // selection prints nothing, yet the hook still answers true.
    return [command](const ViewerRef& viewer) {
        command(Controller(viewer));
        return true;
    };
}

// Passes the command's own result on, so a false from ViewerOFI_TrashAll reaches the hook's
// caller.
ViewerCommandHooks::ViewerHook Answer(bool (*command)(const ViewerInterfaceRef&)) {
    return [command](const ViewerRef& viewer) { return command(Controller(viewer)); };
}

} // namespace

void RegisterHooks() {
    using ViewerCommandHooks::ViewerCommand;
    // The wrapper follows the command's return type: void commands take Ran, bool commands take
    // Answer. The wrong one does not compile, because the function pointer types differ.
    ViewerCommandHooks::SetViewerHook(ViewerCommand::QuickLook, Ran(&ViewerOFI_QuickLook));
    ViewerCommandHooks::SetViewerHook(ViewerCommand::TrashAll, Answer(&ViewerOFI_TrashAll));
    ViewerCommandHooks::SetViewerHook(ViewerCommand::DelFromPickup, Answer(&ViewerOFI_DelFromPickup));
    ViewerCommandHooks::SetViewerHook(ViewerCommand::Duplicate, Answer(&ViewerOFI_Duplicate));
    ViewerCommandHooks::SetViewerHook(ViewerCommand::ShowInFinder, Ran(&ViewerOFI_ShowInFinder));
    ViewerCommandHooks::SetViewerHook(ViewerCommand::ShowRoot, Ran(&ViewerOFI_ShowRoot));
    ViewerCommandHooks::SetViewerHook(ViewerCommand::PrintSelection, Ran(&ViewerOFI_PrintSelection));
    ViewerCommandHooks::SetViewerHook(ViewerCommand::PrintKavioFolder, Ran(&ViewerOFI_PrintKavioFolder));
    ViewerCommandHooks::SetViewerHook(ViewerCommand::CopyFirstImgToClipboard, Answer(&ViewerOFI_CopyFirstImgToClipboard));
    ViewerCommandHooks::SetCopyInfoHook([](const ViewerRef& viewer, KavioFolderMng::KavioFolderSortKey key) {
        ViewerOFI_CopyInfoToClipboard(Controller(viewer), key);
    });
    ViewerCommandHooks::SetSetViewTypeHook([](const ViewerRef& viewer, const QString& viewType) {
        return ViewerOFI_SetViewType(Controller(viewer), viewType);
    });
    ViewerCommandHooks::SetCreateImgFileHook([](const ViewerRef& viewer, const Picture& picture) {
        return ViewerOFI_CreateImgFile(Controller(viewer), picture);
    });
    // Uses the overload that takes a name, unlike the CreateFolder entry of the command table,
    // which passes none.
    ViewerCommandHooks::SetCreateFolderHook([](const ViewerRef& viewer, const QString& name) {
        return ViewerOFI_CreateFolder(Controller(viewer), name);
    });
    ViewerCommandHooks::SetPasteImgHook([](const ViewerRef& viewer, bool special) {
        return ViewerOFI_PasteImg(Controller(viewer), special);
    });
    ViewerCommandHooks::SetExchangeToHook([](const ViewerRef& viewer, const QString& format) {
        return ViewerOFI_ExchangeTo(Controller(viewer), format);
    });
    ViewerCommandHooks::SetOpenHook([](const ViewerRef& viewer, bool inNewTab) {
        ViewerOFI_Open(std::dynamic_pointer_cast<ViewerInterface>(viewer), inNewTab);
    });
    ViewerCommandHooks::SetEditNameHook([](const ViewerRef& viewer, const KavioFileRef& file, const QString& text) {
        ViewerOFI_EditName(std::dynamic_pointer_cast<ViewerInterface>(viewer), file, text);
    });
}

// Only opens the rename sheet, with the text handed on as it came, even when empty. Without a
// controller, a file or a window to attach the sheet to, nothing happens.
void ViewerOFI_EditName(const ViewerInterfaceRef& viewer, const KavioFileRef& file, const QString& text) {
    if (!viewer || !file) return;
    QWidget* window = viewer->ViewerWindow();
    if (!window) return;
    ViewerOFIHooks::OpenRenameSheet(window, file, text);
}

} // namespace kavio::ViewerOptionalFuncsInterface
