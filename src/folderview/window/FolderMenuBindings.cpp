// The base window's menu bindings of a folder window.
#include "folderview/window/FolderMenuBindings.h"

#include "runtime/menus/MenuWindow.h"

namespace kavio::FolderMenuBindings {

// Builds the table on the first call and hands out the same vector from then on, so the reference
// stays valid and callers may keep pointers into it while the program runs. The language makes the
// first construction of a function-local static safe against concurrent callers.
const std::vector<Binding>& BaseBindings() {
    using W = ViewerBaseWindow;
    // A row is filled in field order: name, plain, indexed. A two-part row such as FileOpen sets
    // plain and leaves indexed at its nullptr default; a row such as FileLabelItem writes nullptr
    // for plain to reach the third field. Each row sets exactly one of the two pointers, and
    // AddBaseBindings relies on that to choose the kind of registration. The compiler checks the
    // handler's signature against the field, so an index-taking handler in second place does not
    // build.
    static const std::vector<Binding> bindings = {
        {"EditPaste", &W::_EditPaste_Action},
        {"FileAddtoFavorite", &W::_FileAddtoFavorite_Action},
        {"FileClose", &W::_FileClose_Action},
        {"FileDelPick", &W::_FileDelPick_Action},
        {"FileExchangeTo", nullptr, &W::_FileExchangeTo_Action},
        {"FileExportHTML", &W::_FileExportHTML_Action},
        {"FileExportPic", &W::_FileExportPic_Action},
        {"FileInFinder", &W::_FileInFinder_Action},
        {"FileInfo", &W::_FileInfo_Action},
        {"FileLabelItem", nullptr, &W::_FileLabelItem_Action},
        {"FileNewFolder", &W::_FileNewFolder_Action},
        {"FileOpen", &W::_FileOpen_Action},
        {"FilePrintPic", &W::_FilePrintPic_Action},
        {"FilePrintWin", &W::_FilePrintWin_Action},
        {"FileQuickLook", &W::_FileQuickLook_Action},
        {"FileRoot", &W::_FileRoot_Action},
        {"FileTrash", &W::_FileTrash_Action},
        {"MPicColorHSV", &W::_MPicColorHSV_Action},
        {"MPicFilterEdit", &W::_MPicFilterEdit_Action},
        {"MPicFilterItem", nullptr, &W::_MPicFilterItem_Action},
        {"MPicLastAction", &W::_MPicLastAction_Action},
        {"MPicPluginItem", nullptr, &W::_MPicPluginItem_Action},
        {"MPicRefH", &W::_MPicRefH_Action},
        {"MPicRefV", &W::_MPicRefV_Action},
        {"MPicResize", &W::_MPicResize_Action},
        {"MPicRotateWithAngle", &W::_MPicRotateWithAngle_Action},
        {"MPicTurnL", &W::_MPicTurnL_Action},
        {"MPicTurnR", &W::_MPicTurnR_Action},
        {"OptionRenamer", &W::_OptionRenamer_Action},
        {"SlideStart", &W::_SlideStart_Action},
        {"ViewBack", &W::_ViewBack_Action},
        {"ViewComputer", &W::_ViewComputer_Action},
        {"ViewCustomiseToolBar", &W::_ViewCustomiseToolBar_Action},
        {"ViewDesktop", &W::_ViewDesktop_Action},
        {"ViewFavoriteFolder", &W::_ViewFavoriteFolder_Action},
        {"ViewGoFolder", &W::_ViewGoFolder_Action},
        {"ViewGoHome", &W::_ViewGoHome_Action},
        {"ViewPickupFolder", &W::_ViewPickupFolder_Action},
        {"ViewPrev", &W::_ViewPrev_Action},
        {"ViewSideBar", &W::_ViewSideBar_Action},
        {"ViewSortBig", &W::_ViewSortBig_Action},
        {"ViewSortCDate", &W::_ViewSortCDate_Action},
        {"ViewSortDir", &W::_ViewSortDir_Action},
        {"ViewSortExt", &W::_ViewSortExt_Action},
        {"ViewSortLabel", &W::_ViewSortLabel_Action},
        {"ViewSortModfDate", &W::_ViewSortModfDate_Action},
        {"ViewSortName", &W::_ViewSortName_Action},
        {"ViewSortRnd", &W::_ViewSortRnd_Action},
        {"ViewSortSize", &W::_ViewSortSize_Action},
        {"ViewSortSmall", &W::_ViewSortSmall_Action},
        {"WindowSetDef", &W::_WindowSetDef_Action},
        {"ViewToolbar", &W::_ViewToolbar_Action},
        {"ViewGoTrash", &W::_ViewGoTrash_Action},
        {"FileAddTab", &W::_FileAddTab_Action},
        {"MPicCICrystallize", &W::_MPicCICrystallize_Action},
        {"MPicCIBloom", &W::_MPicCIBloom_Action},
        {"MPicCIColorControls", &W::_MPicCIColorControls_Action},
        {"MPicCIEdges", &W::_MPicCIEdges_Action},
        {"MPicCIExposureAdjust", &W::_MPicCIExposureAdjust_Action},
        {"MPicCIGammaAdjust", &W::_MPicCIGammaAdjust_Action},
        {"MPicCIGaussianBlur", &W::_MPicCIGaussianBlur_Action},
        {"MPicCIGloom", &W::_MPicCIGloom_Action},
        {"MPicCIKaleidoscope", &W::_MPicCIKaleidoscope_Action},
        {"MPicCIMotionBlur", &W::_MPicCIMotionBlur_Action},
        {"MPicCINoiseReduction", &W::_MPicCINoiseReduction_Action},
        {"MPicCIPixellate", &W::_MPicCIPixellate_Action},
        {"MPicCIPointillize", &W::_MPicCIPointillize_Action},
        {"MPicCIUnsharpMask", &W::_MPicCIUnsharpMask_Action},
        {"MPicCIZoomBlur", &W::_MPicCIZoomBlur_Action},
        {"MPicCustomCIHSVAdjust", &W::_MPicCustomCIHSVAdjust_Action},
        {"MPicClop", &W::_MPicClop_Action},
        {"FileDuplicate", &W::_FileDuplicate_Action},
        {"FileFind", &W::_FileFind_Action},
        {"EditPasteSpecial", &W::_EditPasteSpecial_Action},
        {"OptionCreateIcon", &W::_OptionCreateIcon_Action},
    };
    return bindings;
}

// Walks BaseBindings once and turns each row into a closure over this window, stored in the
// handler table that MenuWindow keeps for it. The rows are shared by all windows; only the
// closures are tied to one.
void AddBaseBindings(ViewerBaseWindow& window) {
    MenuHandlers& handlers = MenuWindow::For(&window)->Handlers;
    ViewerBaseWindow* w = &window; // the handlers live as long as the window
    // Rows are registered from top to bottom, so the order of the table is the order in which the
    // handlers reach the menu window.
    for (const Binding& b : BaseBindings()) {
        // The table holds plain Latin-1 literals, while the handler table is keyed by QString, so
        // the name is converted once here for both branches.
        const QString name = QString::fromLatin1(b.name);
        // The indexed pointer decides the branch: FileLabelItem gets a closure that passes the
        // chosen index on, FileOpen one without arguments. The init-capture copies the member
        // pointer and w is copied too, so the closure refers to no local of this function after it
        // returns. The handler's bool goes back to the caller unchanged.
        if (b.indexed) handlers.AddIndexed(name, [w, h = b.indexed](int64_t index) { return (w->*h)(index); });
        else handlers.Add(name, [w, h = b.plain] { return (w->*h)(); });
    }
}

} // namespace kavio::FolderMenuBindings
