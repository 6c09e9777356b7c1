/*
 * Runs the edits of one tab's picture under that picture's lock. EditStart takes the lock for an
 * owner token, and EditEnd with the same token stores the result and releases it, so each
 * successful EditStart needs its EditEnd. PostTask wraps a task in an executor that refers back to
 * this editor and queues it.
 */
#include "picture/viewer/PictureViewerPictureEditor.h"

#include "core/errors/ErrMng.h"
#include "core/errors/LogMng.h"
#include "viewers/PictureViewerMng.h"
#include "viewers/TPicEditTaskExecutor.h"

namespace kavio {

PictureViewerPictureEditor::PictureViewerPictureEditor(const PictureViewerStatusRef& status) : targetStatus_(status) {}

EditablePictureRef PictureViewerPictureEditor::EditorImg() const {
    const PictureViewerStatusRef status = Status();
    if (!status || !status->File) return nullptr;
    try {
        return status->GetImg();
    } catch (const std::exception& e) {
        LogMng::AddToLog(QStringLiteral("PictureViewerPictureEditor"), QStringLiteral("no picture: ") + ErrMng::MessageOf(e));
        return nullptr;
    }
}

// The picture is read before locking, so an unreadable one is refused without leaving a lock
// behind. Lock has the last word.
bool PictureViewerPictureEditor::EditStart(const LockOwner& owner) {
    const EditablePictureRef img = EditorImg();
    if (!img || img->IsLocked()) return false;
    try {
        if (!img->Picture(false)) return false;
    } catch (const std::exception& e) {
        LogMng::AddToLog(QStringLiteral("PictureViewerPictureEditor"), QStringLiteral("no picture: ") + ErrMng::MessageOf(e));
        return false;
    }
    return img->Lock(owner);
}

bool PictureViewerPictureEditor::EditEnd(const LockOwner& owner, const kavio::Picture& picture) {
    const PictureViewerStatusRef status = Status();
    const EditablePictureRef img = status ? status->Img() : nullptr;
    if (!img || !img->IsOwner(owner)) return false;
    // No result: the lock is released without adding an undo step.
    if (!picture) {
        img->UnLock(owner);
        return false;
    }
    // The undo step is added before the picture is replaced, and the lock goes last because both
    // calls need its owner.
    img->Stack(owner);
    img->ChangePicture(picture, owner);
    {
        std::lock_guard lock(crTaskMutex_);
        crTask_.reset();
    }
    img->UnLock(owner);
    return true;
}

void PictureViewerPictureEditor::PostTask(const std::shared_ptr<PicEditTask>& task) {
    const auto executor = std::make_shared<PictureViewerMng::TPicEditTaskExecutor>(task, shared_from_this());
    {
        std::lock_guard lock(crTaskMutex_);
        // Stored before queuing, so GetCrTask already knows the task when the worker starts it. A
        // later post replaces it.
        crTask_ = executor;
    }
    PictureViewerMng::PostTask(executor);
}

void PictureViewerPictureEditor::UpdateView() {
    const PictureViewerStatusRef status = Status();
    if (!status) return;
    // Redraw moves itself to the main thread, so the worker may call this.
    if (const PictureViewerRef viewer = PictureViewerMng::GetViewerFromStatus(status)) viewer->Redraw(true);
}

kavio::Picture PictureViewerPictureEditor::Picture() {
    const EditablePictureRef img = EditorImg();
    return img ? img->Picture(false) : nullptr;
}

TaskRef PictureViewerPictureEditor::GetCrTask() const {
    std::lock_guard lock(crTaskMutex_);
    return crTask_;
}

} // namespace kavio
