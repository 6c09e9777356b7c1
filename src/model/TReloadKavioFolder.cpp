/*
 * Relists a folder in steps on two threads. The constructor copies the folder's contents, RunTask
 * has the loader list the item again and stores list, item and error together under
 * contentsMutex_, then posts SetNewContentsToKavioFolder, which passes them to the folder. Both
 * later steps lock the weak folder reference anew and do nothing more when the folder is gone.
 */
#include "model/TReloadKavioFolder.h"

#include "core/errors/LogMng.h"
#include "core/threads/MainThreadCallbackExecutor.h"
#include "core/threads/WeakCall.h"
#include "messages/MC.h"

namespace kavio {

TReloadKavioFolder::TReloadKavioFolder(const KavioFolderRef& folder, KavioFolderLoaderRef loader)
    : paramFolder_(folder), paramLoader_(loader ? std::move(loader) : KavioFolderLoader::CreateDefault()) {
    SetTaskName(MC::FillMsg(MC::Task_Update(), MC::Folder()));
    if (!folder) throw NilObjectException(QStringLiteral("TReloadKavioFolder: no folder"));
    folderContents_ = folder->GetContentsCopy();
}

KavioFolder::Contents TReloadKavioFolder::FolderContents() const {
    std::lock_guard lock(contentsMutex_);
    return folderContents_;
}

Variant TReloadKavioFolder::RunTask(const Variant& param) {
    (void)param;
    SetTaskInfo(MC::Running_r());
    FolderItem item;
    {
        const KavioFolderRef folder = paramFolder_.lock();
        if (!folder) {
            LogMng::AddToLog(QStringLiteral("TReloadKavioFolder"), QStringLiteral("Target folder already closed."));
            return Variant();
        }
        if (!folder->Exists()) return Variant();
        item = folder->TrueFolderItem();
        // The folder is not held while the worker lists: closing it meanwhile
        // drops it.
    }
    int error = 0;
    // contentsMutex_ is held only while FolderContents copies the list, not while the loader
    // works.
    KavioFolder::Contents fresh = paramLoader_->ReloadAsKavioFile(item, FolderContents(), &error);
    // A task cancelled by now stores nothing and keeps the list it started from.
    if (IsCanceled()) return Variant();
    {
        std::lock_guard lock(contentsMutex_);
        folderContents_ = std::move(fresh);
        listedAs_ = item;
        listingError_ = error;
    }
    auto self = std::static_pointer_cast<TReloadKavioFolder>(shared_from_this());
    MainThreadCallbackExecutor::Post(WeakCall(self, [](const std::shared_ptr<TReloadKavioFolder>& task) {
        task->SetNewContentsToKavioFolder();
    }));
    return Variant();
}

void TReloadKavioFolder::SetNewContentsToKavioFolder() {
    const KavioFolderRef folder = paramFolder_.lock();
    if (!folder) return;
    FolderItem listedAs;
    int error = 0;
    {
        std::lock_guard lock(contentsMutex_);
        listedAs = listedAs_;
        error = listingError_;
    }
    // FolderContents locks contentsMutex_ itself, so it must run after the block above has
    // released it: one thread may not lock a std::mutex twice.
    folder->SetListedContents(FolderContents(), listedAs, error);
}

} // namespace kavio
