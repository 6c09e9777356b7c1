// The clipboard viewer's menu commands, its share of the enabling pass and
// the posting of clipboard edits.
#include "picture/viewer/WinClipboard.h"

#include "folderview/commands/ofi/ViewerOFIOperations.h"
#include "picture/edit/KavioImgSaveMng.h"
#include "picture/edit/PicEditTask.h"
#include "picture/edit/PictureFilterMenu.h"
#include "picture/edit/TCopyPicture.h"
#include "picture/edit/TPicEditChangeColor.h"
#include "picture/edit/TPicEditFilter.h"
#include "picture/edit/TPicEditReflect.h"
#include "picture/edit/TPicEditResizer.h"
#include "picture/edit/TPicEditRotate.h"
#include "picture/edit/TPicEditTurn.h"
#include "picture/viewer/TGetImgFromClipBoard.h"
#include "picture/viewer/TSetImgToClipBoard.h"
#include "runtime/FolderItem.h"
#include "runtime/menus/MenuItem.h"
#include "runtime/menus/MenuWindow.h"
#include "runtime/menus/Menus.h"
#include "tasks/TaskGroup.h"
#include "tasks/TaskMng.h"

#include <QtWidgets/QPlainTextEdit>

namespace kavio {

namespace {

// With a single worker, no two edits of this window run at the same time.
constexpr int kClipTaskThreads = 1;
constexpr int kClipTaskPriority = 5;

// A name the menus do not know is skipped, so the enabling pass also works when an item is absent.
void SetClipMenuEnabled(const char* name, bool enabled) {
    if (MenuItem* item = Menus::Item(QString::fromLatin1(name))) item->setEnabled(enabled);
}

} // namespace

// Binds the menu names to this window's handlers; the constructor runs it before the window is
// shown. Each lambda holds the bare window pointer, so the table must not be used once the window
// is gone.
void WinClipboard::AddMenuHandlers() {
    MenuWindow* menus = MenuWindow::For(this);
    MenuHandlers& h = menus->Handlers;
    h.Add(QStringLiteral("MPicColorHSV"), [this] { return _MPicColorHSV_Action(); });
    // One indexed handler serves a whole run of items; the index tells which one was chosen.
    h.AddIndexed(QStringLiteral("MPicFilterItem"), [this](int64_t index) { return _MPicFilterItem_Action(index); });
    h.Add(QStringLiteral("MPicFilterEdit"), [this] { return _MPicFilterEdit_Action(); });
    h.Add(QStringLiteral("MPicRefH"), [this] { return _MPicRefH_Action(); });
    // Bound as "MpicRefV": names match without regard to letter case.
    h.Add(QStringLiteral("MpicRefV"), [this] { return _MpicRefV_Action(); });
    h.Add(QStringLiteral("MPicResize"), [this] { return _MPicResize_Action(); });
    h.Add(QStringLiteral("MPicRotateWithAngle"), [this] { return _MPicRotateWithAngle_Action(); });
    h.Add(QStringLiteral("MPicTurnL"), [this] { return _MPicTurnL_Action(); });
    h.Add(QStringLiteral("MPicTurnR"), [this] { return _MPicTurnR_Action(); });
    h.Add(QStringLiteral("FileSaveSeve"), [this] { return _FileSaveSeve_Action(); });
    h.Add(QStringLiteral("FileClose"), [this] { return _FileClose_Action(); });
    h.AddIndexed(QStringLiteral("MPicPluginItem"), [this](int64_t index) { return _MPicPluginItem_Action(index); });
    h.Add(QStringLiteral("EditCopy"), [this] { return _EditCopy_Action(); });
    h.Add(QStringLiteral("EditPaste"), [this] { return _EditPaste_Action(); });
    h.Add(QStringLiteral("EditSelectAll"), [this] { return _EditSelectAll_Action(); });
    // Stored rather than run here, so each pass sees the page and picture of that moment.
    menus->Enabler = [this] { Event_EnableMenuItems(); };
}

// Judges by the page shown and the picture of the last refresh; it does not read the clipboard
// itself. The picture commands are only ever switched on here: without a picture they stay as the
// pass found them.
void WinClipboard::Event_EnableMenuItems() {
    SetClipMenuEnabled("EditCopy", false);
    SetClipMenuEnabled("EditPaste", false);
    SetClipMenuEnabled("EditSelectAll", ContentType() == 1);
    SetClipMenuEnabled("FileClose", true);
    if (!clipImg_) return;
    SetClipMenuEnabled("FileSaveSeve", true);
    SetClipMenuEnabled("MPicColorHSV", true);
    // Walks the submenu's present children, so filters added to it later are covered without a
    // change here.
    if (MenuItem* filters = Menus::Item(QStringLiteral("MPicFilter"))) {
        for (int64_t i = 0; i < filters->Count(); ++i) {
            if (MenuItem* item = filters->Child(i)) item->setEnabled(true);
        }
    }
    for (const char* name : {"MPicRefH", "MPicRefV", "MPicTurnL", "MPicTurnR", "MPicRotateWithAngle", "MPicResize"})
        SetClipMenuEnabled(name, true);
    // The plug-in items are the bar's own to enable.
}

// ---------------------------------------------------------------- posting

std::shared_ptr<Task> WinClipboard::PostImgTask(const std::shared_ptr<PicEditTask>& task) {
    // Checked first, so a null task neither creates the manager nor posts a group.
    if (!task) return nullptr;
    if (!tm_) {
        tm_ = TaskMng::Create(kClipTaskThreads, kClipTaskPriority);
        tm_->SetShouldShowTaskViewer(true);
    }
    // No name of its own: the progress window shows ":" and the running
    // member's name.
    auto group = std::make_shared<TaskGroup>();
    // The order of the members is the path of the data, each answer being the next one's
    // parameter: clipboard picture, copy where needed, edited picture, clipboard.
    group->AddTaskToGroup(std::make_shared<TGetImgFromClipBoard>());
    // An edit that changes its input works on a copy of the clipboard's.
    if (!dynamic_cast<const NOTAttachParam*>(task.get())) group->AddTaskToGroup(std::make_shared<TCopyPicture>());
    // The caller's own object joins the group, not a copy, so its settings must be final by now.
    group->AddTaskToGroup(task);
    group->AddTaskToGroup(std::make_shared<TSetImgToClipBoard>());
    // Comes last because the worker may start the group as soon as it is added.
    tm_->AddTask(group);
    return group;
}

// The dialog stores its settings in the task, which is why the same object is posted afterwards.
// The task must not be null, as it is used unchecked; a declined dialog posts nothing.
bool WinClipboard::PostAfterSettings(const std::shared_ptr<PicEditTask>& task) {
    // The dialog previews on the picture shown; the group edits the one on
    // the clipboard when it runs.
    if (!task->OpenSettingWindow(clipImg_)) return false;
    PostImgTask(task);
    return true;
}

// ---------------------------------------------------------------- commands

bool WinClipboard::_MPicColorHSV_Action() {
    // The dialog's result is not passed on: the answer is false after a cancel too, unlike the
    // resize and rotate commands.
    PostAfterSettings(std::make_shared<TPicEditChangeColor>());
    return false;
}

// A missing item, or one without a filter, posts nothing and answers true.
bool WinClipboard::_MPicFilterItem_Action(int64_t index) {
    auto* item = Menus::ItemAs<PictureFilterMenu>(QStringLiteral("MPicFilterItem"), index);
    const PictureFilterRef filter = item ? item->GetFilter() : nullptr;
    if (!filter) return true;
    // The first argument stays null because the group supplies the picture when it runs.
    PostImgTask(std::make_shared<TPicEditFilter>(nullptr, filter.get()));
    return false;
}

bool WinClipboard::_MPicFilterEdit_Action() {
    // Neither picture nor filter is given: the filter is left to the settings dialog.
    return !PostAfterSettings(std::make_shared<TPicEditFilter>(nullptr, nullptr));
}

bool WinClipboard::_MPicRefH_Action() {
    // Exactly one of the two flags is set; the vertical command swaps them.
    PostImgTask(std::make_shared<TPicEditReflect>(nullptr, true, false));
    return false;
}

bool WinClipboard::_MpicRefV_Action() {
    PostImgTask(std::make_shared<TPicEditReflect>(nullptr, false, true));
    return false;
}

// Reverses the helper's result: false once the edit is posted, true when the dialog was declined.
bool WinClipboard::_MPicResize_Action() { return !PostAfterSettings(std::make_shared<TPicEditResizer>()); }

bool WinClipboard::_MPicRotateWithAngle_Action() { return !PostAfterSettings(std::make_shared<TPicEditRotate>()); }

bool WinClipboard::_MPicTurnL_Action() {
    // The flag alone separates the two turns: false here, true for MPicTurnR.
    PostImgTask(std::make_shared<TPicEditTurn>(nullptr, false));
    return false;
}

bool WinClipboard::_MPicTurnR_Action() {
    PostImgTask(std::make_shared<TPicEditTurn>(nullptr, true));
    return false;
}

// Saves the picture of the last refresh, whereas the edits read the clipboard anew. The local
// reference keeps it alive if a refresh resets clipImg_ during the save.
bool WinClipboard::_FileSaveSeve_Action() {
    // Only a picture is saved; the answer is not needed.
    if (const Picture picture = clipImg_) KavioImgSaveMng::SavePictureAs(picture, FolderItem(), QByteArray());
    return false;
}

bool WinClipboard::_FileClose_Action() {
    // Runs closeEvent, which stops the timers and clears the shared instance; Qt deletes the
    // window later, so returning from here is still valid.
    close();
    return false;
}

bool WinClipboard::_MPicPluginItem_Action(int64_t index) {
    namespace Ops = ViewerOFIOperations;
    // The task is made through the operations table, so this code needs no knowledge of the
    // plug-in; a null task answers true and opens no dialog.
    const std::shared_ptr<PicEditTask> task = Ops::Call(Ops::Current().NewPluginTask, "NewPluginTask", index);
    if (!task) return true;
    return !PostAfterSettings(task);
}

// The enabling pass switches this item off; if the command arrives all the same, nothing is done
// and the answer is true.
bool WinClipboard::_EditCopy_Action() { return true; }

bool WinClipboard::_EditPaste_Action() { return true; }

bool WinClipboard::_EditSelectAll_Action() {
    // The page is tested again because a refresh may have changed it since the enabling pass.
    if (ContentType() == 1) efTextView_->selectAll();
    return false;
}

} // namespace kavio
