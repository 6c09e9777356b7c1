// TBackupFile: the background task that copies a file beside itself before an
// edit overwrites it: photo.jpg gives photo_old.jpg (notes gives notes_old.),
// or a free variant of that name (photo_old_2.jpg). A file of the backup name
// whose bytes equal the file's already is this backup: nothing is copied.
// The result handed on to the next task of the group is the file itself.
//
// Error codes (ErrorCode; 0 on success): 102 the file is missing and the
// parameter holds no file item; 4 the free name gives no item or is taken;
// 11 the disk or quota is full; 199 no backup after the copy; 2 cancelled.
// Nothing is shown or logged here; a failure stops the task group, so the
// edit never runs on a file whose backup failed.
//
// Threads: made and archived on the caller's thread, run once on a worker;
// ParamF sits behind the task's own mutex. Archive: {"Class:TBackupFile":
// True, "ParamF": native path}, nothing while ParamF is nil; an archive
// without the marker is ignored.
#pragma once

#include "fileops/FileMngError.h"
#include "fileops/TFileTask.h"
#include "runtime/FolderItem.h"

#include <mutex>

namespace kavio {

class TBackupFile : public TFileTask {
public:
    static constexpr int ErrorMissing = 102;
    static constexpr int ErrorNameTaken = FileMngError::Exists;
    static constexpr int ErrorVolumeFull = FileMngError::VolumeFull;
    static constexpr int ErrorNoBackup = 199;

    TBackupFile();  // for archives: no file yet
    explicit TBackupFile(const FolderItem& file);

    QString FullTypeName() const override { return QStringLiteral("TBackupFile"); }

    FolderItem ParamF() const;
    void SetParamF(const FolderItem& file);

    // The backup's name for a file name: body + "_old." + extension.
    static QByteArray BackupName(const QByteArray& name);

protected:
    Variant RunTask(const Variant& param) override;
    DictionaryRef ArchiveTask() const override;
    void InitTaskWithArchive(const DictionaryRef& settings) override;

private:
    // Both plain files (not links, not folders) with the same bytes.
    bool IsSameFile(const FolderItem& first, const FolderItem& second) const;

    mutable std::mutex paramMutex_;  // guards paramF_
    FolderItem paramF_;
};

} // namespace kavio
