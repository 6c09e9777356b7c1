// TSideBarPreview: renders the side preview of one file on a worker: the
// style's background at the control's device pixels, with a thumbnail of
// exactly that size fitted and centred on it (never enlarged), unless the
// file is no picture and FolderViewerMng::ShouldSkipViewNonImgThumb is set.
// The thumbnail comes from a fresh KavioFile, so no cache of the window's
// file object is touched. The picture is handed to the control on the main
// thread; the control is held weakly.
//
// A file that fails the basic check when the task is made leaves the task
// unnamed and invisible; when it fails at the run (also deleted meanwhile),
// the task cancels itself and ends with error code 4, handing nothing over.
// Threads: made on the main thread, run on a worker; the file item and the
// output are guarded by the task's mutex (cancellation may come from any
// thread).
#pragma once

#include "folderview/panels/SidePreviewOutput.h"
#include "runtime/FolderItem.h"
#include "style/StyleSnapshot.h"
#include "tasks/Task.h"

#include <mutex>

namespace kavio {

class SideFilePreview;

class TSideBarPreview : public Task {
public:
    static constexpr int ErrorNoFile = 4;

    TSideBarPreview(const FolderItem& file, SideFilePreview* output, const StyleSnapshot& style);

    QString FullTypeName() const override { return QStringLiteral("TSideBarPreview"); }

    int64_t OutWidth() const { return outWidth_; }
    int64_t OutHeight() const { return outHeight_; }
    double OutScaleFactor() const { return outScale_; }

protected:
    Variant RunTask(const Variant& param) override;
    void TaskCanceled() override;

private:
    Picture Render(const FolderItem& item, bool skipNonImages) const;

    mutable std::mutex mutex_; // guards item_ and output_
    FolderItem item_;
    SidePreviewOutput output_;
    StyleSnapshot style_;
    int64_t outWidth_ = 0;
    int64_t outHeight_ = 0;
    double outScale_ = 1.0;
};

} // namespace kavio
