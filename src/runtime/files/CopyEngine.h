// CopyEngine: the one engine behind every copy and move of files and folders
// (FolderItem::CopyFileTo, CopyTreeTo and MoveTo, the task that backs up a
// file, the copy and move executor). One engine is one batch: any number of
// Copy and Move calls, then Finish.
//
// What it promises:
// - Nothing is replaced: a target that exists gives EEXIST, also one that
//   appears while copying.
// - A file is written without a name (O_TMPFILE) in the target folder and
//   linked into place when complete; where the file system makes no file
//   without a name, it is written, as a folder copied whole is, under a
//   temporary dot name (".kavio-copy-...", NewFile's TemporaryName) and
//   renamed into place when complete. A failure or a cancel removes it, so
//   a target is there whole or not at all; what a killed run leaves under
//   such a name is removed by a later start (Leftovers.h).
// - Links are copied as links and never followed; plain files, links and
//   folders are copied; other kinds (devices, sockets, pipes) give ENOTSUP.
// - The permission bits, the access and modification times (nanoseconds) and
//   the user extended attributes (user.xdg.tags, user.xdg.comment, ...) go
//   with files and folders; a folder gets its own once it is filled. An
//   attribute the target refuses is noted (CopyProgress::Note), not fatal.
// - Data goes by FICLONE where the file systems share blocks, else by
//   copy_file_range in chunks, else by read and write; progress and cancel
//   are looked at between chunks.
// - Copies are not flushed file by file: Flush (and Finish) flush each target
//   file system once (syncfs). A move is a rename; across file systems the
//   item is copied into place and its source is deleted only by Flush, after
//   the flush succeeded, so no source goes before its copy is on disk.
//   A cancel leaves each item moved or untouched.
// - Flush deletes of such a source only what was copied and is still as it
//   was copied (device, inode, size, modification and change times): a file
//   edited or replaced after its copy, or added to a moved folder, stays in
//   its place with the folders that hold it; that source is then listed in
//   SourcesLeft and Flush answers ENOTEMPTY. Nothing is lost either way.
// - Every item moved is told to ItemMoves: a rename at once, a move across
//   file systems once Flush has deleted its source.
//
// Results are errno values: 0 done, EEXIST target taken, ENOENT source
// missing, EINVAL (nil items, a folder into itself), EXDEV (a move across file
// systems that was not allowed), ECANCELED (cancelled), or the system's own
// failure (ENOSPC, EDQUOT, EACCES, EPERM, EROFS, EIO, ...). FileErrors maps
// them onto the runtime's codes.
//
// Threads: one engine is used by one thread at a time; the progress sink is
// read from any thread. Ownership: the engine does not own the sink or the
// system calls handed in; both must outlive it.
#pragma once

#include "runtime/FolderItem.h"

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace kavio {

class CopyProgress;
class FileSys;
namespace copyengine {
class Copier;
struct Plan;
}

class CopyEngine {
public:
    // progress: null for a private sink; sys: null for the kernel's calls.
    explicit CopyEngine(CopyProgress* progress = nullptr, FileSys* sys = nullptr);
    // Finishes the batch (Finish) when the caller did not.
    ~CopyEngine();
    CopyEngine(const CopyEngine&) = delete;
    CopyEngine& operator=(const CopyEngine&) = delete;

    // Counts the items and bytes of the sources (folders with everything in
    // them, links not followed) into the progress totals now, so that the
    // totals hold the whole batch from its start. Copy and Move do not count
    // an announced source again. Unreadable sources count as one item.
    void Announce(const QList<FolderItem>& sources);

    // Copies the source (a folder with everything in it) to the target, which
    // must not exist and whose folder must.
    int Copy(const FolderItem& source, const FolderItem& target);
    // Moves the source to the target without replacing. Across file systems
    // (EXDEV) the source is copied into place and deleted by Flush, unless
    // acrossVolumes is false (then EXDEV and nothing changes).
    int Move(const FolderItem& source, const FolderItem& target, bool acrossVolumes = true);

    // Flushes every target file system written to since the last flush, then
    // deletes the sources of the moves across file systems (what of them was
    // copied and is unchanged). 0, or the first failure: a failed flush keeps
    // every such source; a source that cannot be deleted (wholly) stays and
    // is listed in SourcesLeft (ENOTEMPTY when what stays changed or was
    // added after its copy).
    int Flush();
    // Flush, and the batch is over: later calls answer EINVAL.
    int Finish();
    // Removes a copy this engine put in place at `target` (with everything
    // in it), as long as the item under that name is still the one it made
    // (the same device and inode): ESTALE, and nothing touched, when another
    // item took the name since; 0 when nothing is there any more; EINVAL for
    // a target this engine made nothing at. Also after Finish.
    int Discard(const FolderItem& target);
    // The failure of the last Flush's flushing itself (0: every target file
    // system was flushed, whatever became of the sources after it).
    int LastSyncError() const { return lastSyncError_; }

    // Sources of moves across file systems whose copies are in place but that
    // could not be deleted (wholly): the item, or part of it, exists twice.
    const QList<FolderItem>& SourcesLeft() const { return sourcesLeft_; }
    // The item the last failure happened on (source or target side); nil
    // after success.
    FolderItem FailedItem() const { return failedItem_; }
    CopyProgress& Progress() const { return *progress_; }

    // Items and bytes below one item, as Announce counts them.
    struct Counts {
        int64_t items = 0;
        int64_t bytes = 0;
    };

private:
    // copied: where the plan goes, with what was copied of it (a move's).
    int CopyInto(const FolderItem& source, const FolderItem& target, bool counted, copyengine::Plan* copied);
    // Whether Announce counted the source (and forgets it: counted once).
    bool TakeAnnounced(const FolderItem& source, Counts* counts);
    int Fail(const FolderItem& item, int err);

    std::unique_ptr<CopyProgress> ownProgress_;
    CopyProgress* progress_;
    FileSys* sys_;
    bool finished_ = false;
    int lastSyncError_ = 0;
    QHash<QByteArray, Counts> announced_;      // source path -> counts
    std::map<uint64_t, QByteArray> targets_;   // device -> a target folder on it
    struct Made {
        uint64_t device = 0, inode = 0;
    };
    QHash<QByteArray, Made> made_;             // target path -> what was put there
    struct PendingSource {
        FolderItem source;
        FolderItem target;
        uint64_t targetDevice = 0;
        std::unique_ptr<copyengine::Plan> plan;
    };
    std::vector<PendingSource> pending_;
    QList<FolderItem> sourcesLeft_;
    FolderItem failedItem_;
    std::vector<char> buffer_;
    std::unique_ptr<copyengine::Copier> copier_;
};

} // namespace kavio
