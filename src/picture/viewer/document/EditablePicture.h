// EditablePicture: the picture of one picture-viewer tab as a short stack of
// undo steps, an edit lock held by one owner, and saving over the tab's
// file. Each step is a CPicture, so only the step on screen needs to stay in
// memory: every push, undo and redo drops the step it leaves (written to a
// swap file when it has no copy on disk or was changed).
//
// Steps: depth + 1 slots (the depth held to 0 .. 100), the oldest kept step
// at 0; slots 0 .. CrIndex hold steps, the slots after CrIndex the redo steps
// up to the first empty one. Stack pushes a new current step that starts
// with the current step's picture object (and drops the redo steps, or the
// oldest step when the slots are full); ChangePicture puts a picture into
// the current step without a new undo step.
//
// The lock: Lock(owner) takes it for an owner held weakly (the lock ends when
// the owner goes); Stack, ChangePicture, Undo and Redo go ahead when the
// picture is unlocked or the owner given holds the lock, and otherwise log
// "このリソースは現在ロックされています" (under "EditablePicture" for Stack and
// ChangePicture, "StackablePicture" for Undo and Redo) and change nothing.
// Owners are compared by identity.
//
// Saving: SaveToFile hands the current picture to the tab's ImgFileSaver,
// which queues the writing; the file given is the picture's source, whose
// metadata the file written keeps (read the way the picture was read). The step counts as saved once the save has
// written its file (not when it was queued); then `saved` learns the file
// written, which differs from the target when the save had to ask for
// another place. Before a save writes over a file (on the save's worker),
// every step that could only be read back from that file gets a swap copy
// of its own.
// SaveNow records the step the same way for a picture written elsewhere
// at once.
//
// The file as read: NoteRead records the identity of the file the picture
// was read from and its metadata kept in memory (PictureSource::kept).
// Every save carries that metadata (SourceFor), wherever it writes and
// whatever stands at the old place by then. A save over the file writes
// only while the file there is still the one read, or the one our last save
// wrote (FileIdentity); failed (the failure learns it) leads on through the
// caller. AcceptFileOnDisk takes the file the save found there as the one to write over
// (the user answered Overwrite).
//
// IsEditted: true when the tab holds something its file lacks: the saved
// step is gone, is not the current step (undone or redone away from it), or
// was changed since (an edit started from it).
//
// Threads: the main thread (commands, menus, the window, saving) and the
// picture viewers' worker (the end of an edit: Picture, Stack, ChangePicture,
// UnLock) use one object at once. One mutex guards the slots, the index, the
// lock and the saved step and is never held while a file is read or
// written; each step has its own lock for its file work. A step's swap file
// is written after it has stopped being the current one, so a reader of the
// current picture never waits for that write. SaveToFile is main-thread
// only. Picture-layer errors of reading pass to the caller; a swap file that
// cannot be written is logged and the step stays in memory.
#pragma once

#include "picture/viewer/document/SaveEnd.h"
#include "picture/viewer/document/TabFileIdentity.h"
#include "runtime/FolderItem.h"
#include "runtime/Object.h"
#include "runtime/Picture.h"
#include "runtime/PictureFileReading.h"
#include "runtime/PictureSource.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace kavio {

class ImgFileSaver;

class EditablePicture : public Object {
public:
    // Whatever holds the edit lock (an edit task, a window's token).
    using LockOwner = std::shared_ptr<const void>;
    // Called on the main thread with the file written once a save has ended
    // without an error.
    using Saved = std::function<void(const FolderItem& written)>;
    // Called on the main thread when a queued save wrote nothing for a
    // reason to tell (a file changed on disk, a failed write, a format that
    // cannot be written). True when it takes the save over: it leads on to
    // what the user chose, and `ended` is left to that; false lets `ended`
    // learn the nil item as usual.
    using Failed = std::function<bool(const SaveEnd& end)>;

    static constexpr int64_t kMaxDepth = 100;

    // depth + 1 slots, the first holding a step of the picture read back from
    // the file when released, the way `reading` says (the way the picture
    // was read). Neither picture nor file: the line "Inital error: P,Fが共に
    // 未指定です" is logged under "EditablePicture".
    EditablePicture(int64_t undoDepth, const kavio::Picture& picture, const FolderItem& file,
                    PictureFileReading reading = PictureFileReading::Upright);
    ~EditablePicture() override;
    EditablePicture(const EditablePicture&) = delete;
    EditablePicture& operator=(const EditablePicture&) = delete;

    QString FullTypeName() const override { return QStringLiteral("EditablePicture"); }

    void Stack(const LockOwner& owner);
    void ChangePicture(const kavio::Picture& picture, const LockOwner& owner);
    // The current step's picture (reloaded when it was released); nullptr
    // when there is none. forChange marks the step changed.
    kavio::Picture Picture(bool forChange);
    void Undo(const LockOwner& owner);
    void Redo(const LockOwner& owner);
    void Undo() { Undo(nullptr); }
    void Redo() { Redo(nullptr); }
    bool EnableUndo() const;
    bool EnableRedo() const;
    // Drops the current step's picture from memory.
    void Release();
    // Whether Picture would answer without reading a file: the current step
    // is in memory (or there is none). False while another thread reads or
    // writes the step's file. Any thread; never waits for a file.
    bool PictureInMemory() const;
    // The current step's id (CPicture::ID); 0 without one.
    int64_t CurrentStepID() const;
    // The current step's size; 0 without one.
    int64_t Width() const;
    int64_t Height() const;

    // False for no owner and while anybody (the same owner included) holds
    // the lock.
    bool Lock(const LockOwner& owner);
    // Only the owner releases.
    void UnLock(const LockOwner& owner);
    bool IsLocked() const;
    bool IsOwner(const LockOwner& owner) const;

    // Queues a save of the current picture over the file (asNew false) or
    // to a file chosen in the save dialog (asNew true); the target file when
    // queued, nil when refused or cancelled (the saver told the user why).
    // ended (main thread) learns the end of a queued save either way: the
    // file written, or nil when the write failed or was cancelled; before
    // that, failed learns why a save wrote nothing and may lead on instead
    // (see Failed). A save over the file (asNew false) writes only while
    // the file there is still OnDisk(). A save dropped without running calls
    // none of them and lets go of them.
    FolderItem SaveToFile(const FolderItem& file, bool asNew, Saved saved = {}, Saved ended = {},
                          Failed failed = {});
    // Writes the current picture through `write` (a save under a new name
    // that asks on the main thread and waits for its write on a worker),
    // which answers the file written or nil and fills in the facts of the
    // file as written (asking the disk nothing here). A file written makes
    // the step the saved one, as a save through SaveToFile does. Nil without
    // a picture (write is not called). Main thread.
    using Writer = std::function<FolderItem(const kavio::Picture& picture, FileStat* written)>;
    FolderItem SaveNow(const Writer& write);
    bool IsEditted() const;
    // How the picture was read from its file (given at construction).
    PictureFileReading Reading() const { return reading_; }

    // Notes the file the picture was read from as it stood when read, and
    // its metadata kept for every save (null: read from the file saved
    // from, when saved). Before the picture is handed out; any thread.
    // `pages`: how many pages (images) the file held when it was read.
    void NoteRead(const FileIdentity& asRead, std::shared_ptr<const KeptPictureMetadata> kept, int pages = 1);
    // How many pages the file the picture is saved over holds, as far as
    // this picture knows: the count read, 1 once a save of it wrote a file.
    // A Save over a file of several pages keeps only the first.
    int PagesOnDisk() const;
    void NoteSavedOnePage();
    // The source a write of the picture gives its writer: `file`, the way
    // the picture was read, and the kept metadata.
    PictureSource SourceFor(const FolderItem& file) const;
    // The file the picture stands for: as read, or as our last save left it.
    FileIdentity OnDisk() const { return onDisk_->Get(); }
    // Takes the file found on disk (SaveEnd::found, as a save's worker read
    // it) as the one a save may write over. Asks the disk nothing.
    void AcceptFileOnDisk(const FileIdentity& found);
    // This program moved or renamed the file (TabFileIdentity::NoteMoved).
    // Any thread.
    void NoteFileMoved() { onDisk_->NoteMoved(); }

    // --- for tests and the memory monitor
    int64_t CrIndex() const;
    int64_t SlotCount() const;
    // The number of slots holding a step.
    int64_t StepCount() const;

private:
    struct Step;
    using StepRef = std::shared_ptr<Step>;

    StepRef PrCurrent() const; // under mutex_
    bool PrMayChange(const LockOwner& owner) const; // under mutex_
    bool PrIsOwner(const LockOwner& owner) const;   // under mutex_
    static void PrRelease(const StepRef& step, const QString& operation);
    // Gives every step that only its source file can bring back a copy of
    // its own before that file is written over. On the save's worker.
    void PrKeepStepsOffFile(const FolderItem& target);

    mutable std::mutex mutex_; // guards the members below but saver_
    std::vector<StepRef> slots_;
    int64_t crIndex_ = 0;
    std::weak_ptr<const void> locker_;
    std::weak_ptr<Step> lastSaved_;
    std::unique_ptr<ImgFileSaver> saver_; // main thread
    const PictureFileReading reading_;
    std::shared_ptr<const KeptPictureMetadata> kept_; // under mutex_
    int pagesOnDisk_ = 1;
    const std::shared_ptr<TabFileIdentity> onDisk_ = std::make_shared<TabFileIdentity>();
};

} // namespace kavio
