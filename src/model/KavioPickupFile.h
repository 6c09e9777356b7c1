// KavioPickupFile: the list of a ".pickup" file, shared by every pick-up
// folder open on that file.
//
// The file is a DictionaryFile: "!Format=[Dic]", then the archive of one
// dictionary whose keys 1, 2, ... n hold the entries as archived KavioFile
// objects (the native path of each item). Reading stops at the first missing
// key; a value that is no file entry is skipped. Every save rewrites the
// whole list, numbered without gaps.
//
// One object per path (Open hands out the same object while anyone holds
// it), so two folders on one file change one list and never write over each
// other's additions. Saves are atomic. A file that exists but cannot be read
// (not in this format, damaged) is never replaced: the list starts empty in
// memory and every save is refused until the file is gone.
//
// Main thread only.
#pragma once

#include "model/KavioFile.h"
#include "runtime/FolderItem.h"

#include <QtCore/QList>
#include <memory>
#include <vector>

namespace kavio {

class DictionaryFile;
class KavioPickupFile;
using KavioPickupFileRef = std::shared_ptr<KavioPickupFile>;

class KavioPickupFile {
public:
    using Entries = std::vector<KavioFileRef>;

    // The list of the file at this exact path (read on first open). A nil
    // item gives nullptr.
    static KavioPickupFileRef Open(const FolderItem& file);
    ~KavioPickupFile();

    FolderItem File() const { return file_; }
    // The file exists but could not be read: it is kept as it is.
    bool IsDamaged() const;
    // The entries in list order.
    const Entries& List() const { return entries_; }
    // Counts every change of the list, so that a folder knows when to take
    // the list again.
    uint64_t Generation() const { return generation_; }

    // Appends an entry (with a bookmark) for every usable item, in order;
    // missing and nil items are skipped. Duplicates are then removed, the
    // older entry staying. Saves. Returns the number of entries added.
    int Add(const QList<FolderItem>& items);
    // Appends the entries in memory (written with the next save).
    void AddInMemory(const Entries& entries);
    // Removes this entry (the same object); saves when it was listed.
    bool Remove(const KavioFileRef& entry);
    // Removes later entries whose item has the exact path of an earlier one.
    // True when any went (the list is then saved).
    bool RemoveDuplicates();
    // Writes the list. True when the file was written.
    bool Save();
    // Deletes the file (the list stays in memory).
    void Delete();

    // The native path of the item an entry stands for (alias files resolved);
    // empty for an entry without item.
    static QByteArray EntryPath(const KavioFile& entry);

private:
    explicit KavioPickupFile(const FolderItem& file);
    void Read();
    bool RemoveDuplicatesInMemory();

    FolderItem file_;
    std::unique_ptr<DictionaryFile> store_;
    Entries entries_;
    uint64_t generation_ = 0;
    bool damagedUnparsed_ = false; // the archive raised while reading
};

} // namespace kavio
