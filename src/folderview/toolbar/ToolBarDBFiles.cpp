// ToolBarDB: the entry files: loading, adding, removing and renumbering.
#include "folderview/toolbar/ToolBarDB.h"

#include "core/errors/ErrMng.h"
#include "core/errors/LogMng.h"
#include "core/threads/BackgroundThread.h"
#include "core/threads/MainThreadCallbackExecutor.h"
#include "model/KavioFolderMng.h"
#include "platform/files/AliasMng.h"
#include "platform/files/BasicFileInfo.h"
#include "platform/files/FileAction.h"
#include "runtime/RuntimeException.h"

#include <QtCore/QFile>
#include <QtCore/QRandomGenerator>
#include <algorithm>
#include <cerrno>

namespace kavio {

namespace {

const QString kSender = QStringLiteral("ToolBarDB");
const QByteArray kExtension = QByteArrayLiteral(".alias");
// Numbers tried above the folder's count before a new entry gives up.
constexpr int64_t kNumberTries = 100000;
// Spent only on name clashes: MoveAside draws a new random name after EEXIST and stops at the
// first other error.
constexpr int kTemporaryTries = 16;

// The extension is compared without its dot and in lower case, so "003Docs.ALIAS" passes too.
// RemoveItem and Renumber touch a file only after this test, which keeps them off other files in
// the folder.
bool IsEntryFile(const FolderItem& entry) {
    return BasicFileInfo::FInfo_GetNameExtension(entry.NameBytes()).toLower() == "alias";
}

// The file or folder object an item stands for.
KavioFileRef TargetObject(const FolderItem& target) {
    // May raise NilObjectException when the target vanishes after the caller's Exists test;
    // FindTarget and LookAt both catch it.
    if (target.IsFolder()) return KavioFolderMng::NewKavioFolder(target);
    return KavioFile::New(target);
}

// The first entry "NNN" + name + ".alias" from `number` upward that names
// nothing yet; nil when the name cannot be one.
FolderItem FreeEntry(const FolderItem& folder, int64_t number, const QByteArray& targetName) {
    // AddLooked starts at the folder's count: with 7 files in it and target "Docs", the first try
    // is "007Docs.alias", then "008Docs.alias". The target's name is part of the entry's, so a
    // number clashes only with an entry of the same number and name.
    for (int64_t n = number; n < number + kNumberTries; ++n) {
        const FolderItem entry = folder.ChildBytes(ToolBarDB::EntryName(n, targetName));
        // A nil child ends the search as well and is returned as the failure.
        if (entry.IsNull() || !entry.Exists()) return entry;
    }
    return FolderItem();
}

struct Rename {
    // A plain pointer is enough: Items keeps the item alive and the list of renames does not
    // outlive Renumber.
    ToolBarItemView* item;
    FolderItem from;
    QByteArray to;
    FolderItem temporary;
};

// Moves the entry to a temporary name that is still an entry file (so a
// crash in between loses nothing); nil when it cannot.
FolderItem MoveAside(const FolderItem& entry, int64_t place) {
    // Kept outside the loop so that the log line can give the errno of the last try.
    int error = 0;
    for (int i = 0; i < kTemporaryTries; ++i) {
        // For the fourth rename this gives something like "renumbering-3-9f2c01ab.alias". The
        // place is the index in the list of renames, not the position on the bar.
        const QByteArray name = QByteArrayLiteral("renumbering-") + QByteArray::number(place) + '-' +
                                QByteArray::number(QRandomGenerator::global()->generate(), 16) + kExtension;
        error = entry.Rename(name);
        if (error == 0) return entry.Parent().ChildBytes(name);
        if (error != EEXIST) break;
    }
    ErrMng::LogError(kSender, QStringLiteral("Renumber: %1 keeps its name (errno %2)").arg(entry.NativePath()).arg(error));
    return FolderItem();
}

// Gives the entry its new name; back to its old one when that is taken.
FolderItem PutInPlace(const Rename& r) {
    // Each of the three ways out returns the name the file really has at that point: the new one,
    // the old one, or the temporary one when even going back fails. Renumber stores the result in
    // AliasFile, so the item keeps pointing at its file.
    const FolderItem folder = r.temporary.Parent();
    int error = r.temporary.Rename(r.to);
    if (error == 0) return folder.ChildBytes(r.to);
    ErrMng::LogError(kSender, QStringLiteral("Renumber: %1 cannot be named %2 (errno %3)")
                                  .arg(r.from.NativePath(), QFile::decodeName(r.to))
                                  .arg(error));
    if (r.temporary.Rename(r.from.NameBytes()) == 0) return r.from;
    return r.temporary;
}

} // namespace

// EntryName(7, "Docs") gives "007Docs.alias"; a number above 999 keeps its digits, so 1234 gives
// "1234Docs.alias". The limit counts bytes, not characters, and only the target's name is
// shortened: prefix and extension stay whole, or IsEntryFile would no longer know the file.
QByteArray ToolBarDB::EntryName(int64_t number, const QByteArray& targetName) {
    const QByteArray prefix = QByteArray::number(number).rightJustified(3, '0');
    const qsizetype room = kMaxNameBytes - prefix.size() - kExtension.size();
    QByteArray name = targetName;
    if (name.size() > room) {
        // The byte at the cut is the first one dropped. With room 10 and a three-byte character at
        // bytes 9 to 11, byte 10 is a continuation byte, so the cut falls back to 9 and the whole
        // character goes.
        qsizetype cut = std::max<qsizetype>(room, 0);
        // Never split a UTF-8 sequence: back up over continuation bytes.
        while (cut > 0 && (uchar(name.at(cut)) & 0xC0) == 0x80) --cut;
        name.truncate(cut);
    }
    return prefix + name + kExtension;
}

// Collects what is needed to find the targets without looking for them; that part can be slow and
// is left to FindTarget on the background thread.
std::vector<ToolBarDB::EntryFile> ToolBarDB::ReadEntryFiles() const {
    std::vector<EntryFile> entries;
    if (!TBKF) return entries;
    const int count = TBKF->Count();
    // The folder model counts its contents from 1.
    for (int i = 1; i <= count; ++i) {
        const KavioFileRef file = TBKF->GetContentsAtNum(i);
        if (!file || !file->Exists()) continue;
        EntryFile entry{file->TrueFolderItem(), false, {}};
        // Two kinds of entry exist: an alias file, which is resolved as a file, and a plain file
        // holding bookmark bytes, which are read here up to kMaxEntryBytes.
        entry.link = entry.entry.IsAlias();
        if (!entry.link) entry.bookmark = FileAction::ReadTextFileBytes(entry.entry, kMaxEntryBytes);
        entries.push_back(std::move(entry));
    }
    return entries;
}

// Load calls this on its background thread, so it must not touch the store. It does not return nil
// for a lost target: the entry file itself stands in, which keeps the item on the bar.
KavioFileRef ToolBarDB::FindTarget(const EntryFile& entry) {
    FolderItem target;
    if (entry.link) target = AliasMng::ResolveAliasFile(entry.entry);
    else if (!entry.bookmark.isEmpty()) target = AliasMng::ResolveAlias(entry.bookmark);
    if (!target.IsNull() && target.Exists()) {
        try {
            return TargetObject(target);
        } catch (const NilObjectException&) {
            // Gone in between: stands in as a target not found.
        }
    }
    // Not found now: the file model tries again whenever it is asked.
    const KavioFileRef object = KavioFile::New(entry.entry);
    object->ShouldResolveAlias.store(true);
    return object;
}

// A result without object means that the target is unusable, and AddLooked then skips it. An
// object with an empty bookmark is a different failure, which AddLooked logs.
ToolBarDB::TargetLook ToolBarDB::LookAt(const FolderItem& target) {
    TargetLook look{target, nullptr, {}};
    if (target.IsNull() || !target.Exists()) return look;
    try {
        look.object = TargetObject(target);
    } catch (const NilObjectException&) {
        return look;
    }
    look.bookmark = AliasMng::CreateAlias(target);
    return look;
}

// Looks at the target on the calling thread and neither orders nor redraws the bar;
// CreateItemsLater is the way that does not wait for the target's disk.
void ToolBarDB::CreateItem(const FolderItem& target) { AddLooked(LookAt(target)); }

void ToolBarDB::AddLooked(const TargetLook& look) {
    if (!look.object) return;
    const FolderItem folder = TBKF ? TBKF->TrueFolderItem() : FolderItem();
    if (folder.IsNull() || !folder.IsFolder()) {
        ErrMng::LogError(kSender, QStringLiteral("ERROR@CreateItem --ツールバーフォルダが見つかりません"));
        return;
    }
    const FolderItem entry = FreeEntry(folder, folder.Count(), look.target.NameBytes());
    if (entry.IsNull()) return;
    // The file is written before the item joins Items, so a failed write leaves no item on the bar
    // without an entry behind it.
    if (look.bookmark.isEmpty() || !FileAction::WriteTextFile(entry, look.bookmark, true)) {
        ErrMng::LogError(kSender,
                         QStringLiteral("ERROR@CreateItem --項目の追加に失敗しました。初期設定フォルダが書込めない状態です"));
        return;
    }
    Items.push_back(std::make_shared<ToolBarItemView>(look.object, entry));
    TBKF->Update();
}

// The outer function runs on the background thread and uses only its own copy of the targets; the
// function it returns runs on the main thread and may change the store. The bars are redrawn once
// for the whole batch.
void ToolBarDB::CreateItemsLater(const QList<FolderItem>& targets) {
    LookLater([targets]() -> Found {
        std::vector<TargetLook> looks;
        for (const FolderItem& target : targets) looks.push_back(LookAt(target));
        return [looks = std::move(looks)](ToolBarDB& store) {
            for (const TargetLook& look : looks) store.AddLooked(look);
            store.UpdateAll();
        };
    });
}

// The entry files are read on the first call only. The seeds function is called on the background
// thread, so it must not rely on the main thread.
void ToolBarDB::Load(std::function<QList<FolderItem>()> seeds) {
    std::vector<EntryFile> entries;
    if (!loaded_) entries = ReadEntryFiles();
    loaded_ = true;
    // Worked out before the next statement moves entries and seeds away. On later calls entries is
    // empty, and Items alone tells whether the bar still needs its first items.
    const bool seed = entries.empty() && Items.empty() && seeds;
    LookLater([entries = std::move(entries), seeds = std::move(seeds), seed]() -> Found {
        std::vector<std::pair<KavioFileRef, FolderItem>> found;
        for (const EntryFile& entry : entries) found.emplace_back(FindTarget(entry), entry.entry);
        std::vector<TargetLook> looks;
        if (seed)
            for (const FolderItem& target : seeds()) looks.push_back(LookAt(target));
        return [found = std::move(found), looks = std::move(looks)](ToolBarDB& store) {
            // Loaded items already have their files and go straight into Items; seeds pass through
            // AddLooked, which writes an entry for each.
            for (const auto& [object, entry] : found) store.Items.push_back(std::make_shared<ToolBarItemView>(object, entry));
            for (const TargetLook& look : looks) store.AddLooked(look);
            store.OrderItems();
            store.UpdateAll();
        };
    });
}

// Runs the slow look on a thread of its own and brings its result back to the main thread. The
// ticket fixes the order of the requests, since the threads may finish in another one.
void ToolBarDB::LookLater(std::function<Found()> look) {
    const uint64_t ticket = asked_++;
    StartDetachedBackgroundThread("toolbar-look", [this, alive = std::weak_ptr<int>(alive_), ticket,
                                                   look = std::move(look)]() mutable {
        Found found;
        try {
            found = look();
        } catch (const std::exception& e) {
            // The empty result is still posted: without it this ticket would be missing and
            // Arrived would hold back every later one.
            ErrMng::LogError(kSender, e);
        }
        // The weak pointer is tested on the main thread before the store is touched, so a result
        // that comes after the store's end is dropped.
        MainThreadCallbackExecutor::Post([this, alive, ticket, found = std::move(found)]() mutable {
            if (alive.lock()) Arrived(ticket, std::move(found));
        });
    });
}

// Applies results strictly in ticket order. If applied_ is 3 and ticket 4 arrives first, it waits
// in the map; when 3 arrives, both are applied in turn.
void ToolBarDB::Arrived(uint64_t ticket, Found found) {
    arrived_[ticket] = std::move(found);
    for (auto next = arrived_.find(applied_); next != arrived_.end(); next = arrived_.find(applied_)) {
        // Taken out and counted before it runs, so a result that throws is logged and does not
        // block the next ticket.
        const Found apply = std::move(next->second);
        arrived_.erase(next);
        ++applied_;
        if (!apply) continue;
        try {
            apply(*this);
        } catch (const std::exception& e) {
            ErrMng::LogError(kSender, e);
        }
    }
}

// Taken by value, so the item stays alive here whatever TakeOut lets go of. The item leaves the
// bar first, even when its file then cannot be deleted.
void ToolBarDB::RemoveItem(ToolBarItemRef item) {
    TakeOut(item);
    if (!item) return;
    const FolderItem entry = item->GetAliasFolderItem();
    if (entry.IsNull()) return;
    if (!IsEntryFile(entry)) {
        ErrMng::LogError(kSender, QStringLiteral("RemoveItem:このファイルはツールバー項目でない可能性があります。安全のため、削除をスキップします"));
        return;
    }
    // ENOENT counts as success: the file is already gone.
    if (const int error = entry.Delete(); error != 0 && error != ENOENT)
        ErrMng::LogError(kSender, QStringLiteral("RemoveItem: %1 not deleted (errno %2)").arg(entry.NativePath()).arg(error));
}

// Makes each entry's number the item's index in Items: the item at index 2 with target "Docs" gets
// "002Docs.alias". Entries already named so, or missing on disk, are left alone.
void ToolBarDB::Renumber() {
    std::vector<Rename> renames;
    for (size_t i = 0; i < Items.size(); ++i) {
        ToolBarItemView* item = Items[i].get();
        if (!item) continue;
        const FolderItem entry = item->GetAliasFolderItem();
        const KavioFileRef target = item->GetKFItem();
        // The target's name as the bar last knew it: the quit asks no
        // target's disk, and a bar's folder may lie on a share that no
        // longer answers.
        const FolderItem place = target->LastKnownItem();
        if (entry.IsNull() || !IsEntryFile(entry) || place.IsNull()) continue;
        const QByteArray name = EntryName(int64_t(i), place.NameBytes());
        if (entry.NameBytes() == name || !entry.Exists()) continue;
        renames.push_back(Rename{item, entry, name, FolderItem()});
    }
    // Two passes, so that entries that trade names never meet: first every
    // entry to a temporary name, then each to its new one.
    for (Rename& r : renames) r.temporary = MoveAside(r.from, int64_t(&r - renames.data()));
    for (const Rename& r : renames) {
        // An entry that could not be moved aside still has its old name, and AliasFile stays as it
        // is.
        if (r.temporary.IsNull()) continue;
        r.item->AliasFile = PutInPlace(r);
    }
    if (!renames.empty()) LogMng::AddToLog(kSender, QStringLiteral("Renumber: %1 entries renamed").arg(renames.size()));
}

} // namespace kavio
