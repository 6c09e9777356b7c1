/*
 * Reads, changes and writes the ordered list of entries kept in one dictionary file. Open looks
 * the path up in a table of weak references, so folders on the same path get the same object, and
 * the file is read only when nobody holds its list. Changes are made in entries_ and raise
 * generation_, by which a folder sees that its copy is old; Save then writes the whole list. A
 * file that raised while being read sets damagedUnparsed_, which makes Save refuse.
 */
#include "model/KavioPickupFile.h"

#include "core/errors/ErrMng.h"
#include "core/prefs/DictionaryFile.h"
#include "platform/files/BasicFileInfo.h"
#include "runtime/RuntimeException.h"

#include <QtCore/QHash>
#include <algorithm>
#include <set>

namespace kavio {

namespace {

const QString kSender = QStringLiteral("KavioPickUpFolder");

// The open lists by exact path.
QHash<QByteArray, std::weak_ptr<KavioPickupFile>>& OpenFiles() {
    // Weak references, so the table alone does not keep a list alive.
    static QHash<QByteArray, std::weak_ptr<KavioPickupFile>> files;
    return files;
}

} // namespace

KavioPickupFile::KavioPickupFile(const FolderItem& file) : file_(file) {}

KavioPickupFile::~KavioPickupFile() {
    auto& files = OpenFiles();
    const auto it = files.find(file_.PathBytes());
    // The last owner is gone by now, so this object's own table entry has expired; one that is
    // still live belongs to a list opened since on the same path and must stay.
    if (it != files.end() && it->expired()) files.erase(it);
}

KavioPickupFileRef KavioPickupFile::Open(const FolderItem& file) {
    if (file.IsNull()) return nullptr;
    auto& files = OpenFiles();
    if (KavioPickupFileRef open = files.value(file.PathBytes()).lock()) return open;
    KavioPickupFileRef list(new KavioPickupFile(file));
    list->Read();
    files.insert(file.PathBytes(), list);
    return list;
}

void KavioPickupFile::Read() {
    entries_.clear();
    try {
        store_ = std::make_unique<DictionaryFile>(file_.NativePath());
    } catch (const RuntimeException& e) {
        // A damaged archive: the store keeps the file protected.
        ErrMng::LogError(kSender, QStringLiteral("Unreadable pick-up file kept unchanged: ") + file_.NativePath());
        ErrMng::LogError(kSender, e);
        if (!store_) {
            store_ = std::unique_ptr<DictionaryFile>(new DictionaryFile(QString()));
            store_->SetFile(file_.NativePath());
            damagedUnparsed_ = true;
        }
        ++generation_;
        return;
    }
    const DictionaryRef dict = store_->GetDictionary();
    // Keys 1, 2 and 4 give two entries, as the loop ends at the missing 3. A value of another kind
    // under 2 is passed over, and 3 is still read.
    for (int64_t n = 1; dict->HasKey(Variant(n)); ++n) {
        const Variant value = dict->Value(Variant(n));
        if (!value.IsObject()) continue;
        if (KavioFileRef entry = value.ObjectAs<KavioFile>()) entries_.push_back(std::move(entry));
    }
    ++generation_;
}

bool KavioPickupFile::IsDamaged() const { return damagedUnparsed_ || (store_ && store_->IsProtected()); }

QByteArray KavioPickupFile::EntryPath(const KavioFile& entry) {
    FolderItem item = entry.TrueFolderItem();
    if (!item.IsNull() && item.IsAlias()) {
        const FolderItem target = item.ResolveAlias();
        if (!target.IsNull()) item = target;
    }
    return item.PathBytes();
}

int KavioPickupFile::Add(const QList<FolderItem>& items) {
    int added = 0;
    for (const FolderItem& item : items) {
        if (BasicFileInfo::CheckBasicalFileErr(item)) continue;
        KavioFileRef entry;
        try {
            entry = KavioFile::New(item);
        } catch (const RuntimeException&) {
            continue; // gone meanwhile
        }
        entry->CreateAlias();
        entries_.push_back(std::move(entry));
        ++added;
    }
    // Raised here and once more when duplicates go; folders only test the number for a difference,
    // so the size of the step has no meaning.
    ++generation_;
    RemoveDuplicatesInMemory();
    Save();
    return added;
}

void KavioPickupFile::AddInMemory(const Entries& entries) {
    for (const KavioFileRef& e : entries)
        if (e) entries_.push_back(e);
    ++generation_;
}

bool KavioPickupFile::Remove(const KavioFileRef& entry) {
    const auto it = std::find(entries_.begin(), entries_.end(), entry);
    if (it == entries_.end()) return false;
    entries_.erase(it);
    ++generation_;
    Save();
    return true;
}

bool KavioPickupFile::RemoveDuplicatesInMemory() {
    std::set<QByteArray> seen;
    Entries kept;
    kept.reserve(entries_.size());
    bool removed = false;
    for (const KavioFileRef& e : entries_) {
        const QByteArray path = EntryPath(*e);
        // Paths a, b, a and two entries without a path become a, b and those two: an empty path
        // never counts as a duplicate.
        if (!path.isEmpty() && !seen.insert(path).second) {
            removed = true; // the older entry stays at its place
            continue;
        }
        kept.push_back(e);
    }
    if (removed) {
        entries_ = std::move(kept);
        ++generation_;
    }
    return removed;
}

bool KavioPickupFile::RemoveDuplicates() {
    if (!RemoveDuplicatesInMemory()) return false;
    Save();
    return true;
}

bool KavioPickupFile::Save() {
    if (damagedUnparsed_) {
        ErrMng::LogError(kSender, QStringLiteral("SavePickup:err: the file could not be read and is kept: ") +
                                      file_.NativePath());
        return false;
    }
    const DictionaryRef dict = store_->GetDictionary();
    // Emptied first: when the list shrinks from 5 entries to 3, the old keys 4 and 5 would
    // otherwise be read back next time.
    dict->RemoveAll();
    int64_t n = 0;
    for (const KavioFileRef& e : entries_) dict->SetValue(Variant(++n), Variant(e));
    store_->SetFile(file_.NativePath());
    // The store's Save reports an error as true, so the result is turned round to mean written.
    return !store_->Save();
}

void KavioPickupFile::Delete() {
    if (store_) store_->Delete();
}

} // namespace kavio
