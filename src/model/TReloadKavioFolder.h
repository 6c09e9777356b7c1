// TReloadKavioFolder: the background reload of a folder whose item changed.
// Made on the main thread with the folder (held weakly: a queued reload never
// keeps a closed folder alive), its loader and a copy of its contents; run on
// the shared background manager's worker, where the loader lists the folder
// again, keeping the objects of files that are still there (each told to
// update); then handed to the main thread, which installs the new list with
// SetListedContents (as SetContents(list, true): re-sorted, Changed raised,
// "ContentsChanged" fired), with the path it was listed under and why the
// folder could not be read, if it could not.
//
// The worker never touches the folder's own list; the new list travels to the
// main thread through the main-thread executor's guarded queue. A task
// cancelled before it hands over (a newer change cancels it) hands nothing.
#pragma once

#include "model/KavioFolder.h"
#include "tasks/Task.h"

#include <memory>
#include <mutex>

namespace kavio {

class TReloadKavioFolder : public Task {
public:
    // Main thread only (the folder hands out its contents there); raises
    // NilObjectException for a null folder.
    TReloadKavioFolder(const KavioFolderRef& folder, KavioFolderLoaderRef loader);

    QString FullTypeName() const override { return QStringLiteral("TReloadKavioFolder"); }

    // The list the task holds: the copy it started from, the new listing
    // once it has run.
    KavioFolder::Contents FolderContents() const;

protected:
    Variant RunTask(const Variant& param) override;

private:
    // On the main thread: gives the new list to the folder if it still lives.
    void SetNewContentsToKavioFolder();

    const std::weak_ptr<KavioFolder> paramFolder_;
    const KavioFolderLoaderRef paramLoader_;
    mutable std::mutex contentsMutex_; // guards the three below
    KavioFolder::Contents folderContents_;
    FolderItem listedAs_;
    int listingError_ = 0;
};

} // namespace kavio
