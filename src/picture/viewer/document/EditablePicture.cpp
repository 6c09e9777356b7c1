/*
 * Keeps a picture's undo history as a fixed row of slots with an index on the step being shown,
 * and saves that step while other threads may still be reading or editing it. An edit normally
 * goes through Stack and then ChangePicture; Undo and Redo only move the index. Methods take what
 * they need under mutex_, let it go, and then do slow picture work under the step's own io lock,
 * so the two locks are not held together here. Saves run elsewhere and report back through weak
 * references to this object and to the step they saved.
 */
#include "picture/viewer/document/EditablePicture.h"

#include "core/errors/ErrMng.h"
#include "picture/edit/CPicture.h"
#include "picture/viewer/document/ImgFileSaver.h"

#include <algorithm>
#include <atomic>
#include <utility>

namespace kavio {

namespace {

const QString kEditSender = QStringLiteral("EditablePicture");
const QString kStackSender = QStringLiteral("StackablePicture");
const QString kLocked = QStringLiteral("このリソースは現在ロックされています");

// True when both name the same owner (the same object, however it is typed).
bool SameOwner(const std::weak_ptr<const void>& a, const std::shared_ptr<const void>& b) {
    // Compares ownership, not addresses, so differently typed pointers to one object match. Two
    // empty pointers would match too, which is why PrIsOwner first rules out a null owner and an
    // expired lock.
    return !a.owner_before(b) && !b.owner_before(a);
}

// The caller passes in b's facts so that one look at the target serves for all steps. Equal items
// match without asking the disk about a; otherwise device and inode decide, which also catches one
// file reached by two paths, such as a hard link. When b does not exist, only equal items match.
bool SameFile(const FolderItem& a, const FolderItem& b, const FileStat& bFacts) {
    if (a.IsNull() || b.IsNull()) return false;
    if (a == b) return true;
    if (!bFacts.exists) return false;
    const FileStat aFacts = a.Stat();
    return aFacts.exists && aFacts.device == bFacts.device && aFacts.inode == bFacts.inode;
}

} // namespace

// One undo step: the swappable picture and the lock of its file work.
// `changed` says whether an edit started from the step or its picture was
// handed out for change (read without waiting for that work). The picture
// layer's own change mark is set only in the second case: a step that an
// edit left behind keeps its pixels, and once its swap file is written it is
// released without being written again.
struct EditablePicture::Step {
    // The type needs its namespace here because, inside EditablePicture, plain Picture names the
    // member function.
    Step(const kavio::Picture& picture, const FolderItem& file,
         PictureFileReading reading = PictureFileReading::Upright)
        : pic(picture, file, reading) {}
    std::mutex io;
    CPicture pic;
    // Atomic because it is set under io but read by IsEditted under mutex_ alone.
    std::atomic<bool> changed{false};
};

EditablePicture::EditablePicture(int64_t undoDepth, const kavio::Picture& picture, const FolderItem& file,
                                 PictureFileReading reading)
    : reading_(reading) {
    if (!picture && file.IsNull()) ErrMng::LogError(kEditSender, QStringLiteral("Inital error: P,Fが共に未指定です"));
    // A depth of 3 gives 4 slots, -5 gives 1 slot (no undo) and 500 gives 101.
    const int64_t depth = std::clamp<int64_t>(undoDepth, 0, kMaxDepth);
    slots_.resize(size_t(depth + 1));
    slots_[0] = std::make_shared<Step>(picture, file, reading);
    // The first step counts as saved, so a newly opened picture is not reported as edited until
    // something changes.
    lastSaved_ = slots_[0];
}

EditablePicture::~EditablePicture() = default;

EditablePicture::StepRef EditablePicture::PrCurrent() const {
    return crIndex_ >= 0 && crIndex_ < int64_t(slots_.size()) ? slots_[size_t(crIndex_)] : nullptr;
}

bool EditablePicture::PrIsOwner(const LockOwner& owner) const {
    return owner && !locker_.expired() && SameOwner(locker_, owner);
}

// An expired locker_ covers both a lock nobody took and one whose owner has gone, so an owner that
// dies without UnLock does not block later edits.
bool EditablePicture::PrMayChange(const LockOwner& owner) const { return locker_.expired() || PrIsOwner(owner); }

// Call this without mutex_ held: it may wait for io and write a file. Errors derived from
// std::exception end here as a log line, so the move or push that led here still stands.
void EditablePicture::PrRelease(const StepRef& step, const QString& operation) {
    std::lock_guard io(step->io);
    try {
        step->pic.ReleaseNow();
    } catch (const std::exception& e) {
        // The picture stays in memory: nothing is lost but the memory.
        ErrMng::LogError(kEditSender, operation + QStringLiteral(": ") + ErrMng::MessageOf(e));
    }
}

// ---------------------------------------------------------------- steps

void EditablePicture::Stack(const LockOwner& owner) {
    StepRef current;
    {
        std::lock_guard lock(mutex_);
        if (!PrMayChange(owner)) {
            ErrMng::LogError(kEditSender, kLocked);
            return;
        }
        current = PrCurrent();
    }
    if (!current) return;
    // The new step starts with the very picture object on show. The step
    // left behind keeps the same pixels in an object of its own, which its
    // swap file may change (the file is written at 72 dpi) while the shown
    // one is drawn. The copy is made under the step's lock: a release of the
    // step (on another thread) sets the object's resolution as it writes.
    kavio::Picture picture, copy;
    {
        std::lock_guard io(current->io);
        // Marked before the push is certain: from here on IsEditted answers true for this step,
        // even if the push is given up below.
        current->changed.store(true);
        // The argument is the reverse of forChange (see Picture below), so true asks for the
        // picture without setting the picture layer's change mark.
        picture = current->pic.Picture(true);
        copy = PictureObject::Duplicate(picture);
    }
    if (!picture) return;
    // Neither new step names a source file, since an edited picture has no file on disk to be read
    // back from.
    const auto fresh = std::make_shared<Step>(picture, FolderItem());
    const auto leaving = std::make_shared<Step>(copy, FolderItem());
    leaving->changed.store(true);
    std::vector<StepRef> dropped;
    {
        std::lock_guard lock(mutex_);
        // mutex_ was free during the copying, so the index or the slot may have changed. Pushing
        // now would overwrite the wrong step, so the slots are left as they are.
        if (PrCurrent() != current) return; // moved meanwhile by the lock's owner
        // lastSaved_ goes on pointing at the replaced step object, not at this one, so undoing
        // back to this slot still counts as unsaved.
        slots_[size_t(crIndex_)] = leaving;
        dropped.push_back(current);
        const int64_t last = int64_t(slots_.size()) - 1;
        // With 4 slots all filled and the index at 1, the index becomes 2, the old steps in slots
        // 2 and 3 are dropped, the new step goes into slot 2 and slot 3 stays empty.
        if (crIndex_ < last) {
            ++crIndex_;
            for (int64_t i = crIndex_; i <= last; ++i) {
                if (slots_[size_t(i)]) dropped.push_back(std::move(slots_[size_t(i)]));
                slots_[size_t(i)] = nullptr;
            }
            slots_[size_t(crIndex_)] = fresh;
        } else {
            // With 4 slots and the index at 3, slot 0 goes, the others move down by one and the
            // new step takes slot 3. The index stays 3.
            dropped.push_back(slots_.front());
            slots_.erase(slots_.begin());
            slots_.push_back(fresh);
        }
    }
    // With a single slot, the step left behind was itself the oldest and has just been dropped.
    // Releasing it would write a swap file for a step no slot holds.
    if (std::find(dropped.begin(), dropped.end(), leaving) == dropped.end()) {
        PrRelease(leaving, QStringLiteral("Stack"));
    }
    // The dropped steps (and their swap files) go here, outside the lock.
}

void EditablePicture::ChangePicture(const kavio::Picture& picture, const LockOwner& owner) {
    // Built before mutex_ is taken, so other threads don't wait for it. A null picture gives no
    // step, and the call then changes nothing.
    const StepRef fresh = picture ? std::make_shared<Step>(picture, FolderItem()) : nullptr;
    StepRef replaced;
    {
        std::lock_guard lock(mutex_);
        if (!PrMayChange(owner)) {
            ErrMng::LogError(kEditSender, kLocked);
            return;
        }
        if (!fresh || !PrCurrent()) return;
        // The index and the redo steps stay as they are. The old step is held in `replaced`, so it
        // is destroyed after mutex_ is let go; if it was the saved step, IsEditted now answers
        // true.
        replaced = std::exchange(slots_[size_t(crIndex_)], fresh);
    }
}

kavio::Picture EditablePicture::Picture(bool forChange) {
    for (;;) {
        StepRef current;
        {
            std::lock_guard lock(mutex_);
            current = PrCurrent();
        }
        if (!current) return nullptr;
        std::unique_lock io(current->io, std::try_to_lock);
        if (!io.owns_lock()) {
            // A step whose swap file is being written has left its place:
            // look again rather than wait for the write.
            bool stillCurrent;
            {
                std::lock_guard lock(mutex_);
                stillCurrent = PrCurrent() == current;
            }
            // For example, Undo moves the index first and then releases the step it left. A reader
            // that had picked that step finds io taken, sees the index has moved and takes the new
            // step instead.
            if (!stillCurrent) continue;
            // The step is still current, so its io holder is working on the picture wanted here,
            // and waiting is the only way to get it.
            io.lock();
        }
        if (forChange) current->changed.store(true);
        return current->pic.Picture(!forChange);
    }
}

void EditablePicture::Undo(const LockOwner& owner) {
    StepRef leaving;
    {
        std::lock_guard lock(mutex_);
        if (!PrMayChange(owner)) {
            ErrMng::LogError(kStackSender, kLocked);
            return;
        }
        if (crIndex_ == 0) return;
        leaving = PrCurrent();
        // The index moves before the release so that readers turn to the new step while the old
        // one is written. The new step is not loaded here; the next Picture call does that if
        // needed.
        --crIndex_;
    }
    if (leaving) PrRelease(leaving, QStringLiteral("Undo"));
}

void EditablePicture::Redo(const LockOwner& owner) {
    StepRef leaving;
    {
        std::lock_guard lock(mutex_);
        if (!PrMayChange(owner)) {
            ErrMng::LogError(kStackSender, kLocked);
            return;
        }
        const int64_t next = crIndex_ + 1;
        // An empty slot ends the redo range, as Stack clears everything after the step it pushes.
        if (next >= int64_t(slots_.size()) || !slots_[size_t(next)]) return;
        leaving = PrCurrent();
        crIndex_ = next;
    }
    if (leaving) PrRelease(leaving, QStringLiteral("Redo"));
}

bool EditablePicture::EnableUndo() const {
    std::lock_guard lock(mutex_);
    return crIndex_ != 0;
}

bool EditablePicture::EnableRedo() const {
    std::lock_guard lock(mutex_);
    const int64_t next = crIndex_ + 1;
    return next < int64_t(slots_.size()) && slots_[size_t(next)] != nullptr;
}

// Unlike Undo and Redo, this releases a step that stays current, so a Picture call made meanwhile
// waits for it and then loads the picture again.
void EditablePicture::Release() {
    StepRef current;
    {
        std::lock_guard lock(mutex_);
        current = PrCurrent();
    }
    if (current) PrRelease(current, QStringLiteral("Release"));
}

bool EditablePicture::PictureInMemory() const {
    StepRef current;
    {
        std::lock_guard lock(mutex_);
        current = PrCurrent();
    }
    if (!current) return true;
    std::unique_lock io(current->io, std::try_to_lock);
    return io.owns_lock() && current->pic.IsOnMemory();
}

int64_t EditablePicture::CurrentStepID() const {
    // mutex_ alone is taken here and in Width and Height, not the step's io, so these answers
    // don't wait for a swap file being written.
    std::lock_guard lock(mutex_);
    const StepRef current = PrCurrent();
    return current ? current->pic.ID() : 0;
}

int64_t EditablePicture::Width() const {
    std::lock_guard lock(mutex_);
    const StepRef current = PrCurrent();
    return current ? current->pic.Width() : 0;
}

int64_t EditablePicture::Height() const {
    std::lock_guard lock(mutex_);
    const StepRef current = PrCurrent();
    return current ? current->pic.Height() : 0;
}

int64_t EditablePicture::CrIndex() const {
    std::lock_guard lock(mutex_);
    return crIndex_;
}

int64_t EditablePicture::SlotCount() const {
    std::lock_guard lock(mutex_);
    return int64_t(slots_.size());
}

int64_t EditablePicture::StepCount() const {
    std::lock_guard lock(mutex_);
    return int64_t(std::count_if(slots_.begin(), slots_.end(), [](const StepRef& s) { return s != nullptr; }));
}

// ---------------------------------------------------------------- the lock

bool EditablePicture::Lock(const LockOwner& owner) {
    std::lock_guard lock(mutex_);
    if (!owner || !locker_.expired()) return false;
    locker_ = owner;
    return true;
}

void EditablePicture::UnLock(const LockOwner& owner) {
    std::lock_guard lock(mutex_);
    if (PrIsOwner(owner)) locker_.reset();
}

bool EditablePicture::IsLocked() const {
    std::lock_guard lock(mutex_);
    return !locker_.expired();
}

bool EditablePicture::IsOwner(const LockOwner& owner) const {
    std::lock_guard lock(mutex_);
    return PrIsOwner(owner);
}

// ---------------------------------------------------------------- saving

FolderItem EditablePicture::SaveToFile(const FolderItem& file, bool asNew, Saved saved, Saved ended, Failed failed) {
    if (!saver_) saver_ = std::make_unique<ImgFileSaver>();
    saver_->DestF = file;
    saver_->Source = SourceFor(file);
    saver_->Identity = onDisk_;
    // Asked for without change, so saving does not itself mark the step as edited.
    const kavio::Picture picture = Picture(false);
    StepRef current;
    {
        std::lock_guard lock(mutex_);
        current = PrCurrent();
    }
    // Weak, so a queued save does not keep a closed tab alive. The callbacks below then skip this
    // object, but the caller's own callbacks still run.
    const std::weak_ptr<Object> self = weak_from_this();
    // On the save's worker, before the file is written over.
    saver_->SetBeforeWrite([self](const FolderItem& target) {
        if (const auto me = std::static_pointer_cast<EditablePicture>(self.lock())) me->PrKeepStepsOffFile(target);
    });
    // Weak as well: if the step is dropped before the save ends, lastSaved_ is set to an expired
    // reference and the tab still counts as edited.
    const std::weak_ptr<Step> savedStep = current;
    auto finished = [self, savedStep, saved = std::move(saved), ended = std::move(ended),
                     failed = std::move(failed)](const SaveEnd& end) {
        const FolderItem& written = end.written;
        if (!written.IsNull()) {
            if (const auto me = std::static_pointer_cast<EditablePicture>(self.lock())) {
                std::lock_guard lock(me->mutex_);
                me->lastSaved_ = savedStep;
            }
            // A successful save calls `saved` first and `ended` after it. A failed one asks
            // `failed`, unless the end is Quiet, and a true answer leaves `ended` uncalled.
            if (saved) saved(written);
        } else if (failed && end.failure != SaveEnd::Failure::Quiet && failed(end)) {
            return; // led on by the caller
        }
        if (ended) ended(written);
    };
    const bool queued =
        asNew ? saver_->SaveAs(picture, std::move(finished)) : saver_->Save(picture, std::move(finished));
    // SaveAs puts the place chosen in its dialog into DestF, so this can differ from the file
    // passed in.
    return queued ? saver_->DestF : FolderItem();
}

FolderItem EditablePicture::SaveNow(const Writer& write) {
    StepRef current;
    {
        std::lock_guard lock(mutex_);
        current = PrCurrent();
    }
    const kavio::Picture picture = Picture(false);
    if (!picture || !write) return {};
    FileStat facts;
    // Runs with no lock held, since the writer may take long and other threads go on using the
    // steps. The step was noted beforehand, so an undo meanwhile does not make the wrong step the
    // saved one.
    const FolderItem written = write(picture, &facts);
    if (!written.IsNull()) {
        onDisk_->Set(FileIdentity::FromStat(facts));
        std::lock_guard lock(mutex_);
        lastSaved_ = current;
    }
    return written;
}

void EditablePicture::NoteRead(const FileIdentity& asRead, std::shared_ptr<const KeptPictureMetadata> kept,
                               int pages) {
    onDisk_->Set(asRead);
    StepRef first;
    {
        std::lock_guard lock(mutex_);
        kept_ = std::move(kept);
        pagesOnDisk_ = pages;
        // Slot 0 is the step built from the file, provided this runs before any edit has replaced
        // it.
        first = slots_.empty() ? nullptr : slots_[0];
    }
    // The read's step is released to its file, as read, without a look.
    if (first) {
        std::lock_guard io(first->io);
        first->pic.NoteSourceAsRead(asRead);
    }
}

int EditablePicture::PagesOnDisk() const {
    std::lock_guard lock(mutex_);
    return pagesOnDisk_;
}

void EditablePicture::NoteSavedOnePage() {
    std::lock_guard lock(mutex_);
    pagesOnDisk_ = 1;
}

PictureSource EditablePicture::SourceFor(const FolderItem& file) const {
    std::lock_guard lock(mutex_);
    return {file, reading_, kept_};
}

void EditablePicture::AcceptFileOnDisk(const FileIdentity& found) { onDisk_->Set(found); }

void EditablePicture::PrKeepStepsOffFile(const FolderItem& target) {
    std::vector<StepRef> steps;
    {
        std::lock_guard lock(mutex_);
        // The references are copied so that the disk work below runs without mutex_. They also
        // keep each step alive if the main thread drops it meanwhile.
        steps = slots_;
    }
    const FileStat targetFacts = target.Stat();
    for (const StepRef& step : steps) {
        if (!step || !SameFile(step->pic.SourceFile(), target, targetFacts)) continue;
        std::lock_guard io(step->io);
        // Caught for each step, so one that fails does not keep the rest from getting their
        // copies. The save goes on in either case.
        try {
            if (!step->pic.KeepOwnCopy()) {
                ErrMng::LogError(kEditSender, QStringLiteral("Save: a step could not be read before its file is "
                                                             "written over: ") + target.NativePath());
            }
        } catch (const std::exception& e) {
            ErrMng::LogError(kEditSender, QStringLiteral("Save: ") + ErrMng::MessageOf(e));
        }
    }
}

bool EditablePicture::IsEditted() const {
    std::lock_guard lock(mutex_);
    const StepRef saved = lastSaved_.lock();
    // Saving at index 2 and then undoing gives true, as another step is current. Redo brings back
    // the same step object, and the answer is false again unless that step was changed.
    if (!saved || saved != PrCurrent()) return true;
    return saved->changed.load();
}

} // namespace kavio
