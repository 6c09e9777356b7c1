/*
 * Runs one edit from lock to release. The constructor takes the editor's lock, RunTask feeds the
 * picture to the edit and returns the result through EditEnd, and TaskCanceled can release the
 * lock earlier. The same owner_ goes to EditStart and every EditEnd.
 */
#include "viewers/TPicEditTaskExecutor.h"

#include "core/errors/ErrMng.h"
#include "messages/MC.h"
#include "picture/edit/PicEditTask.h"
#include "picture/edit/TCopyPicture.h"

namespace kavio::PictureViewerMng {

namespace {

const QString kExecutorErrSender = QStringLiteral("EditTask.TaskName");

// The picture the edit may change: a copy for an edit that works on its
// input in place; nullptr when no copy could be made.
Picture ExecutorInputFor(const PicEditTask& edit, const Picture& picture) {
    // A null picture is passed on as it is, and RunTask then skips the edit.
    if (!picture || dynamic_cast<const NOTAttachParam*>(&edit)) return picture;
    TCopyPicture copy;
    return copy.Run(Variant(picture)).ObjectAs<PictureObject>();
}

} // namespace

TPicEditTaskExecutor::TPicEditTaskExecutor(const std::shared_ptr<PicEditTask>& editTask,
                                           const PictureViewerEditorRef& editor)
    : editor_(editor), owner_(std::make_shared<int>(0)) {
    SetTaskInfo(MC::Waiting_r());
    if (editTask) SetTaskName(editTask->TaskName());
    // editTask_ also records that EditStart succeeded: the other methods test it first, so a
    // refused executor never calls EditEnd.
    if (editor && editor->EditStart(owner_)) editTask_ = editTask;
}

TPicEditTaskExecutor::~TPicEditTaskExecutor() = default;

int TPicEditTaskExecutor::GetProgress() const { return editTask_ ? editTask_->GetProgress() : 0; }

QString TPicEditTaskExecutor::GetStates() const { return editTask_ ? editTask_->GetStates() : QString(); }

QImage TPicEditTaskExecutor::GetIcon() const { return editTask_ ? editTask_->GetIcon() : QImage(); }

Variant TPicEditTaskExecutor::RunTask(const Variant&) {
    if (!editTask_) return Variant();
    // Holds the editor alive until the run ends.
    const PictureViewerEditorRef editor = editor_.lock();
    if (!editor) return Variant();
    Picture result;
    // Copying and editing are both inside the try, so after a std::exception result stays null and
    // EditEnd still runs.
    try {
        const Picture input = ExecutorInputFor(*editTask_, editor->Picture());
        if (input) result = editTask_->Run(Variant(input)).ObjectAs<PictureObject>();
    } catch (const std::exception& e) {
        ErrMng::LogError(kExecutorErrSender, QStringLiteral("Err:") + ErrMng::MessageOf(e));
    }
    if (result) {
        // The result is handed over before the redraw is asked for.
        editor->EditEnd(owner_, result);
        editor->UpdateView();
    } else {
        editor->EditEnd(owner_, nullptr); // frees the tab at once
    }
    return Variant();
}

void TPicEditTaskExecutor::TaskCanceled() {
    if (!editTask_) return;
    editTask_->ReqCancel();
    if (const PictureViewerEditorRef editor = editor_.lock()) editor->EditEnd(owner_, nullptr);
}

bool TPicEditTaskExecutor::TaskStopped() { return editTask_ && editTask_->ReqStop(); }

} // namespace kavio::PictureViewerMng
