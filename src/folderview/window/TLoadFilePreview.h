// TLoadFilePreview: makes the preview of one visible item of a folder window
// and asks the window, through its controller, to show it: one cell, or the
// whole window for the last task of an update. The item's preview comes from
// the file model (KavioFile::PreviewFolder for a folder while
// FolderViewerMng::ShouldLoadPreviewFolder is on, else KavioFile::Preview at
// the cell's edge times the window's scale); the cell is marked for drawing
// again through its view (KavioFileViewBase::Update).
//
// Status texts: "待機中..." when made, "処理中..." while running, "終了しました" at
// the end, "中止" when the item is missing or gone (nothing is then redrawn,
// nor when no picture could be made). A failure is logged under
// "TLoadPreview" ("読み込み処理においてエラーが発生しました：" + message) and ends
// the task without a redraw. The cancel flag is not consulted: a task that
// has started finishes its item.
//
// Threads: made on the main thread, run on a preview worker (or any thread).
// It touches only its item and its own fields (guarded); it holds the
// controller weakly and reaches it only on the main thread, through a
// posted call (MainThreadCallbackExecutor::Post) that finds the controller
// alive or does nothing. So a worker never holds, and never releases, the
// controller or its window.
#pragma once

#include "model/KavioFile.h"
#include "tasks/Task.h"

#include <memory>
#include <mutex>

namespace kavio {

class ViewerInterface;

class TLoadFilePreview : public Task {
public:
    TLoadFilePreview(KavioFileRef file, std::weak_ptr<ViewerInterface> vif, bool isEntireRedraw, double scale);

    QString FullTypeName() const override { return QStringLiteral("TLoadFilePreview"); }

    // The item until the run let go of it.
    KavioFileRef ParamKF() const;
    // Where the item was when the task was made; kept after the run lets go
    // of the item (for logs and tests: the task may be done at any time).
    const FolderItem& ParamItem() const { return item_; }
    bool ParamIsEntireRedraw() const { return isEntireRedraw_; }
    double ParamScaleFactor() const { return scale_; }
    // Whether the run obtained a picture (and asked for a redraw).
    bool MadePicture() const { return madePicture_.load(); }

protected:
    Variant RunTask(const Variant& param) override;

private:
    // The picture of the item: the folder's composite preview, else its own.
    Picture MakePicture(const KavioFileRef& file) const;
    // Posts the redraw request to the main thread.
    void HandOff(KavioFileRef file) const;
    // Lets go of the item and the controller.
    void DropParams();

    mutable std::mutex mutex_; // guards file_ and vif_
    KavioFileRef file_;
    std::weak_ptr<ViewerInterface> vif_;
    const FolderItem item_;
    const bool isEntireRedraw_;
    const double scale_;
    std::atomic<bool> madePicture_{false};
};

using TLoadFilePreviewRef = std::shared_ptr<TLoadFilePreview>;

} // namespace kavio
