// ExchangeGroup: the group that converts one picture file in place for the
// format conversion command: open the file, write the picture in the new
// format to a temporary file beside it (an invisible name), rename that file
// without replacing anything to the new name (a name taken meanwhile gets
// the next free variant), sync the folder, then move the original to the
// Trash. The converted
// file takes the original's permission bits and user attributes before its
// rename (runtime/files/FileFacts.h). Names are bytes: the new name is the
// original's bytes with only the extension changed.
//
// The original leaves the folder only once the converted file stands under
// its new name, and only while it is still the file the group read (device,
// inode, size, modification time): a file another program changed meanwhile
// is left as it is and the converted form is not kept. An original whose
// volume has no trash is deleted for good only when the user agreed
// (AskWhereNoTrash); without that it stays beside the converted file.
// Whatever step fails (an unreadable picture, a refused write, a rename the
// file system refuses, a cancel), the original stays byte for byte and the
// temporary file is gone when the group ends; the group ends with the
// failing step's error code and notes the file with why.
//
// Threads: made by the conversion's plan on its worker (Make asks the disk
// for a free temporary name), run once on a worker (or directly, in
// tests). The writer is only read while the group runs.
#pragma once

#include "folderview/commands/ofi/PictureBatch.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <atomic>
#include <memory>
#include <vector>

namespace kavio {

class FileSys;
class KavioGraphicsExporter;

namespace ExchangeGroup {

// Error codes of the finishing step.
constexpr int ErrorNotRenamed = 120; // the converted file could not take a free name
constexpr int ErrorNotTrashed = 121; // converted, but the original could not go to the Trash

class TExchangeGroup : public PictureBatch::FileGroup {
public:
    TExchangeGroup(FolderItem file, FolderItem temporary, std::shared_ptr<LeftOutFiles> leftOut);
    const FolderItem& Temporary() const { return temporary_; }
    // The original may be deleted for good when it cannot go to the Trash.
    void AllowDeletion() { deletion_->store(true); }
    std::shared_ptr<const std::atomic<bool>> Deletion() const { return deletion_; }

protected:
    void Ended() override;
    LeftOutFiles::Why WhyFailed(const Task& step, int code) const override;

private:
    const FolderItem temporary_;
    const std::shared_ptr<std::atomic<bool>> deletion_ = std::make_shared<std::atomic<bool>>(false);
};

// The group for `file` (which must exist) written by `writer` and renamed to
// `newName` (bytes) in the file's folder; named "<body> >> <format>". `sys`:
// the system calls of the rename and the removal (tests); null for the
// kernel's. With `leftOut`, a file that cannot be converted is noted there
// with its reason.
std::shared_ptr<TExchangeGroup> Make(const FolderItem& file, const QByteArray& newName,
                                     const std::shared_ptr<KavioGraphicsExporter>& writer, const QString& body,
                                     const QString& format, FileSys* sys = nullptr,
                                     std::shared_ptr<LeftOutFiles> leftOut = nullptr);

// The name a converted `file` takes: its name's bytes up to the last period
// (the whole name when there is none, or only a leading one), then "." and
// `extension`.
QByteArray NewName(const FolderItem& file, const QString& extension);

// On the worker, before the groups run: the originals that have no trash to
// go to are named in one question; when the user goes on they may be deleted
// for good. False when the user stops, or (nothing asked) once `canceled`
// (when given) is raised while it looks at the volumes.
bool AskWhereNoTrash(const std::vector<std::shared_ptr<TExchangeGroup>>& groups,
                     const std::atomic<bool>* canceled = nullptr);

// Every temporary file of a group for `file` starts with this: "." + the
// file's name + ".convert-" (tests look for leftovers); this process's tag
// follows (files::TemporaryName), so that what a killed run leaves is
// removed by a later start.
QByteArray TemporaryPrefix(const FolderItem& file);

} // namespace ExchangeGroup
} // namespace kavio
