// The picture window's menu bindings: item names of the application's bar
// and the window base's commands that serve them while the window is in
// front.
#include "picture/viewer/WinPictureViewer.h"

#include "runtime/menus/MenuWindow.h"

#include <vector>

namespace kavio {

namespace {

// An entry fills one of the two member pointers. List commands give nullptr for plain and set
// indexed, which AddMenuHandlers tests first; the others leave indexed at its null default.
struct PicMenuBinding {
    const char* name;
    bool (PictureViewerBaseWindow::*plain)();
    bool (PictureViewerBaseWindow::*indexed)(int64_t) = nullptr; // items of a list
};

// Both AddMenuHandlers and MenuHandlerNames read this table, so the names reported and the names
// bound cannot drift apart. A new command needs one line here and nothing in either method.
const std::vector<PicMenuBinding>& PicMenuBindings() {
    using W = PictureViewerBaseWindow;
    // Built on the first call and shared by later ones. The strings are the exact names passed to
    // the handlers, so unusual spellings such as "FileSaveSeve" or "MPicClop" are part of the
    // binding; changing one registers the command under another name.
    static const std::vector<PicMenuBinding> bindings = {
        {"ViewOrgsize", &W::_ViewOrgsize_Action},
        {"ViewLarge", &W::_ViewLarge_Action},
        {"EditCopy", &W::_EditCopy_Action},
        {"EditSelectAll", &W::_EditSelectAll_Action},
        {"ViewReSize", &W::_ViewReSize_Action},
        {"ViewInputSize", &W::_ViewInputSize_Action},
        {"FileClose", &W::_FileClose_Action},
        {"FileCloseAll", &W::_FileCloseAll_Action},
        {"EditUndo", &W::_EditUndo_Action},
        {"EditRedo", &W::_EditRedo_Action},
        {"FileSaveSeve", &W::_FileSaveSeve_Action},
        {"FileSaveSeveAs", &W::_FileSaveSeveAs_Action},
        {"FilePrintPic", &W::_FilePrintPic_Action},
        {"FileInfo", &W::_FileInfo_Action},
        {"FileAddtoFavorite", &W::_FileAddtoFavorite_Action},
        {"SlideStart", &W::_SlideStart_Action},
        {"WindowFullScreen", &W::_WindowFullScreen_Action},
        {"ViewToolbar", &W::_ViewToolbar_Action},
        {"ViewGuide", &W::_ViewGuide_Action},
        {"EditSelectNone", &W::_EditSelectNone_Action},
        {"ViewSmall", &W::_ViewSmall_Action},
        {"EditSelectInput", &W::_EditSelectInput_Action},
        {"MPicRefH", &W::_MPicRefH_Action},
        {"MPicRefV", &W::_MPicRefV_Action},
        {"MPicTurnL", &W::_MPicTurnL_Action},
        {"MPicTurnR", &W::_MPicTurnR_Action},
        {"MPicRotateWithAngle", &W::_MPicRotateWithAngle_Action},
        {"MPicResize", &W::_MPicResize_Action},
        {"MPicColorHSV", &W::_MPicColorHSV_Action},
        {"MPicFilterEdit", &W::_MPicFilterEdit_Action},
        {"MPicFilterItem", nullptr, &W::_MPicFilterItem_Action},
        {"MPicPluginItem", nullptr, &W::_MPicPluginItem_Action},
        {"MPicClop", &W::_MPicClop_Action},
        {"MPicLastAction", &W::_MPicLastAction_Action},
        {"MPicCustomCIHSVAdjust", &W::_MPicCustomCIHSVAdjust_Action},
        {"MPicCIColorControls", &W::_MPicCIColorControls_Action},
        {"MPicCIExposureAdjust", &W::_MPicCIExposureAdjust_Action},
        {"MPicCIGammaAdjust", &W::_MPicCIGammaAdjust_Action},
        {"MPicCIGaussianBlur", &W::_MPicCIGaussianBlur_Action},
        {"MPicCIUnsharpMask", &W::_MPicCIUnsharpMask_Action},
        {"MPicCINoiseReduction", &W::_MPicCINoiseReduction_Action},
        {"MPicCIMotionBlur", &W::_MPicCIMotionBlur_Action},
        {"MPicCIZoomBlur", &W::_MPicCIZoomBlur_Action},
        {"MPicCICrystallize", &W::_MPicCICrystallize_Action},
        {"MPicCIBloom", &W::_MPicCIBloom_Action},
        {"MPicCIGloom", &W::_MPicCIGloom_Action},
        {"MPicCIEdges", &W::_MPicCIEdges_Action},
        {"MPicCIPixellate", &W::_MPicCIPixellate_Action},
        {"MPicCIPointillize", &W::_MPicCIPointillize_Action},
        {"MPicCIKaleidoscope", &W::_MPicCIKaleidoscope_Action},
        {"MPicCIEdgeWork", &W::_MPicCIEdgeWork_Action},
        {"MPicCITriangleTitle", &W::_MPicCITriangleTitle_Action},
    };
    return bindings;
}

} // namespace

// Registers the whole table with the handlers of this window's MenuWindow. The entries point to
// members of the base class, so a command that is virtual there still runs the override of the
// actual window.
void WinPictureViewer::AddMenuHandlers() {
    MenuHandlers& handlers = MenuWindow::For(this)->Handlers;
    PictureViewerBaseWindow* w = this; // the handlers live as long as the window
    for (const PicMenuBinding& b : PicMenuBindings()) {
        const QString name = QString::fromLatin1(b.name);
        // The lambdas copy the member pointer into h and do not refer to b, the loop's variable. A
        // list command is handed the index of the chosen item, a plain one takes no argument, and
        // in both cases the command's bool goes back to the caller.
        if (b.indexed) handlers.AddIndexed(name, [w, h = b.indexed](int64_t index) { return (w->*h)(index); });
        else handlers.Add(name, [w, h = b.plain] { return (w->*h)(); });
    }
}

// Gives the names in table order, list commands included, without touching any window state. The
// conversion is the one AddMenuHandlers uses, so the strings compare equal to the registered
// names.
QStringList WinPictureViewer::MenuHandlerNames() {
    QStringList names;
    for (const PicMenuBinding& b : PicMenuBindings()) names << QString::fromLatin1(b.name);
    return names;
}

} // namespace kavio
