/*
 * Walks a numbered range of folder items, loading each preview and refreshing the item's cell,
 * with a position that survives between runs. RunTask takes the folder under the mutex and passes
 * its item snapshot to LoadRange, whose result decides whether the folder is dropped or kept for
 * resuming. Stop requests reach the loop through an atomic flag that is tested between items.
 */
#include "folderview/panels/TLoadPreview.h"

#include "core/errors/ErrMng.h"
#include "core/errors/LogMng.h"
#include "core/threads/MainThreadCallbackExecutor.h"
#include "export/types/FileTypeMng.h"
#include "messages/MC.h"
#include "viewers/FolderViewerMng.h"

#include <algorithm>

namespace kavio {

namespace {

const QString kSender = QStringLiteral("TLoadPreview");

MivoRange WholeFolder(const KavioFolderRef& folder) { return MivoRange(1, folder ? folder->Count() : 0); }

bool IsPDF(const KavioFile& item) {
    const FolderItem file = item.GetFolderItem();
    // The trailing blank is part of the four-character type code, so the comparison needs it.
    return !file.IsNull() && FileTypeMng::GetImgFileMacType(file.NativePath()) == QStringLiteral("PDF ");
}

} // namespace

// Members are initialised in declaration order: range_ reads folder_ after the parameter was moved
// into it, and startIndex_ then reads range_.
TLoadPreview::TLoadPreview(KavioFolderRef folder, std::optional<MivoRange> range)
    : folder_(std::move(folder)), range_(range ? *range : WholeFolder(folder_)), startIndex_(range_.StartPos) {
    SetVisible(false);
    SetTaskPriority(-1);
    SetTaskName(MC::Act_LoadPreview() + QLatin1Char(':') + range_.ToString());
    SetTaskInfo(MC::Waiting_r());
}

KavioFolderRef TLoadPreview::Param_Folder() const {
    std::lock_guard lock(mutex_);
    return folder_;
}

bool TLoadPreview::TaskStopped() {
    isStopping_.store(true);
    return true;
}

Variant TLoadPreview::RunTask(const Variant&) {
    try {
        const KavioFolderRef folder = Param_Folder();
        if (!folder) return Variant();
        if (!folder->Exists()) {
            DropFolder();
            return Variant();
        }
        const int64_t from = std::max(StartIndex(), range_.StartPos);
        // A run stopped before its first item has the same index as a fresh one, so it resumes
        // without this log line.
        if (StartIndex() != range_.StartPos)
            LogMng::AddToLog(kSender, QStringLiteral("中断された処理を再開します"));
        SetTaskName(MC::Act_LoadPreview());
        SetTaskInfo(MC::Running_r());
        // False leaves folder_ and startIndex_ in place, which is all a later run needs to go on.
        if (!LoadRange(folder->Items(), from)) return Variant();
        SetTaskInfo(MC::Finished());
        DropFolder();
    } catch (const std::exception& e) {
        ErrMng::LogError(kSender, QStringLiteral("読み込み処理においてエラーが発生しました：") + ErrMng::MessageOf(e));
    }
    return Variant();
}

bool TLoadPreview::LoadRange(const KavioFolder::ContentsRef& items, int64_t from) {
    const int64_t length = std::max<int64_t>(range_.Length(), 1);
    for (int64_t i = from; i <= range_.EndPos; ++i) {
        // Stored before the stop test, so a stopped run resumes with this item, which has not been
        // loaded yet.
        startIndex_.store(i);
        // Leaves the loop with true, so the caller drops the folder; tested first, a cancellation
        // wins over a pending stop.
        if (IsCanceled()) break;
        if (isStopping_.load()) {
            LogMng::AddToLog(kSender, QStringLiteral("処理の一時停止を受理しました"));
            isStopping_.store(false);
            return false;
        }
        // Item numbers start at 1 while the snapshot is indexed from 0; a number outside the
        // snapshot ends the run before the access below.
        if (i < 1 || i > int64_t(items->size())) return false;
        LoadItem((*items)[size_t(i - 1)]);
        // With a start of 11 and a length of 10, item 15 gives (15 - 11 + 1) * 100 / 10 = 50.
        SetProgress(int(std::clamp<int64_t>((i - range_.StartPos + 1) * 100 / length, 0, 100)));
    }
    return true;
}

void TLoadPreview::LoadItem(const KavioFileRef& item) {
    if (!item) return;
    if (IsPDF(*item) && !FolderViewerMng::ShouldLoadPDF()) return;
    if (!item->Preview(true, true, 1.0)) return;
    if (const KavioFileViewRef cell = item->FileView()) cell->Update();
    if (FolderViewerMng::ShouldCreatePreviewResource()) item->UpdatePICTResource(nullptr);
}

void TLoadPreview::DropFolder() {
    KavioFolderRef dropped;
    {
        std::lock_guard lock(mutex_);
        // Swapping empties folder_ under the lock, and the post below happens after the lock is
        // released.
        dropped.swap(folder_);
    }
    // A folder may own main-thread objects: its last holder lets go there.
    if (dropped && !MainThreadCallbackExecutor::IsMainThread())
        MainThreadCallbackExecutor::Post([dropped = std::move(dropped)]() mutable { dropped.reset(); });
}

} // namespace kavio
