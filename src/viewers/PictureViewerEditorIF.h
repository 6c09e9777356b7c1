// PictureViewerEditorIF: the bridge between one picture-viewer tab and the
// edits made to its picture, as the tab status (GetEditor) and the edit
// executor (PictureViewerMng::TPicEditTaskExecutor) reach it. The picture
// viewer implements it (PictureViewerPictureEditor) and registers its maker
// with PictureViewerMng::SetEditorMaker at start-up; without a maker a tab
// has no editor.
//
// An edit runs under the edit lock of the tab's EditablePicture: EditStart
// takes it for an owner, EditEnd by that owner puts the result into a new
// undo step (or, without a result, only lets the lock go).
//
// Threads: EditStart and PostTask on the main thread; Picture, EditEnd and
// UpdateView also on the picture viewers' worker.
#pragma once

#include "picture/viewer/document/EditablePicture.h"
#include "runtime/Picture.h"
#include "tasks/Task.h"

#include <memory>

namespace kavio {

class PicEditTask;

class PictureViewerEditorIF {
public:
    using LockOwner = EditablePicture::LockOwner;

    virtual ~PictureViewerEditorIF() = default;

    // Locks the tab's picture for the owner; false (quietly) when the tab is
    // gone, has no picture, or the picture is locked already.
    virtual bool EditStart(const LockOwner& owner) = 0;
    // Ends the owner's edit. With a picture: a new undo step holding it, the
    // lock let go, true. Without: only the lock let go, false. False and
    // nothing changed when the owner does not hold the lock.
    virtual bool EditEnd(const LockOwner& owner, const kavio::Picture& picture) = 0;
    // Queues the edit for this tab on the picture viewers' worker.
    virtual void PostTask(const std::shared_ptr<PicEditTask>& task) = 0;
    // Asks the viewer showing the tab to redraw (handed to the main thread).
    virtual void UpdateView() = 0;
    // The tab's current picture; nullptr when there is none.
    virtual kavio::Picture Picture() = 0;
    // The executor of the last posted edit, until an edit ends with a result.
    virtual TaskRef GetCrTask() const = 0;
};
using PictureViewerEditorRef = std::shared_ptr<PictureViewerEditorIF>;

} // namespace kavio
