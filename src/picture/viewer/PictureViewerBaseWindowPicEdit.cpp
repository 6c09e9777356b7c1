// The picture window's edits of the current tab's picture: reflect, turn,
// rotate, resize, colour, convolution filters, plug-ins, the Core Image
// filters (posted to the tab's editor), the crop (made at once) and the
// repeat of the application's last edit.
//
// What is posted works on the picture the editor hands it when it runs, and
// a Core Image filter on the selection taken when the command was given: the
// window's view only shows the dialog's preview. The last action is a copy
// of the settings without a picture or view, and every repeat posts a copy
// of its own, so tabs never share one task's progress or cancel state.
#include "picture/viewer/PictureViewerBaseWindow.h"

#include "core/errors/ErrMng.h"
#include "core/errors/LogMng.h"
#include "coreimage/filters/CellFilters.h"
#include "coreimage/filters/ColorFilters.h"
#include "coreimage/filters/EdgeFilters.h"
#include "coreimage/filters/GaussianFilters.h"
#include "coreimage/filters/MotionFilters.h"
#include "coreimage/filters/TPicEditCoreImageFilter.h"
#include "coreimage/filters/TileFilters.h"
#include "coreimage/filters/ZbCustomCIHSVAdjust.h"
#include "folderview/commands/ofi/ViewerOFIOperations.h"
#include "folderview/panels/single/MivoImgViewEdit.h"
#include "picture/edit/PictureFilterMenu.h"
#include "picture/edit/TPicEditChangeColor.h"
#include "picture/edit/TPicEditClop.h"
#include "picture/edit/TPicEditFilter.h"
#include "picture/edit/TPicEditReflect.h"
#include "picture/edit/TPicEditResizer.h"
#include "picture/edit/TPicEditRotate.h"
#include "picture/edit/TPicEditTurn.h"
#include "picture/viewer/PictureViewerInterface.h"
#include "runtime/menus/MenuItem.h"
#include "runtime/menus/Menus.h"


namespace kavio {

namespace {

using PicEditRef = std::shared_ptr<PicEditTask>;

// The tab's current picture; none without a file, or when it cannot be read
// (told to the developer log).
Picture PicEditCurrentPicture(const PictureViewerStatusRef& tab) {
    if (!tab->File) return nullptr;
    try {
        return tab->GetImg()->Picture(false);
    } catch (const std::exception& e) {
        LogMng::AddToLog(QStringLiteral("PictureViewerBaseWindow"), QStringLiteral("no picture: ") + ErrMng::MessageOf(e));
        return nullptr;
    }
}

MenuItem* PicEditLastActionItem() { return Menus::Item(QStringLiteral("MPicLastAction")); }

// A copy of the edit's settings for the last action: no picture, no view.
void PicEditStoreLastAction(const PicEditTask& task) {
    MenuItem* item = PicEditLastActionItem();
    if (!item) return;
    if (const PicEditRef copy = std::dynamic_pointer_cast<PicEditTask>(task.CopyForFile())) item->Tag = Variant(copy);
}

} // namespace

void PictureViewerBaseWindow::PostPicEdit(const std::shared_ptr<PicEditTask>& task, bool withSettings) {
    if (!task) return;
    const PictureViewerStatusRef tab = CurrentStatus();
    const Picture picture = PicEditCurrentPicture(tab);
    if (!picture) return;
    if (withSettings && !task->OpenSettingWindow(picture)) return;
    const PictureViewerEditorRef editor = tab->GetEditor();
    if (!editor) return;
    editor->PostTask(task);
    PicEditStoreLastAction(*task);
}

bool PictureViewerBaseWindow::_MPicRefH_Action() {
    PostPicEdit(std::make_shared<TPicEditReflect>(nullptr, true, false), false);
    return true;
}

bool PictureViewerBaseWindow::_MPicRefV_Action() {
    PostPicEdit(std::make_shared<TPicEditReflect>(nullptr, false, true), false);
    return true;
}

bool PictureViewerBaseWindow::_MPicTurnL_Action() {
    PostPicEdit(std::make_shared<TPicEditTurn>(nullptr, false), false);
    return true;
}

bool PictureViewerBaseWindow::_MPicTurnR_Action() {
    PostPicEdit(std::make_shared<TPicEditTurn>(nullptr, true), false);
    return true;
}

bool PictureViewerBaseWindow::_MPicRotateWithAngle_Action() {
    PostPicEdit(std::make_shared<TPicEditRotate>(), true);
    return true;
}

bool PictureViewerBaseWindow::_MPicResize_Action() {
    PostPicEdit(std::make_shared<TPicEditResizer>(), true);
    return true;
}

bool PictureViewerBaseWindow::_MPicColorHSV_Action() {
    PostPicEdit(std::make_shared<TPicEditChangeColor>(), true);
    return true;
}

bool PictureViewerBaseWindow::_MPicFilterEdit_Action() {
    PostPicEdit(std::make_shared<TPicEditFilter>(), true);
    return true;
}

bool PictureViewerBaseWindow::_MPicFilterItem_Action(int64_t index) {
    const auto* item = Menus::ItemAs<PictureFilterMenu>(QStringLiteral("MPicFilterItem"), index);
    const PictureFilterRef filter = item ? item->GetFilter() : nullptr;
    if (!filter) return true;
    PostPicEdit(std::make_shared<TPicEditFilter>(nullptr, filter.get()), false);
    return true;
}

bool PictureViewerBaseWindow::_MPicPluginItem_Action(int64_t index) {
    namespace Ops = ViewerOFIOperations;
    // Nothing until the plug-ins register their task maker.
    if (!Ops::Current().NewPluginTask) return true;
    if (const PicEditRef task = Ops::Current().NewPluginTask(index)) PostPicEdit(task, true);
    return true;
}

// ---------------------------------------------------------------- crop

bool PictureViewerBaseWindow::_MPicClop_Action() {
    const std::shared_ptr<PictureViewerInterface> vif = vif_;
    if (!vif) return true;
    const PictureViewerStatusRef tab = CurrentStatus();
    if (!PicEditCurrentPicture(tab)) return true;
    const Coordinates::sRect sel = tab->Selection;
    if (sel.w < 1 || sel.h < 1) return true;
    const PictureViewerEditorRef editor = tab->GetEditor();
    // The window holds the lock while it crops; it ends with this token.
    const PictureViewerEditorIF::LockOwner owner = std::make_shared<int>(0);
    if (!editor || !editor->EditStart(owner)) return true;
    const Picture current = editor->Picture();
    // The crop edit's own pixels: alpha and 16-bit pixels come along.
    TPicEditClop clop(sel);
    const Picture cropped = clop.Run(Variant(current)).ObjectAs<PictureObject>();
    if (cropped) {
        cropped->SetHorizontalResolution(current->HorizontalResolution());
        cropped->SetVerticalResolution(current->VerticalResolution());
    }
    editor->EditEnd(owner, cropped);
    if (!cropped) return true;
    tab->Selection.x = 0;
    tab->Selection.y = 0;
    vif->Redraw();
    return true;
}

// ---------------------------------------------------------------- repeat

bool PictureViewerBaseWindow::_MPicLastAction_Action() {
    const PictureViewerStatusRef tab = CurrentStatus();
    MenuItem* item = PicEditLastActionItem();
    const PicEditRef stored = item ? item->Tag.ObjectAs<PicEditTask>() : nullptr;
    if (!stored) return true;
    if (!PicEditCurrentPicture(tab)) return true;
    PicEditRef task;
    if (const auto filter = std::dynamic_pointer_cast<TPicEditCoreImageFilter>(stored)) {
        // The stored filter and inputs on this tab's selection of now.
        const auto copy = std::dynamic_pointer_cast<TPicEditCoreImageFilter>(filter->CopyForFile());
        if (copy) task = std::make_shared<TPicEditCoreImageFilter>(nullptr, copy->ParamFilter(), tab->Selection, nullptr);
    } else {
        task = std::dynamic_pointer_cast<PicEditTask>(stored->Copy());
    }
    const PictureViewerEditorRef editor = tab->GetEditor();
    if (task && editor) editor->PostTask(task);
    return true;
}

// ---------------------------------------------------------------- Core Image filters

bool PictureViewerBaseWindow::ExecCIFilter(const std::shared_ptr<ZbCoreImage::ZbCIFilter>& filter) {
    MivoImgViewEdit* view = RequestViewEditor();
    if (!view || !view->Image()) return false;
    const PictureViewerStatusRef tab = CurrentStatus();
    const Coordinates::sRect sel = tab->Selection;
    const auto task = std::make_shared<TPicEditCoreImageFilter>(PicEditCurrentPicture(tab), filter, sel, view);
    if (!task->OpenSettingWindow()) return false;
    // The dialog may have outlived the tab or the window.
    const PictureViewerStatusRef now = CurrentStatus();
    const PictureViewerEditorRef editor = now == tab ? tab->GetEditor() : nullptr;
    if (!editor) return false;
    // What runs is the filter and the selection of now, on the picture the
    // editor hands it.
    const auto posted = std::dynamic_pointer_cast<PicEditTask>(task->CopyForFile());
    if (!posted) return false;
    editor->PostTask(posted);
    PicEditStoreLastAction(*task);
    return true;
}

template <class Filter>
bool PictureViewerBaseWindow::PrCIFilter() {
    return ExecCIFilter(std::make_shared<Filter>());
}

bool PictureViewerBaseWindow::_MPicCustomCIHSVAdjust_Action() { return PrCIFilter<ZbCustomCIHSVAdjust>(); }
bool PictureViewerBaseWindow::_MPicCIColorControls_Action() { return PrCIFilter<ZbCIColorControls>(); }
bool PictureViewerBaseWindow::_MPicCIExposureAdjust_Action() { return PrCIFilter<ZbCIExposureAdjust>(); }
bool PictureViewerBaseWindow::_MPicCIGammaAdjust_Action() { return PrCIFilter<ZbCIGammaAdjust>(); }
bool PictureViewerBaseWindow::_MPicCIGaussianBlur_Action() { return PrCIFilter<ZbCIGaussianBlur>(); }
bool PictureViewerBaseWindow::_MPicCIUnsharpMask_Action() { return PrCIFilter<ZbCIUnsharpMask>(); }
bool PictureViewerBaseWindow::_MPicCINoiseReduction_Action() { return PrCIFilter<ZbCINoiseReduction>(); }
bool PictureViewerBaseWindow::_MPicCIMotionBlur_Action() { return PrCIFilter<ZbCIMotionBlur>(); }
bool PictureViewerBaseWindow::_MPicCIZoomBlur_Action() { return PrCIFilter<ZbCIZoomBlur>(); }
bool PictureViewerBaseWindow::_MPicCICrystallize_Action() { return PrCIFilter<ZbCICrystallize>(); }
bool PictureViewerBaseWindow::_MPicCIBloom_Action() { return PrCIFilter<ZbCIBloom>(); }
bool PictureViewerBaseWindow::_MPicCIGloom_Action() { return PrCIFilter<ZbCIGloom>(); }
bool PictureViewerBaseWindow::_MPicCIEdges_Action() { return PrCIFilter<ZbCIEdges>(); }
bool PictureViewerBaseWindow::_MPicCIPixellate_Action() { return PrCIFilter<ZbCIPixellate>(); }
bool PictureViewerBaseWindow::_MPicCIPointillize_Action() { return PrCIFilter<ZbCIPointillize>(); }
bool PictureViewerBaseWindow::_MPicCIKaleidoscope_Action() { return PrCIFilter<ZbCIKaleidoscope>(); }
bool PictureViewerBaseWindow::_MPicCIEdgeWork_Action() { return PrCIFilter<ZbCIEdgeWork>(); }
bool PictureViewerBaseWindow::_MPicCITriangleTitle_Action() { return PrCIFilter<ZbCITriangleTile>(); }

} // namespace kavio
