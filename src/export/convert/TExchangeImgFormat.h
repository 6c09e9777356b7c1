// TExchangeImgFormat: the background task of a batch conversion. It writes a
// copy of each listed picture file in the writer's format into the
// destination folder (or into the file's own folder when the destination has
// gone), named by the file's name without its extension, the task's
// extension and a number when that name is taken. The sources stay as they
// are.
//
// Work: files are decoded and encoded in parallel, about one per core, with
// never more pictures in memory than workers. Each copy is written to a
// temporary file beside its target (an invisible name) and then renamed,
// never replacing anything, to the first free name; names are claimed in
// list order (a.png and a.gif converted to JPEG beside a.jpg give a_2.jpg and
// a_3.jpg), and the folder is synced. A failed write or rename removes the
// temporary file; one a killed run leaves carries this process's tag
// (files::TemporaryName) and is removed by a later start, so the copies
// there are those that took their names, a run of the list from its start.
// A copy takes its source's permission bits (runtime/files/FileFacts.h).
//
// Progress: trunc(i / n x 100) after the file at index i is done, in list
// order; 100 at the end. A cancel stops before the next file: files written
// stay, nothing half-made is left.
//
// Files are opened and named by the bytes of their names: a name that is
// not UTF-8 converts too, and its copy keeps those bytes.
//
// Failures: no files (all gone) or no writer: error flag, code 4, nothing
// written. A source that gives no picture (empty, not a picture, too large)
// and a copy that could not be written (full disk, refused) are logged and
// left out, each with its reason (LeftOut()); the task then ends with its
// error flag and code ErrorNotWritten when a copy could not be written, else
// ErrorLeftOut. NotWritten() tells how many copies could not be written.
//
// Threads: made on the main thread, run once by a task manager's worker,
// which runs the per-file workers; progress, counts and flags are atomics.
#pragma once

#include "core/errors/LeftOutFiles.h"
#include "core/lists/FList.h"
#include "runtime/FolderItem.h"
#include "tasks/Task.h"

#include <QtCore/QString>
#include <memory>

namespace kavio {

class FileSys;
class KavioGraphicsExporter;

class TExchangeImgFormat : public Task {
public:
    static constexpr int ErrorNoInput = 4;
    static constexpr int ErrorNotWritten = 5;
    static constexpr int ErrorLeftOut = 6;

    // Keeps the parameters only when files, a writer and a destination are
    // given, asking the disk nothing; the run ends with ErrorNoInput without
    // them, or when the destination is gone or cannot be written to then.
    // The list and the writer are copied.
    TExchangeImgFormat(const FList* files, const std::shared_ptr<KavioGraphicsExporter>& writer,
                       const FolderItem& destination, const QString& extension);
    ~TExchangeImgFormat() override;

    QString FullTypeName() const override { return QStringLiteral("TExchangeImgFormat"); }

    // Copies that could not be written (not counting sources that gave no picture).
    int NotWritten() const;
    // The files left out and why, shared with whoever reports them after the task.
    std::shared_ptr<const LeftOutFiles> LeftOut() const { return leftOut_; }
    // A file left out before the run (not taken into the job), told first
    // with the run's own. Before the task is queued.
    void LeaveOut(const QString& displayName, LeftOutFiles::Why why) { leftOut_->Add(displayName, why); }
    // How many files are decoded and encoded at once (default: one per core this process may use).
    void SetWorkerCount(int workers) { workers_ = workers; }
    // The system calls of the final rename (tests); null for the kernel's.
    void SetFileSys(FileSys* sys) { sys_ = sys; }

protected:
    Variant RunTask(const Variant& param) override;

private:
    struct Prepared;
    Prepared Prepare(const FolderItem& file);
    // Renames the prepared copy to its free name; false when it could not.
    bool Claim(const Prepared& p);

    bool hasParams_ = false;
    FList files_;
    std::shared_ptr<KavioGraphicsExporter> writer_;
    FolderItem folder_;
    QString extension_;
    int workers_ = 0;
    FileSys* sys_ = nullptr;
    std::shared_ptr<LeftOutFiles> leftOut_ = std::make_shared<LeftOutFiles>();
};

} // namespace kavio
