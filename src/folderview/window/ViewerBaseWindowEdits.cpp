// The folder window's picture-edit, Core Image filter, crop and find
// handlers, and the edit entry they share.
#include "folderview/window/ViewerBaseWindow.h"

#include "coreimage/filters/CellFilters.h"
#include "coreimage/filters/ColorFilters.h"
#include "coreimage/filters/EdgeFilters.h"
#include "coreimage/filters/GaussianFilters.h"
#include "coreimage/filters/MotionFilters.h"
#include "coreimage/filters/TileFilters.h"
#include "coreimage/filters/ZbCustomCIHSVAdjust.h"
#include "core/errors/ModMessage.h"
#include "folderview/commands/ViewerInterface.h"
#include "folderview/commands/ofi/ViewerOFIOperations.h"
#include "folderview/panels/single/MivoImgEditor.h"
#include "messages/MC.h"
#include "model/KFList.h"
#include "picture/edit/PictureFilterMenu.h"
#include "picture/edit/TPicEditChangeColor.h"
#include "picture/edit/TPicEditClop.h"
#include "picture/edit/TPicEditFilter.h"
#include "picture/edit/TPicEditReflect.h"
#include "picture/edit/TPicEditResizer.h"
#include "picture/edit/TPicEditRotate.h"
#include "picture/edit/TPicEditTurn.h"
#include "runtime/RuntimeException.h"
#include "runtime/menus/Menus.h"
#include "search/IncrementalFileSearch.h"

namespace kavio {

namespace {

namespace Ops = ViewerOFIOperations;
using Ops::Call;
using EditRef = std::shared_ptr<PicEditTask>;

// The one place where these handlers hand an edit to the command layer. The table entry is looked
// up at each post, so an entry set later is used from the next post on.
bool Post(const ViewerInterfaceRef& vif, const EditRef& task, bool settingFirst) {
    return Call(Ops::Current().PostPicEditTask, "ViewerOFI_PostPicEditTask", vif, task, settingFirst);
}

// Turns a null item into a NilObjectException, so callers can work with a reference. When it
// throws inside a task-making lambda, nothing has been posted yet.
template <class T>
T& NeedItem(const QString& name, int64_t index) {
    T* item = Menus::ItemAs<T>(name, index);
    if (!item) throw NilObjectException(QStringLiteral("No menu item ") + name);
    return *item;
}

} // namespace

// With this default the crop command ends without doing anything, and the Core Image commands pass
// a null editor to their task factory.
MivoImgEditor* ViewerBaseWindow::Event_RequestViewEditor() { return nullptr; }

bool ViewerBaseWindow::EditPictureWithTask(const std::shared_ptr<PicEditTask>& task, bool settingFirst) {
    // The local copy keeps the controller alive during the post, even if the window closes
    // meanwhile and resets vif_.
    const auto vif = vif_;
    if (!vif || !task) return false;
    const KFListRef selection = vif->Selection();
    // A null selection counts as an empty one. PrPostEdit has no such test and leaves the
    // selection to the command behind Post.
    if (!selection || selection->Count() < 1) return false;
    return Post(vif, task, settingFirst);
}

// ---- picture edits on the selection

template <class Make>
bool ViewerBaseWindow::PrPostEdit(Make make, bool settingFirst) {
    const auto vif = vif_;
    // Tested before make() runs, so without a controller no task is built and no menu item is
    // looked up.
    if (!vif) return true;
    // make() may return null, in which case nothing is posted. The result of Post is not passed
    // on: the answer is false whether or not a task was posted.
    if (const EditRef task = make()) Post(vif, task, settingFirst);
    return false;
}

bool ViewerBaseWindow::_MPicColorHSV_Action() {
    // Edits built here without values are posted with settingFirst true. Those whose values the
    // command itself fixes, such as a turn, a reflection or a chosen filter, are posted with
    // false.
    return PrPostEdit([] { return std::make_shared<TPicEditChangeColor>(); }, true);
}

bool ViewerBaseWindow::_MPicFilterEdit_Action() {
    return PrPostEdit([] { return std::make_shared<TPicEditFilter>(); }, true);
}

bool ViewerBaseWindow::_MPicFilterItem_Action(int64_t index) {
    return PrPostEdit(
        [index] {
            // Held in a local so that the raw pointer from filter.get() stays valid while the task
            // is being constructed.
            const PictureFilterRef filter =
                NeedItem<PictureFilterMenu>(QStringLiteral("MPicFilterItem"), index).GetFilter();
            return std::make_shared<TPicEditFilter>(nullptr, filter.get());
        },
        false);
}

bool ViewerBaseWindow::_MPicPluginItem_Action(int64_t index) {
    // The command layer's table makes the plug-in task from the item index; if it returns null,
    // PrPostEdit posts nothing.
    return PrPostEdit([index] { return Call(Ops::Current().NewPluginTask, "NewPluginTask", index); }, true);
}

bool ViewerBaseWindow::_MPicRefH_Action() {
    // The horizontal and vertical handlers use the same task and differ only in which of the two
    // flags is true.
    return PrPostEdit([] { return std::make_shared<TPicEditReflect>(nullptr, true, false); }, false);
}

bool ViewerBaseWindow::_MPicRefV_Action() {
    return PrPostEdit([] { return std::make_shared<TPicEditReflect>(nullptr, false, true); }, false);
}

bool ViewerBaseWindow::_MPicResize_Action() {
    return PrPostEdit([] { return std::make_shared<TPicEditResizer>(); }, true);
}

bool ViewerBaseWindow::_MPicRotateWithAngle_Action() {
    return PrPostEdit([] { return std::make_shared<TPicEditRotate>(); }, true);
}

bool ViewerBaseWindow::_MPicTurnL_Action() {
    // Left and right are one task type told apart by the flag: false here, true in
    // _MPicTurnR_Action.
    return PrPostEdit([] { return std::make_shared<TPicEditTurn>(nullptr, false); }, false);
}

bool ViewerBaseWindow::_MPicTurnR_Action() {
    return PrPostEdit([] { return std::make_shared<TPicEditTurn>(nullptr, true); }, false);
}

// The last posted edit again, with its settings; nothing before the first.
bool ViewerBaseWindow::_MPicLastAction_Action() {
    const auto vif = vif_;
    if (!vif) return true;
    MenuItem* item = Menus::Item(QStringLiteral("MPicLastAction"));
    // A missing menu item is an error, whereas an item whose Tag holds no edit is the normal state
    // before the first one and is passed over below.
    if (!item) throw NilObjectException(QStringLiteral("No menu item MPicLastAction"));
    // The edit object itself is kept in the item's Tag and posted again, not rebuilt, which is why
    // its settings are still there and settingFirst is false.
    if (const EditRef task = item->Tag.ObjectAs<PicEditTask>()) Post(vif, task, false);
    return false;
}

// ---- Core Image filters: the filter's task through the general edit entry

template <class Filter>
bool ViewerBaseWindow::PrCoreImageFilter() {
    // May be null when no single picture is shown; the factory receives it as it is.
    MivoImgEditor* editor = Event_RequestViewEditor();
    const auto filter = std::make_shared<Filter>();
    const EditRef task = Call(Ops::Current().NewCoreImageFilterTask, "NewCoreImageFilterTask", editor, filter);
    // Unlike the edits above, this path needs a selection and returns the result: false without
    // controller, task or selection, otherwise what the post answered. Those tests come after the
    // filter and task are made.
    return EditPictureWithTask(task, true);
}

bool ViewerBaseWindow::_MPicCICrystallize_Action() { return PrCoreImageFilter<ZbCICrystallize>(); }
bool ViewerBaseWindow::_MPicCIBloom_Action() { return PrCoreImageFilter<ZbCIBloom>(); }
bool ViewerBaseWindow::_MPicCIColorControls_Action() { return PrCoreImageFilter<ZbCIColorControls>(); }
bool ViewerBaseWindow::_MPicCIEdges_Action() { return PrCoreImageFilter<ZbCIEdges>(); }
bool ViewerBaseWindow::_MPicCIEdgeWork_Action() { return PrCoreImageFilter<ZbCIEdgeWork>(); }
bool ViewerBaseWindow::_MPicCIExposureAdjust_Action() { return PrCoreImageFilter<ZbCIExposureAdjust>(); }
bool ViewerBaseWindow::_MPicCIGammaAdjust_Action() { return PrCoreImageFilter<ZbCIGammaAdjust>(); }
bool ViewerBaseWindow::_MPicCIGaussianBlur_Action() { return PrCoreImageFilter<ZbCIGaussianBlur>(); }
bool ViewerBaseWindow::_MPicCIGloom_Action() { return PrCoreImageFilter<ZbCIGloom>(); }
bool ViewerBaseWindow::_MPicCIKaleidoscope_Action() { return PrCoreImageFilter<ZbCIKaleidoscope>(); }
bool ViewerBaseWindow::_MPicCIMotionBlur_Action() { return PrCoreImageFilter<ZbCIMotionBlur>(); }
bool ViewerBaseWindow::_MPicCINoiseReduction_Action() { return PrCoreImageFilter<ZbCINoiseReduction>(); }
bool ViewerBaseWindow::_MPicCIPixellate_Action() { return PrCoreImageFilter<ZbCIPixellate>(); }
bool ViewerBaseWindow::_MPicCIPointillize_Action() { return PrCoreImageFilter<ZbCIPointillize>(); }
// The handler's name has to match its menu item, because handlers are bound by item name; the
// filter class is spelled differently.
bool ViewerBaseWindow::_MPicCITriangleTitle_Action() { return PrCoreImageFilter<ZbCITriangleTile>(); }
bool ViewerBaseWindow::_MPicCIUnsharpMask_Action() { return PrCoreImageFilter<ZbCIUnsharpMask>(); }
bool ViewerBaseWindow::_MPicCIZoomBlur_Action() { return PrCoreImageFilter<ZbCIZoomBlur>(); }
bool ViewerBaseWindow::_MPicCustomCIHSVAdjust_Action() { return PrCoreImageFilter<ZbCustomCIHSVAdjust>(); }

// ---- crop: the selection area of the picture shown in the single view

bool ViewerBaseWindow::_MPicClop_Action() {
    MivoImgEditor* editor = Event_RequestViewEditor();
    const auto vif = vif_;
    if (!vif || !editor) return true; // the grid: nothing to crop, nothing shown
    const Coordinates::sRect area = editor->GetSelectionRect();
    // Both sides must be at least 1: an area 0 wide and 40 high brings up the message, while 1 by
    // 1 is accepted.
    if (area.w < 1 || area.h < 1) {
        ModMessage::Msg_ShowMessage(MC::Msg_NoClipAreaErr(), QString(), MC::OK(), QString(), 1);
        return true;
    }
    // Posted directly, without the selection test of EditPictureWithTask. The area drawn in the
    // editor is the edit's only argument, so no settings are asked for first.
    return Post(vif, std::make_shared<TPicEditClop>(area), false);
}

// ---- find: the keyboard focus to the window's search field

bool ViewerBaseWindow::_FileFind_Action() {
    // findChildren searches the whole tree below the window, so the field is found however deeply
    // it is nested. The first match takes the focus.
    for (QWidget* control : findChildren<QWidget*>()) {
        if (auto* search = qobject_cast<IncrementalFileSearch*>(control)) {
            search->setFocus(Qt::ShortcutFocusReason);
            return true;
        }
    }
    // Without a search field the command counts as not handled, which lets the application's
    // handler of that name run.
    return false;
}

} // namespace kavio
