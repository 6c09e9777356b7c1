#include "model/kinds/KavioPickUpFolder.h"

#include "core/errors/ErrMng.h"
#include "core/errors/LogMng.h"
#include "core/prefs/SettingsSaveRound.h"
#include "core/prefs/SpFolders.h"
#include "core/threads/BackgroundThread.h"
#include "core/threads/MainThreadCallbackExecutor.h"
#include "core/threads/WeakCall.h"
#include "messages/MC.h"
#include "runtime/RuntimeException.h"
#include "tasks/AppQuitLocker.h"

#include <QtCore/QCoreApplication>

namespace kavio {

namespace {

// Development log and the pick-up's own failures.
const QString kKavioPickUpFolderSender = QStringLiteral("KavioPickUpFolder");
// Refused calls of an unbound folder, and the note of AddItem.
const QString kRefusalSender = QStringLiteral("KavioPickupFolder");

} // namespace

const QString KavioPickUpFolder::kExtension = QStringLiteral("pickup");

KavioPickUpFolder::Prepared KavioPickUpFolder::Prepare(const FolderItem& item) {
    LogMng::AddToLog(kKavioPickUpFolderSender, QStringLiteral("初期化開始"));
    if (item.IsNull()) return {};
    // A new pick-up comes into being here: a list with no file yet is written
    // at once. A list read from its file is not written again unchanged, and
    // a file that could not be read is not written (the list refuses).
    KavioPickupFileRef list = KavioPickupFile::Open(item);
    if (list->IsNew()) list->Save();
    return {item, std::move(list)};
}

// Opened later (a window's), the file is read on the open's worker.
KavioPickUpFolder::KavioPickUpFolder(const FolderItem& pickupFile)
    : KavioPickUpFolder(OpenedLater::Active() ? Prepared{pickupFile, nullptr} : Prepare(pickupFile)) {}

void KavioPickUpFolder::PrepareOnWorker() {
    const FolderItem item = LastKnownItem();
    if (item.IsNull()) return;
    KavioPickupFileRef list = KavioPickupFile::ReadAside(item);
    if (list->IsNew()) list->Save();
    // Later entries of an item listed before go, as an open's first look
    // takes them out.
    else if (!list->IsDamaged() && list->RemoveDuplicates()) list->Save();
    std::lock_guard lock(listMutex_);
    read_ = std::move(list);
}

KavioPickupFileRef KavioPickUpFolder::ListForListing() const {
    std::lock_guard lock(listMutex_);
    return list_ ? list_ : read_;
}

KavioPickUpFolder::KavioPickUpFolder(Prepared prepared)
    : KavioFolder(prepared.item, nullptr, true), list_(std::move(prepared.list)), inited_(!prepared.item.IsNull()) {
    LogMng::AddToLog(kKavioPickUpFolderSender, QStringLiteral("初期化完了"));
}

KavioPickUpFolder::~KavioPickUpFolder() {
    if (!list_) return;
    try {
        list_->RemoveListener(this);
        if (ShouldDeleteWhenClose) {
            // The file is the user's, on any disk: let go on the main thread,
            // it is deleted on a worker, which holds the quit meanwhile.
            if (MainThreadCallbackExecutor::IsMainThread() && QCoreApplication::instance() &&
                !QCoreApplication::closingDown()) {
                StartDetachedBackgroundThread("kavio-pickup", [list = list_, quitLock = AppQuitLocker::Create()] {
                    try {
                        list->Delete();
                    } catch (...) {
                        ErrMng::LogCaught(QStringLiteral("KavioPickUpFolder"), QStringLiteral("Close"));
                    }
                });
            } else {
                list_->Delete();
            }
        } else if (list_->HasUnsavedChanges()) {
            // Entries added in memory are written now, on the list's save
            // worker, where the file was last seen; a list let go once the
            // application is closing (the favourites, among the statics)
            // writes its own file here. A list without changes is not
            // written again, so a file deleted meanwhile stays deleted.
            if (QCoreApplication::instance() && !QCoreApplication::closingDown())
                list_->SaveLater({[file = LastKnownTrueItem()] { return file; }, {}});
            else
                list_->SaveTo(LastKnownTrueItem());
        }
    } catch (...) {
        // Nothing leaves a destructor.
        ErrMng::LogCaught(QStringLiteral("KavioPickUpFolder"), QStringLiteral("Close"));
    }
}

KavioPickUpFolderRef KavioPickUpFolder::New(const FolderItem& pickupFile) {
    return Make<KavioPickUpFolder>(pickupFile);
}

bool KavioPickUpFolder::IsPickupFile(const FolderItem& item) {
    if (item.IsNull() || item.IsFolder()) return false;
    const QByteArray name = item.NameBytes();
    const qsizetype dot = name.lastIndexOf('.');
    return dot >= 0 && QString::fromLatin1(name.mid(dot + 1)).compare(kExtension, Qt::CaseInsensitive) == 0;
}

void KavioPickUpFolder::Refuse(const QString& message) const { ErrMng::LogError(kRefusalSender, message); }

// ---------------------------------------------------------------- the file itself

FolderItem KavioPickUpFolder::GetFolderItem() const {
    if (!inited_) {
        Refuse(QStringLiteral("未初期化状態でのFolderItemメソッドは受け付けられません"));
        return FolderItem();
    }
    return KavioFolder::GetFolderItem();
}

FolderItem KavioPickUpFolder::LastKnownFolderItem() const {
    if (!inited_) {
        Refuse(QStringLiteral("未初期化状態でのFolderItemメソッドは受け付けられません"));
        return FolderItem();
    }
    return KavioFolder::LastKnownFolderItem();
}

bool KavioPickUpFolder::Exists() const { return inited_ && KavioFolder::Exists(); }

bool KavioPickUpFolder::LastKnownExists() const { return inited_ && KavioFolder::LastKnownExists(); }

QString KavioPickUpFolder::DisplayName() const {
    if (!inited_) {
        Refuse(QStringLiteral("未初期化状態でのDisplayNameは受け付けられません"));
        return QString();
    }
    return NameOf(TrueFolderItem());
}

QString KavioPickUpFolder::LastKnownDisplayName() const {
    if (!inited_) return QString();
    return NameOf(LastKnownTrueItem());
}

QString KavioPickUpFolder::NameOf(const FolderItem& item) {
    if (item.IsNull()) return QString();
    // The favourites list shows in the user's language.
    if (const QString shown = SpFolders::ShownName(item); !shown.isEmpty()) return shown;
    QString name = item.Name();
    const QString suffix = QStringLiteral(".") + kExtension;
    if (name.size() > suffix.size() && name.endsWith(suffix, Qt::CaseInsensitive)) name.chop(suffix.size());
    const FolderItem parent = item.Parent();
    if (parent.IsNull()) return name;
    try {
        // Lists in the working pick-ups folder are temporary.
        const QString pickups = SpFolders::Pickups();
        if (!pickups.isEmpty() && parent.PathBytes() == FolderItem(pickups).PathBytes())
            name += QStringLiteral("[") + MC::PreSaved() + QStringLiteral("]");
    } catch (const std::exception&) {
        // No settings folder: no working pick-ups either.
    }
    return name;
}

QByteArray KavioPickUpFolder::Archive() const {
    if (!inited_) {
        Refuse(QStringLiteral("未初期化状態でのArchiveは受け付けられません"));
        return QByteArray();
    }
    return KavioFolder::Archive();
}

void KavioPickUpFolder::InitWithArchive(const QByteArray& archive) {
    if (archive.isEmpty()) throw NilObjectException(QStringLiteral("KavioPickUpFolder: no pick-up file in the archive"));
    if (ListingDeferred::Active()) {
        // Only the item is wanted (a stored window's): the file is the
        // user's, on any disk, and is read on first access; the window's own
        // list reads it on its open's worker.
        inited_ = true;
        KavioFolder::InitWithArchive(archive);
        return;
    }
    if (list_) list_->RemoveListener(this);
    KavioPickupFileRef list = KavioPickupFile::Open(FolderItem::FromNativeBytes(archive));
    {
        std::lock_guard lock(listMutex_);
        list_ = std::move(list);
    }
    inited_ = true;
    Listen();
    KavioFolder::InitWithArchive(archive);
}

// ---------------------------------------------------------------- the list

void KavioPickUpFolder::Event_FolderOpen() {
    if (!list_ && inited_) {
        // Opened later: the list the worker read and looked over is shared
        // now, unless another folder has that file's list open already; then
        // that one is shown.
        KavioPickupFileRef read;
        {
            std::lock_guard lock(listMutex_);
            read = std::move(read_);
        }
        const KavioPickupFileRef shared = KavioPickupFile::Adopt(read);
        {
            std::lock_guard lock(listMutex_);
            list_ = shared;
        }
        Listen();
        if (shared && shared != read) {
            takenGeneration_ = shared->Generation();
            SetContents(shared->List(), false);
        }
        return;
    }
    Listen();
    isPickupChanged_ = true;
    Update();
}

void KavioPickUpFolder::Listen() {
    if (!list_) return;
    const std::weak_ptr<Object> self = weak_from_this();
    if (const ObjectRef owner = self.lock())
        list_->AddListener(std::static_pointer_cast<KavioPickUpFolder>(owner));
}

void KavioPickUpFolder::LoadContents() {
    SetItemLoaded(true);
    KavioPickupFileRef list = ListForListing();
    if (!list && inited_ && !IsOpening()) {
        // Restored for its item alone and asked for its items after all: the
        // file is read now, on the asking thread, as a plain folder lists.
        list = KavioPickupFile::ReadAside(LastKnownItem());
        std::lock_guard lock(listMutex_);
        read_ = list;
    }
    if (!list) {
        if (inited_) throw NilObjectException(QStringLiteral("KavioPickUpFolder: the pick-up file is not open"));
        return;
    }
    takenGeneration_ = list->Generation();
    StoreLoadedContents(list->List(), ContentsGeneration());
}

void KavioPickUpFolder::TakeList() {
    if (!list_ || list_->Generation() == takenGeneration_) return;
    takenGeneration_ = list_->Generation();
    SetContents(list_->List(), false);
}

void KavioPickUpFolder::PickupListChanged() {
    try {
        TakeList();
    } catch (const std::exception& e) {
        ErrMng::LogError(kKavioPickUpFolderSender, e);
    }
}

bool KavioPickUpFolder::Update() {
    const bool changed = KavioFolder::Update();
    if (!inited_) {
        Refuse(QStringLiteral("未初期化状態でのUpdateメソッドは受け付けられません"));
        return false;
    }
    if (!isPickupChanged_) return changed;
    isPickupChanged_ = false;
    Count();
    RemoveDuplicatesLater();
    return true;
}

void KavioPickUpFolder::RemoveDuplicatesLater() {
    if (!list_ || list_->IsDamaged()) return;
    // Later entries of an item listed before go, the first staying at its
    // place: the entries' items are the user's, on any disk, so their paths
    // are found on a worker; the main thread takes the duplicates out of the
    // list as it is then (an entry added meanwhile is kept) and saves.
    const std::weak_ptr<KavioPickUpFolder> weak = std::static_pointer_cast<KavioPickUpFolder>(shared_from_this());
    StartDetachedBackgroundThread("kavio-pickup", [weak, listed = list_->List()] {
        auto looked = std::make_shared<KavioPickupFile::Looked>();
        try {
            *looked = KavioPickupFile::LookAt({}, listed);
        } catch (const std::exception&) {
            ErrMng::LogCaught(kKavioPickUpFolderSender, QStringLiteral("RemoveDuplicates"));
            return;
        }
        MainThreadCallbackExecutor::Post([weak, looked] {
            const KavioPickUpFolderRef self = weak.lock();
            if (!self || !self->list_) return;
            try {
                if (self->list_->RemoveLookedDuplicates(*looked)) self->SavePickupLater();
            } catch (const std::exception& e) {
                ErrMng::LogError(kKavioPickUpFolderSender, e);
            }
        });
    });
}

KavioFileRef KavioPickUpFolder::GetContentsAtNum(int num) {
    if (!inited_) {
        Refuse(QStringLiteral("未初期化状態でのGetContentsメソッドは受け付けられません"));
        return nullptr;
    }
    try {
        KavioFileRef entry = KavioFolder::GetContentsAtNum(num);
        if (entry) MarkAsEntry(*entry);
        return entry;
    } catch (const std::exception&) {
        return nullptr;
    }
}

void KavioPickUpFolder::MarkAsEntry(KavioFile& entry) {
    entry.ShouldResolveAlias.store(true);
    if (const KavioFileViewRef view = entry.FileView()) {
        view->ShouldUseMask.store(true);
        view->ShouldDrawAsPickup.store(true);
    }
}

KavioPickupFile::Entries KavioPickUpFolder::EntriesInListOrder() {
    if (!list_) return {};
    KavioPickupFile::Entries entries = list_->List();
    for (const KavioFileRef& entry : entries)
        if (entry) MarkAsEntry(*entry);
    return entries;
}

void KavioPickUpFolder::AddItem(const KFList* list) {
    if (!inited_) {
        Refuse(QStringLiteral("未初期化状態でのAddItemは受け付けられません"));
        return;
    }
    if (list && list_) list_->AddInMemory(list->GetFiles());
    Refuse(QStringLiteral("メソッドAddItemはKavioFolderに仮想的にファイルを追加する際に使用されます。"
                          "Pickupへの登録にはMoveFIntoを使用して下さい"));
}

int KavioPickUpFolder::MoveFInto(const QList<FolderItem>& items) {
    if (!inited_) {
        Refuse(QStringLiteral("未初期化状態でのMoveFIntoメソッドは受け付けられません"));
        return 1000;
    }
    if (items.isEmpty()) return 2;
    if (IsOpening()) {
        // A window's list still being read takes the items once it is in.
        WhenListed(WeakCall(std::static_pointer_cast<KavioPickUpFolder>(shared_from_this()),
                            [items](const KavioPickUpFolderRef& self) { self->MoveFInto(items); }));
        return 0;
    }
    if (!TakesItems()) return 1000;
    return TakeLooked(KavioPickupFile::LookAt(items, list_->List()));
}

void KavioPickUpFolder::MoveFIntoLater(const QList<FolderItem>& items, std::function<void(int)> then) {
    const auto answer = [&then](int code) {
        if (then) then(code);
    };
    if (!inited_) {
        Refuse(QStringLiteral("未初期化状態でのMoveFIntoメソッドは受け付けられません"));
        return answer(1000);
    }
    if (items.isEmpty()) return answer(2);
    auto self = std::static_pointer_cast<KavioPickUpFolder>(shared_from_this());
    if (IsOpening()) {
        WhenListed([self, items, then = std::move(then)]() mutable { self->MoveFIntoLater(items, std::move(then)); });
        return;
    }
    if (!TakesItems()) return answer(1000);
    // The worker holds the list until its entries are in: what the user
    // added is never dropped on the way.
    StartDetachedBackgroundThread("kavio-pickup", [self = std::move(self), items, listed = list_->List(),
                                                   then = std::move(then)]() mutable {
        KavioPickupFile::Looked looked;
        try {
            looked = KavioPickupFile::LookAt(items, listed);
        } catch (const std::exception&) {
            ErrMng::LogCaught(kKavioPickUpFolderSender, QStringLiteral("MoveFInto"));
        }
        MainThreadCallbackExecutor::Post(
            [self = std::move(self), looked = std::move(looked), then = std::move(then)] {
                try {
                    if (self->TakesItems()) return self->TakeLookedLater(looked, std::move(then));
                } catch (const std::exception&) {
                    ErrMng::LogCaught(kKavioPickUpFolderSender, QStringLiteral("MoveFInto"));
                }
                if (then) then(1000);
            });
    });
}

bool KavioPickUpFolder::TakesItems() const {
    if (list_ && !list_->IsDamaged()) return true;
    ErrMng::LogError(kKavioPickUpFolderSender, QStringLiteral("MoveFInto: the pick-up file could not be read and is kept as it is"));
    return false;
}

int KavioPickUpFolder::TakeLooked(const KavioPickupFile::Looked& looked) {
    // A list that cannot be written is told once the drop is taken back.
    const SettingsSaveRound round;
    const bool wasUnsaved = list_->HasUnsavedChanges();
    // Duplicates go as the entries join: the save's own look over the list
    // would ask every item's disk again.
    list_->AppendLooked(looked);
    if (!SavePickup()) {
        // Not written: the drop is taken back, so the list matches the file.
        list_->Remove(looked.added);
        if (!wasUnsaved) list_->MarkAsWritten();
        return 1000;
    }
    return 0;
}

void KavioPickUpFolder::TakeLookedLater(const KavioPickupFile::Looked& looked, std::function<void(int)> then) {
    const bool wasUnsaved = list_->HasUnsavedChanges();
    list_->AppendLooked(looked);
    SavePickupLater([self = std::static_pointer_cast<KavioPickUpFolder>(shared_from_this()), added = looked.added,
                     wasUnsaved, then = std::move(then)](bool written) {
        if (!written && self->list_) {
            // Not written: the drop is taken back, so the list matches the
            // file.
            self->list_->Remove(added);
            if (!wasUnsaved && !self->list_->IsSaving()) self->list_->MarkAsWritten();
        }
        if (then) then(written ? 0 : 1000);
    });
}

void KavioPickUpFolder::RemoveFromPickupByNum(int num) {
    if (!inited_) {
        Refuse(QStringLiteral("未初期化状態でのRemoveFromメソッドは受け付けられません"));
        return;
    }
    int count = 0;
    try {
        count = Count();
        const KavioFileRef entry = num >= 1 && num <= count ? KavioFolder::GetContentsAtNum(num) : nullptr;
        if (entry && list_) {
            list_->Remove({entry});
            SavePickupLater();
            return;
        }
    } catch (const std::exception& e) {
        ErrMng::LogError(kKavioPickUpFolderSender, e);
    }
    ErrMng::LogError(kKavioPickUpFolderSender, QStringLiteral("Error on RemoveFromPickupByNum : Num=") + QString::number(num) +
                                  QStringLiteral(" , LastIndex=") + QString::number(count));
}

void KavioPickUpFolder::RemoveSelectionFromPickup() {
    if (!inited_) {
        Refuse(QStringLiteral("未初期化状態でのRemoveSelectionメソッドは受け付けられません"));
        return;
    }
    // Taken as objects first: a removal renumbers the entries.
    const ContentsRef items = Items();
    KavioPickupFile::Entries selected;
    for (const KavioFileRef& e : *items)
        if (e->IsSelected()) selected.push_back(e);
    if (list_) list_->Remove(selected);
    SavePickupLater();
}

bool KavioPickUpFolder::TakeOver(const FolderItem& other) {
    const auto kept = [other](const QString& why) {
        ErrMng::LogError(kKavioPickUpFolderSender, QStringLiteral("not taken over (%1), kept: %2").arg(why, other.NativePath()));
    };
    if (inited_ && IsOpening()) {
        // Still being read on its open's worker: the other list joins once
        // this one is in.
        WhenListed(WeakCall(std::static_pointer_cast<KavioPickUpFolder>(shared_from_this()),
                            [other, kept](const KavioPickUpFolderRef& self) {
                                if (!self->TakeOver(other)) kept(QStringLiteral("takes no entries"));
                            }));
        return true;
    }
    if (!inited_ || !list_ || list_->IsDamaged() || other.IsNull() || other.PathBytes() == LastKnownItem().PathBytes())
        return false;
    const std::weak_ptr<KavioPickUpFolder> weak = std::static_pointer_cast<KavioPickUpFolder>(shared_from_this());
    StartDetachedBackgroundThread("kavio-pickup", [weak, other, kept, listed = list_->List()] {
        KavioPickupFileRef from;
        auto looked = std::make_shared<KavioPickupFile::Looked>();
        try {
            from = KavioPickupFile::ReadAside(other);
            if (!from || from->IsDamaged() || from->IsNew()) return kept(QStringLiteral("not a list"));
            // The paths of this list's entries and of the other's, for the
            // duplicates.
            KavioPickupFile::Entries all = listed;
            for (const KavioFileRef& entry : from->List()) all.push_back(entry);
            *looked = KavioPickupFile::LookAt({}, all);
        } catch (const std::exception&) {
            ErrMng::LogCaught(kKavioPickUpFolderSender, QStringLiteral("TakeOver"));
            return kept(QStringLiteral("not read"));
        }
        MainThreadCallbackExecutor::Post([weak, other, kept, from, looked] {
            const KavioPickUpFolderRef self = weak.lock();
            if (!self || !self->list_ || self->list_->IsDamaged()) return kept(QStringLiteral("list gone"));
            try {
                self->list_->AddInMemory(from->List());
                self->list_->RemoveLookedDuplicates(*looked);
                self->isPickupChanged_ = true;
                self->SavePickupLater([other, kept, from](bool written) {
                    if (!written) return kept(QStringLiteral("not written"));
                    // The other file is the program's own, in its settings
                    // folder.
                    from->Delete();
                    if (other.Exists()) kept(QStringLiteral("not removed"));
                });
            } catch (const std::exception& e) {
                ErrMng::LogError(kKavioPickUpFolderSender, e);
            }
        });
    });
    return true;
}

bool KavioPickUpFolder::WriteList() {
    if (!list_) {
        ErrMng::LogError(kKavioPickUpFolderSender, QStringLiteral("SavePickup:err: PickupFile is Nil."));
        return false;
    }
    // The file may have been renamed or moved while open: its bookmark finds it.
    const bool written = list_->SaveTo(TrueFolderItem());
    if (written) {
        // A save replaces the file by a new one: bookmark that one.
        CreateAlias();
        StoreLoadedContents(*Snapshot(), ContentsGeneration()); // stamps the load time
    }
    return written;
}

bool KavioPickUpFolder::SavePickup() {
    // A change the user made now (a drop, Add to Favorites, a removal): a
    // list that could not be written (a full disk) is told when this save
    // ends, or at the end of the quit's round it is part of.
    const SettingsSaveRound round;
    const bool written = WriteList();
    if (list_) Update();
    return written;
}

void KavioPickUpFolder::SavePickupLater(std::function<void(bool)> then) {
    if (!list_) {
        ErrMng::LogError(kKavioPickUpFolderSender, QStringLiteral("SavePickup:err: PickupFile is Nil."));
        if (then) then(false);
        return;
    }
    // The steps hold the folder until the answer has come back to the main
    // thread: the file may have been renamed or moved while open (its
    // bookmark finds it), and a save replaces the file by a new one, which
    // is bookmarked.
    const auto self = std::static_pointer_cast<KavioPickUpFolder>(shared_from_this());
    KavioPickupFile::SaveSteps steps{[self] { return self->TrueFolderItem(); },
                                     [self](const FolderItem&) { self->CreateAlias(); }};
    list_->SaveLater(std::move(steps), [self, then = std::move(then)](const KavioPickupFile::Saved& saved) {
        try {
            self->SaveCame(saved);
        } catch (const std::exception& e) {
            ErrMng::LogError(kKavioPickUpFolderSender, e);
        }
        if (then) then(saved.written);
    });
}

void KavioPickUpFolder::SaveCame(const KavioPickupFile::Saved& saved) {
    if (!saved.written) return;
    StoreLoadedContents(*Snapshot(), ContentsGeneration()); // stamps the load time
    if (inited_) UpdateFromLook(saved.file, saved.facts);
}

} // namespace kavio
