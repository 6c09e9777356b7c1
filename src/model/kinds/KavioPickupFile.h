// KavioPickupFile: the list of a ".pickup" file, shared by every pick-up
// folder open on that file.
//
// The file is a DictionaryFile: "!Format=[Dic]", then the archive of one
// dictionary whose keys 1, 2, ... n hold the entries as archived KavioFile
// objects (the native path of each item). Reading stops at the first missing
// key; a value that is no file entry is skipped. Every save rewrites the
// whole list, numbered without gaps, in list order.
//
// One object per path (Open hands out the same object while anyone holds
// it), so two folders on one file change one list and never write over each
// other's additions; every change of the list is told at once to the folders
// listening to it, so each open view shows the same list. Saves are atomic.
// A file that exists but cannot be read (not in this format, damaged) is
// never replaced: the list starts empty in memory and every save is refused
// until the file is deleted through the list.
//
// Main thread only, but for ReadAside and LookAt (and the table of open
// lists, which any thread may ask). SaveLater writes on the list's own save
// worker: one save at a time, in the order asked, so an earlier state never
// lands after a later one; a newer state waiting replaces an older one still
// waiting (never the one being written).
#pragma once

#include "model/KavioFile.h"
#include "runtime/FolderItem.h"

#include <QtCore/QList>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace kavio {

class DictionaryFile;
class KavioPickupFile;
using KavioPickupFileRef = std::shared_ptr<KavioPickupFile>;

class KavioPickupFile : public std::enable_shared_from_this<KavioPickupFile> {
public:
    using Entries = std::vector<KavioFileRef>;

    // Items made into entries on a worker (LookAt), for AppendLooked.
    struct Looked {
        // The new entries, in the items' order.
        Entries added;
        // The EntryPath of each new entry and of each listed entry looked
        // at, found there.
        std::vector<std::pair<KavioFileRef, QByteArray>> paths;
    };

    // What a save on the save worker found: whether the file was written,
    // where, and its facts just after (StatLinks::Follow; not there when
    // not written).
    struct Saved {
        bool written = false;
        FolderItem file;
        FileStat facts;
    };
    // How a save asked of SaveLater runs on the worker: `where` names the
    // file to write (nil: File()), `written` follows a write that went
    // through (a bookmark of the new file). Both may be empty.
    struct SaveSteps {
        std::function<FolderItem()> where;
        std::function<void(const FolderItem&)> written;
    };

    // Told after every change of the list (held weakly).
    class Listener {
    public:
        virtual ~Listener() = default;
        virtual void PickupListChanged() = 0;
    };

    // The list of the file at this exact path (read on first open). A nil
    // item gives nullptr.
    static KavioPickupFileRef Open(const FolderItem& file);
    // The list of the file read on this thread (a worker's: the file is the
    // user's, on any disk) without sharing it yet; it is this thread's until
    // Adopt. A nil item gives nullptr.
    static KavioPickupFileRef ReadAside(const FolderItem& file);
    // Main thread: the shared list of the file `read` was read from, which is
    // `read` itself unless another list of that file is open already.
    static KavioPickupFileRef Adopt(const KavioPickupFileRef& read);
    ~KavioPickupFile();
    KavioPickupFile(const KavioPickupFile&) = delete;
    KavioPickupFile& operator=(const KavioPickupFile&) = delete;

    // Where the list is written (moves with SaveTo).
    FolderItem File() const { return file_; }
    // The file exists but could not be read: it is kept as it is.
    bool IsDamaged() const { return damaged_; }
    // The entries in list order.
    const Entries& List() const { return entries_; }
    // Counts every change of the list.
    uint64_t Generation() const { return generation_; }
    // Whether the list changed since it was last written.
    bool HasUnsavedChanges() const { return unsaved_; }
    // Whether no file was there when the list was read: the list is then
    // only in memory until it is saved.
    bool IsNew() const { return new_; }

    // --- changes in memory; each one is told to the listeners
    // Appends an entry (with a bookmark) for every usable item, in order;
    // missing and nil items are skipped. Returns the number appended.
    int Append(const QList<FolderItem>& items);
    // Any thread (a worker's: the items and entries are the user's, on any
    // disk): an entry (with a bookmark) for every usable item, in order,
    // missing and nil items skipped, and the EntryPath of these and of the
    // `listed` entries.
    static Looked LookAt(const QList<FolderItem>& items, const Entries& listed);
    // Appends the entries looked at, then removes every later entry of an
    // item listed before as RemoveDuplicates does, by the paths LookAt found
    // (an entry it did not look at is kept): the disk is not asked. Returns
    // the number of new entries that stayed.
    int AppendLooked(const Looked& looked);
    // Removes every later entry of an item listed before as RemoveDuplicates
    // does, by the paths LookAt found (an entry it did not look at is kept):
    // the disk is not asked. True when any went.
    bool RemoveLookedDuplicates(const Looked& looked);
    // Appends the entries (nulls skipped).
    void AddInMemory(const Entries& entries);
    // Removes these entries (the same objects). Returns how many were listed.
    int Remove(const Entries& entries);
    // The change that could not be written is taken back: the list holds
    // again what its file holds, and is not written again unchanged.
    void MarkAsWritten() { unsaved_ = false; }
    // Removes every later entry whose item has the exact path of an earlier
    // one (the first stays at its place). True when any went.
    bool RemoveDuplicates();

    // Writes the list to its file, after the saves SaveLater was asked for
    // have been written (waiting for them). True when the file was written.
    bool Save();
    // Writes the list to this item, which the list follows from now on (the
    // pick-up file was renamed or moved). A nil item writes to File().
    bool SaveTo(const FolderItem& file);
    // Deletes the file (the list stays in memory; a later save writes it
    // again).
    void Delete();
    // Save (SaveTo the item `steps.where` names) of the list as it is now,
    // on the save worker; `then` gets the answer on the main thread (the
    // answer of the newer save when this one was replaced while waiting).
    // A written list is marked written unless it changed meanwhile, and
    // follows the file to where it was written. A damaged list is refused
    // at once (answer not written). Saves waiting or running hold the quit
    // (AppQuitLocker), as a picture's save does: a quit writes them on a
    // disk that answers and gives up after its time limit on one that does
    // not.
    void SaveLater(SaveSteps steps, std::function<void(const Saved&)> then = {});
    // Whether a save asked of SaveLater has not answered yet.
    bool IsSaving() const { return savesAsked_ > 0; }

    void AddListener(const std::weak_ptr<Listener>& listener);
    void RemoveListener(const Listener* listener);

    // The native path of the item an entry stands for (alias files resolved);
    // empty for an entry without item.
    static QByteArray EntryPath(const KavioFile& entry);

private:
    explicit KavioPickupFile(const FolderItem& file);
    void Read();
    void Changed();
    // RemoveDuplicates by the path `pathOf` gives each entry (empty: kept).
    bool RemoveDuplicatesBy(const std::function<QByteArray(const KavioFileRef&)>& pathOf);

    // Follows the file to `file` (renamed or moved) in the table of open
    // lists, unless another list is open there.
    void Follow(const FolderItem& file);
    void SaveAnswered(const Saved& saved, uint64_t generation, const std::vector<std::function<void(const Saved&)>>& thens);

    // The save worker's queue; the worker holds it (and the list) while it
    // runs.
    struct SaveQueue;
    std::shared_ptr<SaveQueue> saves_;
    int savesAsked_ = 0; // main thread

    FolderItem file_;
    std::unique_ptr<DictionaryFile> store_;
    Entries entries_;
    std::vector<std::weak_ptr<Listener>> listeners_;
    uint64_t generation_ = 0;
    bool damaged_ = false;
    bool unsaved_ = false;
    bool new_ = false;
};

} // namespace kavio
