/*
 * Copies and moves items by way of open folder descriptors, reporting to a CopyProgress. Announce
 * can count sources in advance; Copy and Move then use up those counts instead of adding to the
 * totals again. CopyInto does the writing for both and records what it made, which Discard later
 * checks. A move across volumes is only a copy until Flush has synced the target and removed the
 * source, so Finish, or the destructor, has to follow. After Finish, Copy and Move return EINVAL.
 */
#include "runtime/files/CopyEngine.h"

#include "runtime/files/CopyProgress.h"
#include "runtime/files/CopyTree.h"
#include "runtime/files/FileSys.h"
#include "runtime/files/ItemMoves.h"
#include "runtime/files/Leftovers.h"
#include "runtime/files/NewFileBeside.h"

#include <cerrno>
#include <fcntl.h>

namespace kavio {

using copyengine::Copier;
using copyengine::Facts;
using copyengine::Fd;
using copyengine::Plan;

namespace {

// Dot names in the target folder for what is being written: hidden from
// folder windows, never a name the user chose, and recognised by a later
// start as this process's (Leftovers.h).
QByteArray TempName() { return files::TemporaryName(".kavio-copy-"); }

int OpenFolder(FileSys& sys, const FolderItem& folder, Fd* fd) {
    return sys.OpenAt(AT_FDCWD, folder.PathBytes().constData(), O_RDONLY | O_DIRECTORY, 0, fd->Out());
}

} // namespace

// A progress or file system passed in is not owned and must outlive the engine, as the destructor
// may still use both.
CopyEngine::CopyEngine(CopyProgress* progress, FileSys* sys)
    : ownProgress_(progress ? nullptr : std::make_unique<CopyProgress>()),
      progress_(progress ? progress : ownProgress_.get()),
      sys_(sys ? sys : &FileSys::Real()),
      copier_(std::make_unique<Copier>(*sys_, *progress_, buffer_)) {}

CopyEngine::~CopyEngine() {
    // Flushing here still removes the sources of pending moves. A caller who needs the error calls
    // Finish before.
    if (!finished_) Finish();
}

int CopyEngine::Fail(const FolderItem& item, int err) {
    // Success passes through without touching failedItem_, so an earlier failure stays on record.
    if (err) failedItem_ = item;
    return err;
}

bool CopyEngine::TakeAnnounced(const FolderItem& source, Counts* counts) {
    auto it = announced_.find(source.PathBytes());
    if (it == announced_.end()) return false;
    *counts = it.value();
    // The counts are good for one use: a second copy of the same source adds its own totals.
    announced_.erase(it);
    return true;
}

void CopyEngine::Announce(const QList<FolderItem>& sources) {
    for (const FolderItem& source : sources) {
        if (source.IsNull() || announced_.contains(source.PathBytes())) continue;
        // A source that cannot be opened or planned counts as one item of no bytes; its error
        // comes up when it is copied or moved.
        Counts counts{1, 0};
        Fd parent(*sys_);
        Plan plan;
        if (!OpenFolder(*sys_, source.Parent(), &parent) &&
            !plan.Build(*sys_, parent.Get(), source.NameBytes(), *progress_))
            counts = {int64_t(plan.entries.size()), plan.bytes};
        announced_.insert(source.PathBytes(), counts);
        progress_->AddTotals(counts.items, counts.bytes);
    }
}

int CopyEngine::Copy(const FolderItem& source, const FolderItem& target) {
    failedItem_ = FolderItem();
    if (finished_ || source.IsNull() || target.IsNull() || target.Parent().IsNull()) return EINVAL;
    if (progress_->IsCanceled()) return ECANCELED;
    Counts counts;
    const bool counted = TakeAnnounced(source, &counts);
    return CopyInto(source, target, counted, nullptr);
}

int CopyEngine::CopyInto(const FolderItem& source, const FolderItem& target, bool counted, Plan* copied) {
    // Into itself it would never end, also where a link leads there.
    if (target.IsInside(source)) return Fail(target, EINVAL);
    if (source.IsFolder()) {
        // The target need not exist yet, so its parent folder is the one resolved.
        const FolderItem realSource = source.Canonical(), realFolder = target.Parent().Canonical();
        if (!realSource.IsNull() && realFolder.IsInside(realSource)) return Fail(target, EINVAL);
    }
    Fd srcParent(*sys_), dstParent(*sys_);
    if (int e = OpenFolder(*sys_, source.Parent(), &srcParent)) return Fail(source, e);
    if (int e = OpenFolder(*sys_, target.Parent(), &dstParent)) return Fail(target.Parent(), e);
    Plan plan;
    if (int e = plan.Build(*sys_, srcParent.Get(), source.NameBytes(), *progress_)) return Fail(source, e);
    if (!counted) progress_->AddTotals(int64_t(plan.entries.size()), plan.bytes);
    Facts facts;
    // Checked before any data is written, so a taken name does not cost a whole copy. The rename
    // at the end still refuses a name that was taken in the meantime.
    if (copyengine::StatAt(*sys_, dstParent.Get(), target.NameBytes().constData(), &facts) == 0)
        return Fail(target, EEXIST);
    // The empty name asks about the open folder itself; its device is the key for the later sync.
    if (int e = copyengine::StatAt(*sys_, dstParent.Get(), "", &facts)) return Fail(target.Parent(), e);

    copier_->SetTargetDevice(facts.device);
    Facts made;
    // A file is written without a name and takes its own once complete,
    // where the file system can: a killed run leaves nothing of it.
    if (S_ISREG(plan.entries[0].facts.mode)) {
        // Tells a file system that cannot write unnamed files from a copy that failed: only a
        // refusal goes on to the temporary name below.
        bool refused = false;
        const int e = copier_->CopyFileUnnamed(plan, srcParent.Get(), source.NameBytes(), dstParent.Get(),
                                               target.NameBytes(), source, target, &made, &refused);
        if (!refused) {
            if (e) return Fail(target, e);
            targets_.emplace(facts.device, target.Parent().PathBytes());
            made_.insert(target.PathBytes(), Made{made.device, made.inode});
            if (copied) *copied = std::move(plan);
            return 0;
        }
    }
    // The search for a free temporary name reuses facts, so the folder's device is saved here and
    // put back after the loop.
    const uint64_t targetDevice = facts.device;
    QByteArray temp = TempName();
    for (int tries = 0; copyengine::StatAt(*sys_, dstParent.Get(), temp.constData(), &facts) == 0; ++tries) {
        if (tries == 100) return Fail(target, EEXIST);
        temp = TempName();
    }
    facts.device = targetDevice;
    files::Leftovers::Noting(dstParent.Get());
    int e = copier_->CopyEntry(plan, 0, srcParent.Get(), source.NameBytes(), dstParent.Get(), temp, source, target);
    // Device and inode stay the same through the rename, so they can be read first; Discard later
    // uses them to recognise this very item.
    if (!e) e = copyengine::StatAt(*sys_, dstParent.Get(), temp.constData(), &made);
    // Taking the final name is the last step, so a tree never shows under it half copied. On an
    // error the temporary tree is removed.
    if (!e) e = copyengine::RenameNoReplaceAt(*sys_, dstParent.Get(), temp.constData(), dstParent.Get(),
                                              target.NameBytes().constData());
    if (e) {
        copyengine::RemoveTreeAt(*sys_, dstParent.Get(), temp.constData());
        return Fail(target, e);
    }
    targets_.emplace(facts.device, target.Parent().PathBytes());
    made_.insert(target.PathBytes(), Made{made.device, made.inode});
    // Move needs the plan later, as the list of what Flush may remove from the source.
    if (copied) *copied = std::move(plan);
    return 0;
}

int CopyEngine::Move(const FolderItem& source, const FolderItem& target, bool acrossVolumes) {
    failedItem_ = FolderItem();
    if (finished_ || source.IsNull() || target.IsNull() || target.Parent().IsNull()) return EINVAL;
    if (target == source) return 0;
    if (target.IsInside(source)) return Fail(target, EINVAL);
    if (progress_->IsCanceled()) return ECANCELED;
    Fd srcParent(*sys_), dstParent(*sys_);
    if (int e = OpenFolder(*sys_, source.Parent(), &srcParent)) return Fail(source, e);
    if (int e = OpenFolder(*sys_, target.Parent(), &dstParent)) return Fail(target.Parent(), e);
    Facts facts;
    if (int e = copyengine::StatAt(*sys_, srcParent.Get(), source.NameBytes().constData(), &facts))
        return Fail(source, e);
    progress_->BeginItem(source);
    // A rename is tried first, since within one volume it moves a whole tree without copying data.
    int e = copyengine::RenameNoReplaceAt(*sys_, srcParent.Get(), source.NameBytes().constData(), dstParent.Get(),
                                          target.NameBytes().constData());
    Counts counts{1, facts.size};
    // Without an announcement the counts stay at one item and its size. With one, a folder
    // announced as 12 items reports all 12 done, although a single rename moved them.
    const bool counted = TakeAnnounced(source, &counts);
    if (!e) {
        if (!counted) progress_->AddTotals(counts.items, counts.bytes);
        progress_->AddBytes(counts.bytes);
        progress_->AddItemsDone(counts.items);
        ItemMoves::Tell(source, target);
        return 0;
    }
    if (e != EXDEV || !acrossVolumes) {
        // The counts go back, so that a new attempt at this source does not add to the totals
        // twice.
        if (counted) announced_.insert(source.PathBytes(), counts);
        return Fail(e == EEXIST ? target : source, e);
    }
    Plan copied;
    // The announcement was already taken above, so counted is passed on to keep the totals right.
    if ((e = CopyInto(source, target, counted, &copied))) return e;
    Facts targetFolder;
    copyengine::StatAt(*sys_, dstParent.Get(), "", &targetFolder);
    // The source is left alone for now; the target's device is kept so that Flush can match it to
    // a failed sync.
    pending_.push_back({source, target, targetFolder.device, std::make_unique<Plan>(std::move(copied))});
    return 0;
}

int CopyEngine::Flush() {
    int first = 0;
    lastSyncError_ = 0;
    std::map<uint64_t, int> unflushed;  // device -> why
    for (const auto& [device, folder] : targets_) {
        Fd fd(*sys_);
        int e = OpenFolder(*sys_, FolderItem::FromNativeBytes(folder), &fd);
        if (!e) e = sys_->SyncFileSystem(fd.Get());
        if (e) {
            unflushed.emplace(device, e);
            // Only the first sync error is kept. An error in removing a source is returned only if
            // no sync failed, and it leaves lastSyncError_ at 0.
            if (!first) first = lastSyncError_ = Fail(FolderItem::FromNativeBytes(folder), e);
        }
    }
    targets_.clear();
    for (const PendingSource& p : pending_) {
        // Its copy may not be on disk: the source stays.
        auto failed = unflushed.find(p.targetDevice);
        int e = failed != unflushed.end() ? failed->second : 0;
        if (!e) {
            // Only what was copied and is still as it was copied: an item
            // edited, replaced or added since stays, with the folders that
            // hold it.
            Fd parent(*sys_);
            e = OpenFolder(*sys_, p.source.Parent(), &parent);
            if (!e) e = copyengine::RemoveCopiedAt(*sys_, parent.Get(), *p.plan, 0);
        }
        if (e) {
            sourcesLeft_.append(p.source);
            if (!first) first = Fail(p.source, e);
        } else {
            // Told only now that the source is gone; a move done by rename is told at once.
            ItemMoves::Tell(p.source, p.target);
        }
    }
    pending_.clear();
    return first;
}

int CopyEngine::Discard(const FolderItem& target) {
    const auto it = made_.constFind(target.PathBytes());
    if (target.IsNull() || it == made_.constEnd()) return EINVAL;
    Fd parent(*sys_);
    // A folder or item that no longer exists counts as discarded, hence 0 for ENOENT.
    if (int e = OpenFolder(*sys_, target.Parent(), &parent)) return e == ENOENT ? 0 : e;
    Facts now;
    if (int e = copyengine::StatAt(*sys_, parent.Get(), target.NameBytes().constData(), &now))
        return e == ENOENT ? 0 : e;
    // Something else now stands under the name, so it is left in place and ESTALE is returned.
    if (now.device != it->device || now.inode != it->inode) return ESTALE;
    return copyengine::RemoveTreeAt(*sys_, parent.Get(), target.NameBytes().constData());
}

int CopyEngine::Finish() {
    if (finished_) return EINVAL;
    int e = Flush();
    // Set even when Flush failed, so a second Finish gives EINVAL and the destructor does not
    // flush again.
    finished_ = true;
    return e;
}

} // namespace kavio
