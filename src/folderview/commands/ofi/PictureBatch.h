// PictureBatch: what the in-place conversion and the batch picture edit
// share, so that a batch over many files neither stops at a file it cannot
// use nor writes over a file it did not read:
// - RefusalOf: why a selected file is left out before the run (it cannot be
//   read, or cannot be written over);
// - MakeBatch: the batch group, which goes on past a file that failed, with
//   at its head, on its worker, the look at the selected files that makes
//   its groups (Plan) and a step that asks once before anything is written
//   (Ask), and at its end one message naming every file left out with its
//   reason;
// - FileGroup: the group of one file's steps. It takes the file's identity
//   (device, inode, size, modification time) when it begins, before any step
//   reads the file; its Unchanged step fails when what stands at the path is
//   no longer that file. A failed step notes the file with the true reason.
//
// Threads: the batch is made on the main thread, which asks the selected
// files nothing; its groups are made there from what a worker saw, or by
// its plan on its worker. It runs on one worker (or directly, in tests); a
// group's members run one after another on the thread that runs it, so the
// identity taken at its start is only read after it was taken.
#pragma once

#include "core/errors/LeftOutFiles.h"
#include "runtime/FolderItem.h"
#include "runtime/files/FileIdentity.h"
#include "tasks/TaskGroup.h"

#include <QtCore/QStringList>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace kavio::PictureBatch {

// Error code of the Unchanged step (and of a step that finds the same).
constexpr int ErrorChanged = 130;

// Why `file` cannot take part in a run that reads it and writes over it or
// replaces it: gone, a folder, no plain file, no permission to read it,
// empty, no picture file by its name (viewerOnly: none of the editable
// types; otherwise none of the table's pictures, nor a WebP), locked or
// read-only, or in a folder that takes no new file. Nothing when it can.
std::optional<LeftOutFiles::Why> RefusalOf(const FolderItem& file, bool viewerOnly);

// The lines that name files in a question, one a file (a break in a name
// shows as its mark), at most LeftOutFiles::kShownLines, then "and N more";
// joined by CR.
QString NameLines(const QStringList& names);

class FileGroup : public TaskGroup {
public:
    FileGroup(FolderItem file, std::shared_ptr<LeftOutFiles> leftOut);

    const FolderItem& File() const { return file_; }
    // The file's identity as the group found it when it began (filled then;
    // steps read it while they run).
    std::shared_ptr<const FileIdentity> Identity() const { return identity_; }
    // A step that hands its parameter on, or fails with ErrorChanged when
    // the file is no longer the one the group found.
    TaskRef Unchanged() const;

protected:
    Variant RunTask(const Variant& param) override;
    // After the members, whatever became of them (clean-up).
    virtual void Ended() {}
    // Why the file is left out when `step` (the member that failed) ended
    // with `code`.
    virtual LeftOutFiles::Why WhyFailed(const Task& step, int code) const;

private:
    const FolderItem file_;
    const std::shared_ptr<LeftOutFiles> leftOut_;
    const std::shared_ptr<FileIdentity> identity_ = std::make_shared<FileIdentity>();
};

// Asked on the worker when the batch begins, before any file is touched:
// it may read the files and ask the user (on the main thread); false stops
// the batch whole, nothing written and nothing told.
using Ask = std::function<bool()>;

// Run on the worker when the batch begins, before its other steps: it looks
// at the files, may ask the user (on the main thread) and hands the groups
// to run to `add`, in their order; false stops the batch whole, nothing
// written and nothing told. Meanwhile the progress window shows the batch
// "Preparing...". `canceled` is raised when the user cancels the batch
// meanwhile: from then on the plan asks nothing more and returns false.
using Add = std::function<void(const TaskRef&)>;
using Plan = std::function<bool(const Add& add, const std::atomic<bool>& canceled)>;

// The batch named `name`: `plan` first (when given), then `ask` (when
// given), then the groups added to it (the plan's after those added before
// it runs), one after another, each going on past the one before whatever
// became of it. Once it has ended (and was not stopped), `leftOut` is told,
// under `name`, in one message.
std::shared_ptr<TaskGroup> MakeBatch(const QString& name, std::shared_ptr<LeftOutFiles> leftOut, Ask ask,
                                     Plan plan = nullptr);

// On the worker: when some of `files` hold more than one page (only the
// first is written), asks once, naming them; true when there are none or
// the user goes on. Asks nothing, false, once `canceled` (when given) is
// raised while it reads the files.
bool AskAboutPages(const std::vector<FolderItem>& files, const std::atomic<bool>* canceled = nullptr);

} // namespace kavio::PictureBatch
