// KavioPickUpFolder: a ".pickup" file shown as a folder. Its items are the
// entries of the file's shared list (KavioPickupFile): files and folders
// gathered from anywhere. A drop adds entries that refer to the dropped items
// (nothing is moved or copied), removing takes entries out of the list (the
// items stay where they are), and every change is written to the file at
// once. Every folder open on one file shows the same list: a change made
// through one of them reaches the others at once, each taking the list again
// and raising its change event. The list keeps the order in which its entries
// came; sorting a folder orders its view only. Archived as class 1002 (the
// ".pickup" file's path).
//
// A folder made on the nil item is unbound until InitWithArchive binds it;
// meanwhile its list operations only log a refusal and return a neutral value.
//
// Main thread only, apart from the reading calls every folder allows on any
// thread (Count, GetContentsAtNum).
#pragma once

#include "model/KavioFolder.h"
#include "model/kinds/KavioPickupFile.h"

#include <functional>
#include <mutex>

namespace kavio {

class KavioPickUpFolder;
using KavioPickUpFolderRef = std::shared_ptr<KavioPickUpFolder>;

class KavioPickUpFolder : public KavioFolder, public KavioPickupFile::Listener {
public:
    // The file extension, without dot.
    static const QString kExtension;

    // Binds the folder to the ".pickup" item: its list is read when the file
    // is there (and not written again unchanged); a missing file is created
    // at once holding an empty list (one that could not be read is kept as
    // it is). Raises
    // NilObjectException when the file is missing and cannot be created. The
    // nil item gives an unbound folder (how an archived one is restored).
    explicit KavioPickUpFolder(const FolderItem& pickupFile = FolderItem());
    ~KavioPickUpFolder() override;
    static KavioPickUpFolderRef New(const FolderItem& pickupFile = FolderItem());
    // Whether the item is a ".pickup" file (the extension in any case).
    static bool IsPickupFile(const FolderItem& item);

    QString FullTypeName() const override { return QStringLiteral("KavioPickUpFolder"); }

    // When set, closing the folder deletes its ".pickup" file instead of
    // writing the list.
    bool ShouldDeleteWhenClose = false;
    // Whether the folder is bound to a ".pickup" file.
    bool IsInited() const { return inited_; }
    // The shared list (null while unbound).
    KavioPickupFileRef PickUpFile() const { return list_; }

    // The ".pickup" file's item.
    FolderItem GetFolderItem() const override;
    FolderItem LastKnownFolderItem() const override;
    bool Exists() const override;
    bool LastKnownExists() const override;
    // The file's name without ".pickup"; a list in the working pick-ups
    // folder is marked "[" + MC::PreSaved() + "]" (it is temporary).
    QString DisplayName() const override;
    // Its name is not its path's: DisplayName's, of the file as last seen
    // (asking it nothing).
    QString LastKnownDisplayName() const override;
    // The file's own change test; after a change of the list (opening, a
    // drop) it also has later entries of an item listed before (paths
    // compared exactly) removed and the list saved once a worker has found
    // the entries' paths (RemoveDuplicatesLater), answering True.
    bool Update() override;
    // The entry at 1..Count, marked to resolve alias files and to be drawn in
    // the pick-up look; null for any other number and on any error.
    KavioFileRef GetContentsAtNum(int num) override;
    // The entries in the list's own order, whatever the folder's sort (the
    // open of a list read on a worker sorts it), marked as GetContentsAtNum
    // marks them; none while the list is being read. Main thread.
    KavioPickupFile::Entries EntriesInListOrder();
    // Appends the list's entries in memory only (written with the next save).
    // Pick-ups are filled through MoveFInto; this logs a note saying so.
    void AddItem(const KFList* list) override;
    using KavioFolder::AddItem;

    // A drop: appends an entry (with a bookmark) for every usable item, skips
    // the others, saves (duplicates then go, the older entry staying) and
    // answers 0; 2 for no items; 1000 when unbound or when the file cannot be
    // written (the list is then left as it was).
    // A window's list still being read takes the items once it is in
    // (answering 0 now). It looks at the items on the calling thread, the
    // main one: the windows' drops and the program's own lists use
    // MoveFIntoLater; this stays for callers that need the answer at once
    // (tests): no window of the program calls it.
    int MoveFInto(const QList<FolderItem>& items) override;
    // MoveFInto with the items looked at, their entries made and the
    // duplicates found on a worker (the items are the user's, on any disk):
    // the main thread then appends the entries and saves, and `then` gets
    // MoveFInto's answer. A list still being read takes them once it is in.
    // Main thread.
    void MoveFIntoLater(const QList<FolderItem>& items, std::function<void(int)> then = {});
    // Removes entry `num` (1-based) and saves on the list's save worker
    // (SavePickupLater). A number outside 1..Count changes nothing and is
    // logged.
    void RemoveFromPickupByNum(int num);
    // Removes the selected entries and saves on the list's save worker.
    void RemoveSelectionFromPickup();
    // Takes over the list of another ".pickup" file: its entries this list
    // does not hold yet join after this list's own, the list is written, and
    // then the other file is deleted. The other file is read, and every
    // entry's path found, on a worker (the entries are the user's, on any
    // disk); the list is written on its save worker. True once that is
    // under way (a list still being read on its open's worker starts it once
    // it is in); false when this list cannot take entries. The other file
    // is kept when it cannot be read or this list cannot be written (told
    // once, as SavePickup tells; the entries stay in memory for the next
    // save), which is logged.
    bool TakeOver(const FolderItem& other);
    // Writes the list to the ".pickup" file, wherever it was moved meanwhile.
    // True when written; a list left as it was (a full disk) is told once
    // (SettingsSaveRound).
    bool SavePickup();
    // SavePickup with the file found, written, bookmarked and looked at on
    // the list's save worker (the file is the user's, on any disk; saves of
    // one list land in order): `then` gets whether it was written, on the
    // main thread. A list left as it was is told once, as SavePickup tells.
    // Main thread.
    void SavePickupLater(std::function<void(bool)> then = {});

    // --- archive: the ".pickup" file's path
    QByteArray Archive() const override;
    // Binds the folder to the file at the path and reads its list (without
    // writing it back). An empty path raises NilObjectException. Under a
    // ListingDeferred the path is taken as it stands and the file is read on
    // first access, asking no disk now.
    void InitWithArchive(const QByteArray& archive) override;

protected:
    void LoadContents() override;
    void Event_FolderOpen() override;
    // Opened later (a window's): the list is read, made when new and rid of
    // its duplicates here, on the open's worker.
    void PrepareOnWorker() override;
    bool IsListInAFile() const override { return true; }

private:
    struct Prepared {
        FolderItem item;
        KavioPickupFileRef list;
    };
    explicit KavioPickUpFolder(Prepared prepared);
    static Prepared Prepare(const FolderItem& item);
    // The name shown for the list in this ".pickup" file.
    static QString NameOf(const FolderItem& item);
    // Marks an entry to resolve alias files and to be drawn in the pick-up
    // look.
    static void MarkAsEntry(KavioFile& entry);

    void PickupListChanged() override;
    void Listen();
    // Takes the shared list as the folder's contents when it changed since
    // the folder last took it.
    void TakeList();
    bool WriteList();
    // The entries' paths found on a worker; then, on the main thread, the
    // later entries of an item listed before go and the list is saved on
    // its save worker. Dropped when the folder is gone by then.
    void RemoveDuplicatesLater();
    // Whether the list takes new entries (said in the log when not).
    bool TakesItems() const;
    // The end of a drop: the entries looked at join the list, which is
    // saved (or they are taken back). MoveFInto's answer.
    int TakeLooked(const KavioPickupFile::Looked& looked);
    // The same with the list saved on its save worker: `then` gets
    // MoveFInto's answer once it is written (or the drop taken back).
    void TakeLookedLater(const KavioPickupFile::Looked& looked, std::function<void(int)> then);
    // The folder's part of a save that went through: its listing stamped and
    // the new file's facts taken (a change reloads the folder), as Update
    // after a save.
    void SaveCame(const KavioPickupFile::Saved& saved);
    void Refuse(const QString& message) const;

    // The list the listing reads: list_, or before the open has handed it
    // over, the one its worker read.
    KavioPickupFileRef ListForListing() const;

    // Written on the main thread under listMutex_, which guards read_ too;
    // read there freely, elsewhere under the lock.
    mutable std::mutex listMutex_;
    KavioPickupFileRef list_;
    // Read by the open's worker, until the main thread takes it as list_.
    KavioPickupFileRef read_;
    bool inited_ = false;
    bool isPickupChanged_ = false;
    uint64_t takenGeneration_ = 0;
};

} // namespace kavio
