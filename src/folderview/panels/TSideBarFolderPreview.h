// TSideBarFolderPreview: renders the side preview of a folder on a worker:
// the style's background at the control's device pixels, a header with the
// folder's icon (32 points at (10, 10)) and its item count ("<n>項目" at
// x 50, baseline 30), and below it a grid of the folder's first items as
// file cells (80 x 80 points, 60-point pictures made now when not loaded),
// as many as fit: (width - 10) / 80 columns by (height - 60) / 80 rows,
// cells placed edge to edge and centred. Drawing is in points on a painter
// scaled by the control's scale factor.
//
// The folder object is made from its item on the worker, by
// KavioFolderMng::NewKavioFolder: the main thread asks its disk nothing.
// Without a folder item or a control the run does nothing. Any failure
// while the folder is made, listed or drawn is caught: error code 10000,
// nothing handed over. The picture goes to the control on the main thread;
// the control is held weakly. Style values (the preview's and the cells') come as
// snapshots taken on the main thread.
//
// Threads: made on the main thread, run on a worker.
#pragma once

#include "folderview/panels/SidePreviewOutput.h"
#include "model/KavioFolder.h"
#include "style/StyleSnapshot.h"
#include "tasks/Task.h"

namespace kavio {

class SideFilePreview;

class TSideBarFolderPreview : public Task {
public:
    static constexpr int ErrorFailed = 10000;
    static constexpr int kPitch = 80;

    TSideBarFolderPreview(const FolderItem& folder, SideFilePreview* output, const StyleSnapshot& style,
                          const StyleSnapshot& cellStyle);

    QString FullTypeName() const override { return QStringLiteral("TSideBarFolderPreview"); }

    int64_t OutWidth() const { return output_.width; }
    int64_t OutHeight() const { return output_.height; }
    double OutScaleFactor() const { return output_.scale; }

protected:
    Variant RunTask(const Variant& param) override;

private:
    Picture Render(KavioFolder& folder);

    const FolderItem folder_;
    const SidePreviewOutput output_;
    const StyleSnapshot style_;
    const StyleSnapshot cellStyle_;
};

} // namespace kavio
