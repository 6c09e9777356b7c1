// TMoveFile: the background task that moves a file to a target item's folder
// under the target's name, or under a free variant of it when that name is
// taken meanwhile (the format conversion gives a converted file its new
// extension this way). Nothing is ever replaced. The result handed on to the
// next task of the group is the moved item at its new place.
//
// Error codes (ErrorCode; 0 on success): 102 the file is missing and the
// parameter holds no file item, or the target is nil or has no folder; 4 the
// free name gives no item or is taken; 6 moved across file systems, but the
// source stays beside its complete copy (it could not be deleted, or it
// changed after it was copied and is kept as it is now); 11 the
// disk or quota is full; 199 nothing at the target after the move; 2
// cancelled. Nothing is shown or logged here.
//
// Threads: made and archived on the caller's thread, run once on a worker;
// the parameters sit behind the task's own mutex. Archive: {"Class:TMoveFile":
// True, "ParamSource", "ParamDest": native paths of those that are set}; an
// archive without the marker is ignored.
#pragma once

#include "fileops/FileMngError.h"
#include "fileops/TFileTask.h"
#include "runtime/FolderItem.h"

#include <mutex>

namespace kavio {

class TMoveFile : public TFileTask {
public:
    static constexpr int ErrorMissing = 102;
    static constexpr int ErrorNameTaken = FileMngError::Exists;
    static constexpr int ErrorSourceLeft = FileMngError::Locked;
    static constexpr int ErrorVolumeFull = FileMngError::VolumeFull;
    static constexpr int ErrorNotMoved = 199;

    TMoveFile();  // for archives: no items yet
    TMoveFile(const FolderItem& source, const FolderItem& destination);

    QString FullTypeName() const override { return QStringLiteral("TMoveFile"); }

    FolderItem ParamSource() const;
    FolderItem ParamDest() const;
    void SetParamSource(const FolderItem& source);
    void SetParamDest(const FolderItem& destination);

protected:
    Variant RunTask(const Variant& param) override;
    DictionaryRef ArchiveTask() const override;
    void InitTaskWithArchive(const DictionaryRef& settings) override;

private:
    mutable std::mutex paramMutex_;  // guards the two items
    FolderItem source_, dest_;
};

} // namespace kavio
