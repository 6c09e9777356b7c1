// PictureViewerMng::TPicEditTaskExecutor: runs one picture edit on the
// current picture of one picture-viewer tab and hands the result back to
// the tab. The tab's editor makes one for every edit posted from a picture
// window and queues it on the picture viewers' worker.
//
// Construction (main thread) asks the editor to start an edit with the
// executor as owner of the picture's edit lock; only then is the edit kept.
// A refused executor still runs, as a task that does nothing, and reads 0,
// "" and the blank icon. The lock ends at the latest when the executor goes.
//
// Run (the worker): the tab's current picture goes to the edit. An edit
// that changes the picture it is given (not NOTAttachParam) works on a copy
// (TCopyPicture), so the step it leaves keeps the pixels it had. A picture
// result becomes a new undo step (EditEnd) and the tab is redrawn
// (UpdateView). Without one (failed, cancelled, or not a picture) the edit
// is ended at once without a step, so the tab is free again. An error that
// reaches the executor is logged under "EditTask.TaskName" as "Err:" and the
// message; the edit's own errors are logged by the edit.
//
// Cancel (any thread): cancels the edit and frees the tab. Stop: the edit's
// answer. Progress, state text and icon are the edit's.
#pragma once

#include "tasks/Task.h"
#include "viewers/PictureViewerEditorIF.h"

#include <memory>

namespace kavio {
class PicEditTask;
}

namespace kavio::PictureViewerMng {

class TPicEditTaskExecutor : public Task {
public:
    TPicEditTaskExecutor(const std::shared_ptr<PicEditTask>& editTask, const PictureViewerEditorRef& editor);
    ~TPicEditTaskExecutor() override;

    QString FullTypeName() const override { return QStringLiteral("PictureViewerMng.TPicEditTaskExecutor"); }

    int GetProgress() const override;
    QString GetStates() const override;
    QImage GetIcon() const override;

    // The edit it runs; nullptr when the edit start was refused.
    std::shared_ptr<PicEditTask> EditTask() const { return editTask_; }
    // The owner of the tab picture's edit lock while the edit runs.
    const PictureViewerEditorIF::LockOwner& LockOwner() const { return owner_; }

protected:
    Variant RunTask(const Variant& param) override;
    void TaskCanceled() override;
    bool TaskStopped() override;

private:
    // Both set by the constructor, then only read.
    std::shared_ptr<PicEditTask> editTask_;
    // Held weakly: the tab's editor keeps its executor as its current task.
    std::weak_ptr<PictureViewerEditorIF> editor_;
    PictureViewerEditorIF::LockOwner owner_;
};

} // namespace kavio::PictureViewerMng
