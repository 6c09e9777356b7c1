// TLoadPreview: loads the previews of a range of a folder's items, one item
// after the other, and marks each loaded item's cell to be drawn again, so
// its next drawing shows the preview. Runs on a task manager, invisible in
// the progress window, at priority -1. A PDF file gets a preview only while
// FolderViewerMng::ShouldLoadPDF is on.
//
// A stop request (ReqStop) is accepted and acted on before the next item: the
// run returns keeping its folder and the item it reached, and a later run
// goes on from that item ("中断された処理を再開します"). A cancellation, the end
// of the range or a vanished folder drop the folder: a further run returns at
// once. No result is handed back: previews stay cached in their items.
//
// Threads: made on the main thread, run on a worker. The run reads one
// snapshot of the folder's items (KavioFolder::Items), whatever replaces them
// meanwhile; items and cells are thread-safe. The task's own state is atomic
// or guarded; a dropped folder is released on the main thread. Failures of
// the run are logged under "TLoadPreview" and end the run.
#pragma once

#include "core/geometry/MivoRange.h"
#include "model/KavioFolder.h"
#include "tasks/Task.h"

#include <atomic>
#include <mutex>
#include <optional>

namespace kavio {

class TLoadPreview : public Task {
public:
    // The folder may be nullptr. Without a range, the whole folder (1 to its
    // count, listing it now).
    explicit TLoadPreview(KavioFolderRef folder, std::optional<MivoRange> range = std::nullopt);

    QString FullTypeName() const override { return QStringLiteral("TLoadPreview"); }

    // The folder until the run dropped it.
    KavioFolderRef Param_Folder() const;
    const MivoRange& ParamRange() const { return range_; }
    // The item being processed; a stopped run's next item.
    int64_t StartIndex() const { return startIndex_.load(); }
    // A stop was accepted and not yet acted on.
    bool IsStopping() const { return isStopping_.load(); }

protected:
    Variant RunTask(const Variant& param) override;
    bool TaskStopped() override;

private:
    // Runs the range from `from`; false when the run ended early keeping its
    // folder (stopped, or the item was gone).
    bool LoadRange(const KavioFolder::ContentsRef& items, int64_t from);
    void LoadItem(const KavioFileRef& item);
    void DropFolder();

    mutable std::mutex mutex_; // guards folder_
    KavioFolderRef folder_;
    const MivoRange range_;
    std::atomic<int64_t> startIndex_;
    std::atomic<bool> isStopping_{false};
};

} // namespace kavio
