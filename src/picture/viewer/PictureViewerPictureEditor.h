// PictureViewerPictureEditor: the editor of one picture-viewer tab (see
// PictureViewerEditorIF). It opens and closes edits under the edit lock of
// the tab's EditablePicture, puts the result of a finished edit into a new
// undo step, queues the tab's edits on the picture viewers' worker
// (PictureViewerMng::TPicEditTaskExecutor), hands a running edit the tab's
// current picture, and asks the viewer showing the tab to redraw.
//
// One per tab status, made by PictureViewerStatus::GetEditor through the
// maker that PictureViewers::Install registers. It holds its status weakly:
// once the tab is gone EditStart and EditEnd answer false, Picture nullptr,
// and UpdateView does nothing. A refused EditStart is silent.
//
// Threads: EditStart and PostTask on the main thread; Picture, EditEnd and
// UpdateView also on the worker. The edit lock keeps other changes away
// while an edit runs; the current task is guarded.
#pragma once

#include "viewers/PictureViewerEditorIF.h"
#include "viewers/status/PictureViewerStatus.h"

#include <memory>
#include <mutex>

namespace kavio {

class PictureViewerPictureEditor : public PictureViewerEditorIF,
                                   public std::enable_shared_from_this<PictureViewerPictureEditor> {
public:
    explicit PictureViewerPictureEditor(const PictureViewerStatusRef& status);

    // The tab status while it exists.
    PictureViewerStatusRef Status() const { return targetStatus_.lock(); }

    bool EditStart(const LockOwner& owner) override;
    bool EditEnd(const LockOwner& owner, const kavio::Picture& picture) override;
    void PostTask(const std::shared_ptr<PicEditTask>& task) override;
    void UpdateView() override;
    kavio::Picture Picture() override;
    TaskRef GetCrTask() const override;

private:
    // The tab's editable picture; nullptr when the tab is gone, has no file
    // or its picture cannot be read (logged).
    EditablePictureRef EditorImg() const;

    std::weak_ptr<PictureViewerStatus> targetStatus_;
    mutable std::mutex crTaskMutex_; // guards crTask_
    TaskRef crTask_;
};

} // namespace kavio
