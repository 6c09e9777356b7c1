#include "model/KavioFolder.h"

#include "core/errors/ErrMng.h"
#include "core/errors/LogMng.h"
#include "core/threads/BackgroundThread.h"
#include "core/threads/MainThreadCallbackExecutor.h"
#include "core/util/Helpers.h"
#include "model/CopyMoveService.h"
#include "model/ModelBackground.h"
#include "model/TReloadKavioFolder.h"
#include "model/ThreadOperationUnsupportedException.h"
#include "platform/files/BasicFileInfo.h"
#include "tasks/MivoEventQue.h"
#include "tasks/Task.h"

#include <QtCore/QDateTime>
#include <algorithm>

namespace kavio {

namespace {

const QString kKavioFolderSender = QStringLiteral("KavioFolder");

KavioFolder::ContentsRef EmptyContents() {
    static const KavioFolder::ContentsRef empty = std::make_shared<const KavioFolder::Contents>();
    return empty;
}

// The same folder: the exact path, or the same folder reached by another path
// (a link, a bind mount): device and inode of what both lead to.
bool SameFolder(const FolderItem& a, const FolderItem& b) {
    if (a.IsNull() || b.IsNull()) return false;
    if (a == b) return true;
    const FolderItem ra = a.ResolveAlias(), rb = b.ResolveAlias();
    if (ra.IsNull() || rb.IsNull()) return false;
    const FileStat sa = ra.Stat(), sb = rb.Stat();
    return sa.exists && sb.exists && sa.isFolder && sb.isFolder && sa.device == sb.device && sa.inode == sb.inode;
}

int64_t Clamp(int64_t value, int64_t minimum, int64_t maximum) { return Math::Between(value, minimum, maximum); }

thread_local int tOpenedLater = 0;

// Raises a flag for the scope it lives in.
struct RaisedForScope {
    explicit RaisedForScope(std::atomic<bool>& raised) : flag(raised) { flag.store(true); }
    ~RaisedForScope() { flag.store(false); }
    RaisedForScope(const RaisedForScope&) = delete;
    RaisedForScope& operator=(const RaisedForScope&) = delete;
    std::atomic<bool>& flag;
};


} // namespace

KavioFolder::OpenedLater::OpenedLater() { ++tOpenedLater; }
KavioFolder::OpenedLater::~OpenedLater() { --tOpenedLater; }
bool KavioFolder::OpenedLater::Active() { return tOpenedLater > 0; }

const QString KavioFolder::kContentsChanged = QStringLiteral("ContentsChanged");

// A folder made under OpenedLater (or ListingDeferred) is taken for one that
// is there until a worker has looked; its owner and permissions are not known
// meanwhile (what they allow is refused).
KavioFolder::KavioFolder(const FolderItem& item, KavioFolderLoaderRef loader, bool noReloadOnChange)
    : KavioFile(item, item.IsNull()         ? FileStat()
                      : MadeAskingNoDisk() ? FileStat::OfKind(true, false)
                                           : item.Stat(StatLinks::Follow)),
      contents_(EmptyContents()), folderEvent_(std::make_unique<MivoEventQue>()) {
    loader_ = loader ? std::move(loader) : KavioFolderLoader::CreateDefault();
    updateOnChange_ = noReloadOnChange ? false : !loader_->IsRecursive;
    if (!item.IsNull() && OpenedLater::Active()) opening_.store(true);
}

KavioFolder::~KavioFolder() {
    try {
        // Named as last known: the disk is not asked (the last folder window
        // on a disk that hangs closes on the main thread).
        const FolderItem item = LastKnownItem();
        if (!item.IsNull())
            LogMng::AddToLog(kKavioFolderSender, item.DisplayName() + QStringLiteral(":Close"));
        else
            LogMng::AddToLog(kKavioFolderSender, QStringLiteral("NOT Found:Close"));
    } catch (...) {
        // A log line is not worth an exception out of a destructor.
    }
}

KavioFolderRef KavioFolder::New(const FolderItem& item, KavioFolderLoaderRef loader, bool noReloadOnChange) {
    return Make<KavioFolder>(item, std::move(loader), noReloadOnChange);
}

Picture KavioFolder::Preview() { return nullptr; }

double KavioFolder::NowSeconds() { return double(QDateTime::currentMSecsSinceEpoch()) / 1000.0; }

// ---------------------------------------------------------------- opening and loading

void KavioFolder::Event_Open() {
    if (opening_.load()) {
        OpenOnWorker();
        return;
    }
    if (ListingDeferred::Active() && !LastKnownItem().IsNull()) {
        // Made for its item alone (a stored window's folder being read): it
        // lists on first access.
        Event_FolderOpen();
        return;
    }
    if (!Exists()) {
        // A missing folder is never listed; it counts 0 items.
        isItemLoaded_.store(true);
        Event_FolderOpen();
        return;
    }
    CreateAlias();
    LogMng::AddToLog(kKavioFolderSender, GetFolderItem().DisplayName() + QStringLiteral("Open"));
    Event_FolderOpen();
}

void KavioFolder::OpenOnWorker() {
    const FolderItem item = LastKnownItem();
    // The worker holds the folder until the main thread has its answer,
    // which lets it go there: a folder window closed meanwhile drops the
    // answer with the folder.
    auto self = std::static_pointer_cast<KavioFolder>(shared_from_this());
    StartDetachedBackgroundThread("kavio-open", [self = std::move(self), item]() mutable {
        try {
            self->PrepareOnWorker();
        } catch (const std::exception&) {
            ErrMng::LogCaught(kKavioFolderSender, QStringLiteral("Open"));
        }
        const FileStat facts = item.Stat(StatLinks::Follow);
        const bool there = facts.exists && (facts.isFolder || self->IsListInAFile());
        if (there) {
            try {
                self->CreateAlias();
                // Lists, or waits for another thread's listing: other
                // threads asking meanwhile get the list as before.
                self->EnsureLoaded();
            } catch (const std::exception&) {
                ErrMng::LogCaught(kKavioFolderSender, QStringLiteral("Open"));
            }
        }
        MainThreadCallbackExecutor::Post(
            [self = std::move(self), item, facts, there] { self->Opened(item, facts, there); });
    });
}

void KavioFolder::Opened(const FolderItem& item, const FileStat& facts, bool there) {
    // The facts the worker read become the ones first seen: no change, no
    // reload.
    RaisedForScope firstLook{takingFirstLook_};
    KavioFile::UpdateFromLook(item, there ? facts : FileStat());
    opening_.store(false);
    struct Then {
        std::vector<std::function<void()>> waiting;
        ~Then() {
            for (const std::function<void()>& then : waiting) {
                try {
                    then();
                } catch (...) {
                    ErrMng::LogCaught(kKavioFolderSender, QStringLiteral("WhenListed"));
                }
            }
        }
    } then{std::move(whenListed_)};
    whenListed_.clear();
    if (!there) {
        // A missing folder is never listed; it counts 0 items.
        isItemLoaded_.store(true);
        Event_FolderOpen();
        return;
    }
    LogMng::AddToLog(kKavioFolderSender, item.DisplayName() + QStringLiteral("Open"));
    Event_FolderOpen();
    // The list as it stands (the open's, or one given since) is installed
    // as a reload's: sorted by the folder's key, its listeners told, and
    // without the listing's stamp (a sort here would ask the disk whether it
    // still holds). A listing that failed is not tried again here, on the
    // main thread: the folder shows empty, and its change watch lists it
    // again.
    ReplaceContents(*Snapshot(), true, nullptr);
}

void KavioFolder::WhenListed(std::function<void()> then) {
    if (!then) return;
    if (opening_.load()) whenListed_.push_back(std::move(then));
    else then();
}

void KavioFolder::EnsureLoaded() {
    // firstListing_ is raised before isItemLoaded_, so a thread that sees the
    // folder marked listed either sees the listing under way, and waits for
    // it, or finds it done.
    if (isItemLoaded_.load() && !firstListing_.load()) return;
    // The main thread does not wait for the open's listing: what is known
    // is empty until it is installed.
    if (opening_.load() && MainThreadCallbackExecutor::IsMainThread()) return;
    std::lock_guard wait(firstListingMutex_);
    if (isItemLoaded_.load()) return;
    RaisedForScope listing{firstListing_};
    LoadContents();
}

uint64_t KavioFolder::ContentsGeneration() const {
    std::lock_guard lock(mutex_);
    return generation_;
}

void KavioFolder::StoreLoadedContents(Contents contents, uint64_t generation, std::shared_ptr<const ListingStamp> stamp,
                                      const QByteArray& listedAs) {
    contents.erase(std::remove(contents.begin(), contents.end(), nullptr), contents.end());
    auto fresh = std::make_shared<const Contents>(std::move(contents));
    std::lock_guard lock(mutex_);
    if (generation != generation_) return; // a newer list came in meanwhile
    listedAs_ = listedAs;
    listingError_ = stamp ? stamp->error : 0;
    stamped_ = fresh;
    stamp_ = stamp && stamp->valid ? std::move(stamp) : nullptr;
    contents_ = std::move(fresh);
    ++generation_;
    lastLoadTime_ = NowSeconds();
}

void KavioFolder::LoadContents() {
    isItemLoaded_.store(true);
    const uint64_t generation = ContentsGeneration();
    FolderItem item;
    try {
        item = TrueFolderItem();
    } catch (...) {
        isItemLoaded_.store(false);
        throw;
    }
    if (BasicFileInfo::CheckBasicalFileErr(item)) {
        ErrMng::LogError(kKavioFolderSender, QStringLiteral("読み込み対象のフォルダが見つかりません"));
        return;
    }
    QString name;
    try {
        name = item.DisplayName();
        LogMng::AddToLog(kKavioFolderSender, name + QStringLiteral(":Load"));
        KavioFolderLoaderRef loader = Loader();
        if (!loader) loader = KavioFolderLoader::CreateDefault();
        auto stamp = std::make_shared<ListingStamp>();
        std::vector<KavioFileRef> listed = loader->LoadAsKavioFileStamped(item, *stamp);
        StoreLoadedContents(std::move(listed), generation, std::move(stamp), item.PathBytes());
        LogMng::AddToLog(kKavioFolderSender, name + QStringLiteral(":Load完了,count=") + QString::number(Snapshot()->size()));
    } catch (const std::exception&) {
        isItemLoaded_.store(false);
        ErrMng::LogError(kKavioFolderSender, name + QStringLiteral(":Exception"));
    }
}

void KavioFolder::InitWithArchive(const QByteArray& archive) {
    if (ListingDeferred::Active()) {
        // Only the item is wanted: its disk is asked nothing (a saved window
        // on a disk that does not answer is restored all the same).
        KavioFile::InitWithArchiveUnseen(archive);
        SetItemLoaded(false); // lists on first access
        return;
    }
    KavioFile::InitWithArchive(archive);
    LoadContents();
}

namespace {
thread_local int tListingDeferred = 0;
} // namespace

KavioFolder::ListingDeferred::ListingDeferred() { ++tListingDeferred; }
KavioFolder::ListingDeferred::~ListingDeferred() { --tListingDeferred; }
bool KavioFolder::ListingDeferred::Active() { return tListingDeferred > 0; }

bool KavioFolder::MadeAskingNoDisk() { return OpenedLater::Active() || ListingDeferred::Active(); }

// ---------------------------------------------------------------- access by number

KavioFolder::ContentsRef KavioFolder::Snapshot() const {
    std::lock_guard lock(mutex_);
    return contents_;
}

KavioFolder::ContentsRef KavioFolder::Items() {
    EnsureLoaded();
    return Snapshot();
}

KavioFolder::ContentsRef KavioFolder::ItemsAndStamp(std::shared_ptr<const ListingStamp>& stamp) {
    EnsureLoaded();
    std::lock_guard lock(mutex_);
    // Owner comparison: an expired record never matches newer contents.
    const bool same = !stamped_.owner_before(contents_) && !contents_.owner_before(stamped_);
    stamp = same ? stamp_ : nullptr;
    return contents_;
}

int KavioFolder::Count() { return int(Items()->size()); }

KavioFileRef KavioFolder::GetContentsAtNum(int num) {
    try {
        const ContentsRef items = Items();
        if (num < 1 || size_t(num) > items->size()) return nullptr;
        return (*items)[size_t(num) - 1];
    } catch (...) {
        ErrMng::LogCaught(kKavioFolderSender, QStringLiteral("GetContentsAtNum"));
        return nullptr;
    }
}

int KavioFolder::GetItemNum(const KavioFile* file) {
    if (!file) return 0;
    const ContentsRef items = Items();
    for (size_t i = 0; i < items->size(); ++i)
        if ((*items)[i].get() == file) return int(i) + 1;
    return 0;
}

int KavioFolder::GetItemNum(const QString& name, int start) {
    if (start < 0) throw OutOfBoundsException(QStringLiteral("GetItemNum: negative start %1").arg(start));
    const QString wanted = StringUtil::GetNormalizedString(name);
    const ContentsRef items = Items();
    // The main thread takes each item as last seen: its disk is not asked.
    const bool seenHere = MainThreadCallbackExecutor::IsMainThread();
    for (size_t i = size_t(std::max(start, 1)) - 1; i < items->size(); ++i) {
        const KavioFileRef& f = (*items)[i];
        if (!f || !f->ExistsAsSeenHere()) continue;
        const FolderItem item = seenHere ? f->LastKnownTrueItem() : f->GetFolderItem();
        if (StringUtil::GetNormalizedString(item.Name()) == wanted) return int(i) + 1;
    }
    return 0;
}

KavioFolder::Contents KavioFolder::GetContentsCopy() const {
    if (!MainThreadCallbackExecutor::IsMainThread()) throw ThreadOperationUnsupportedException();
    return *Snapshot();
}

double KavioFolder::GetLastLoadTime() const {
    std::lock_guard lock(mutex_);
    return lastLoadTime_;
}

KavioFolderLoaderRef KavioFolder::Loader() const {
    std::lock_guard lock(mutex_);
    return loader_;
}

TaskRef KavioFolder::Updater() const {
    std::lock_guard lock(mutex_);
    return updater_;
}

// ---------------------------------------------------------------- selection and focus

KFListRef KavioFolder::Selection() {
    auto out = std::make_shared<KFList>();
    const ContentsRef items = Items();
    for (const KavioFileRef& f : *items)
        if (f->IsSelected()) out->AddFile(f);
    return out;
}

QList<int> KavioFolder::SelectionIndex() {
    QList<int> out;
    const ContentsRef items = Items();
    for (size_t i = 0; i < items->size(); ++i)
        if ((*items)[i]->IsSelected()) out.append(int(i) + 1);
    return out;
}

void KavioFolder::SetSelect(int num, bool selected) {
    const KavioFileRef f = GetContentsAtNum(num);
    if (!f) return;
    f->SetSelect(selected);
    if (selected) {
        std::lock_guard lock(mutex_);
        focused_ = f;
    }
}

void KavioFolder::SelectNone() {
    const ContentsRef items = Items();
    for (const KavioFileRef& f : *items) f->SetSelect(false);
    std::lock_guard lock(mutex_);
    focused_.reset();
}

void KavioFolder::SelectAll() {
    const ContentsRef items = Items();
    for (const KavioFileRef& f : *items) f->SetSelect(true);
}

KavioFileRef KavioFolder::GetFocusedItem() {
    return GetFocusedNum() > 0 ? FocusedObject() : nullptr;
}

KavioFileRef KavioFolder::FocusedObject() const {
    std::lock_guard lock(mutex_);
    return focused_.lock();
}

int KavioFolder::GetFocusedNum() {
    const KavioFileRef focused = FocusedObject();
    return focused ? GetItemNum(focused.get()) : 0;
}

// ---------------------------------------------------------------- changing the list

void KavioFolder::PrRemoveContentsAtNum(int num) {
    EnsureLoaded();
    std::lock_guard lock(mutex_);
    if (num < 1 || size_t(num) > contents_->size()) return;
    auto fresh = std::make_shared<Contents>(*contents_);
    fresh->erase(fresh->begin() + (num - 1));
    contents_ = std::move(fresh);
}

void KavioFolder::RemoveItem(int num) { PrRemoveContentsAtNum(num); }

void KavioFolder::RemoveSelection() {
    EnsureLoaded();
    std::lock_guard lock(mutex_);
    auto fresh = std::make_shared<Contents>();
    fresh->reserve(contents_->size());
    for (const KavioFileRef& f : *contents_)
        if (!f->IsSelected()) fresh->push_back(f);
    if (fresh->size() != contents_->size()) contents_ = std::move(fresh);
}

void KavioFolder::AddItem(const KFList* list) {
    if (!list || list->Count() == 0) return;
    const std::vector<KavioFileRef> files = list->GetFiles();
    std::lock_guard lock(mutex_);
    auto fresh = std::make_shared<Contents>(*contents_);
    for (const KavioFileRef& f : files)
        if (f) fresh->push_back(f);
    contents_ = std::move(fresh);
}

void KavioFolder::SetContents(Contents contents, bool sort) { ReplaceContents(std::move(contents), sort, nullptr); }

void KavioFolder::SetListedContents(Contents contents, const FolderItem& listedAs, int error) {
    if (!MainThreadCallbackExecutor::IsMainThread()) throw ThreadOperationUnsupportedException();
    {
        std::lock_guard lock(mutex_);
        listedAs_ = listedAs.PathBytes();
        listingError_ = error;
    }
    ReplaceContents(std::move(contents), true, nullptr);
}

int KavioFolder::ListingError() const {
    std::lock_guard lock(mutex_);
    return listingError_;
}

KavioFolder::ContentsRef KavioFolder::ReplaceContents(Contents contents, bool sort,
                                                      std::shared_ptr<const ListingStamp> stamp) {
    if (!MainThreadCallbackExecutor::IsMainThread()) throw ThreadOperationUnsupportedException();
    contents.erase(std::remove(contents.begin(), contents.end(), nullptr), contents.end());
    const ContentsRef fresh = std::make_shared<const Contents>(std::move(contents));
    {
        std::lock_guard lock(mutex_);
        stamped_ = fresh;
        stamp_ = std::move(stamp);
        contents_ = fresh;
        ++generation_;
        lastLoadTime_ = NowSeconds();
    }
    // The list was given: a first access must not list over it.
    isItemLoaded_.store(true);
    if (sort) Sort(KavioFolderMng::KavioFolderSortKey::None, KavioFolderMng::KavioFolderSortOrder::None);
    Event_FolderChanged();
    folderEvent_->Fire(kContentsChanged);
    return fresh;
}

// ---------------------------------------------------------------- cached pictures

void KavioFolder::ReleaseImg() {
    // Items of a folder never listed have nothing cached: no listing here.
    const ContentsRef items = Snapshot();
    for (const KavioFileRef& f : *items) f->ReleaseImg();
    KavioFile::ReleaseImg();
}

void KavioFolder::ReleaseView() {
    const ContentsRef items = Snapshot();
    for (const KavioFileRef& f : *items) f->ReleaseView();
    KavioFile::ReleaseView();
}

void KavioFolder::ReleasePreview() {
    const ContentsRef items = Snapshot();
    for (const KavioFileRef& f : *items) f->ReleasePreview();
    KavioFile::ReleasePreview();
}

void KavioFolder::ReleaseImg(int first, int last) {
    const ContentsRef items = Items();
    const int64_t count = int64_t(items->size());
    const int64_t from = Clamp(first, 0, count);
    const int64_t to = Clamp(last, from, count);
    for (int64_t n = std::max<int64_t>(from, 1); n <= to; ++n) (*items)[size_t(n - 1)]->ReleaseImg();
}

void KavioFolder::ReleaseView(int first, int last) {
    const ContentsRef items = Items();
    const int64_t count = int64_t(items->size());
    const int64_t from = Clamp(first, 0, count);
    const int64_t to = Clamp(last, from, count);
    for (int64_t n = std::max<int64_t>(from, 1); n <= to; ++n) (*items)[size_t(n - 1)]->ReleaseView();
}

// ---------------------------------------------------------------- listeners

void KavioFolder::AddEventListener(const MivoCallbackRef& callback, const QString& name) {
    folderEvent_->AddEventListener(callback, name);
}

MivoCallbackRef KavioFolder::RemoveEventListener(const MivoCallbackRef& callback, const QString& name) {
    return folderEvent_->RemoveEventListener(callback, name);
}

void KavioFolder::AddEventListener(const EventListenerRef& listener, const QString& name) {
    folderEvent_->AddEventListener(listener, name);
}

EventListenerRef KavioFolder::RemoveEventListener(const EventListenerRef& listener, const QString& name) {
    return folderEvent_->RemoveEventListener(listener, name);
}

int KavioFolder::ListenerCount(const QString& name) { return folderEvent_->ListenerCount(name); }

// ---------------------------------------------------------------- change detection

bool KavioFolder::Update() {
    // The open's worker is looking: its answer is the fresh one.
    if (opening_.load()) return false;
    if (KavioFile::Update()) return true; // a change reloads it (Event_Changed)
    if (!updateOnChange_) return false;
    // A rename leaves the folder's own facts as they were, but its items
    // still name the old place.
    return ListAgainIfMoved(TrueFolderItem());
}

bool KavioFolder::UpdateFromLook(const FolderItem& now, const FileStat& facts) {
    if (opening_.load()) return false;
    if (KavioFile::UpdateFromLook(now, facts)) return true;
    if (!updateOnChange_) return false;
    return ListAgainIfMoved(now);
}

bool KavioFolder::ListAgainIfMoved(const FolderItem& now) {
    {
        std::lock_guard lock(mutex_);
        if (listedAs_.isEmpty() || now.IsNull() || now.PathBytes() == listedAs_) return false;
        // The reload lists it there: asked once, not on every look until
        // it is done.
        listedAs_ = now.PathBytes();
    }
    LogMng::AddToLog(kKavioFolderSender, now.DisplayName() + QStringLiteral(":Moved"));
    Event_Changed();
    return true;
}

void KavioFolder::Event_Changed() {
    if (takingFirstLook_.load() && MainThreadCallbackExecutor::IsMainThread()) return;
    try {
        const KavioFolderLoaderRef loader = Loader();
        if (!updateOnChange_) return;
        if (ExistsAsSeenHere()) {
            if (const TaskRef previous = Updater()) previous->ReqCancel();
            LogMng::AddToLog(kKavioFolderSender, QStringLiteral("更新を検出しました。バックグラウンドで更新読込みを行います"));
            auto self = std::static_pointer_cast<KavioFolder>(shared_from_this());
            auto task = std::make_shared<TReloadKavioFolder>(self, loader);
            {
                std::lock_guard lock(mutex_);
                updater_ = task;
            }
            ModelBackground::BackGround()->AddTask(task);
            return;
        }
        // The folder vanished: it shows nothing, and its listeners hear of it.
        {
            std::lock_guard lock(mutex_);
            contents_ = EmptyContents();
            ++generation_;
        }
        Event_FolderChanged();
        folderEvent_->Fire(kContentsChanged);
    } catch (const std::exception&) {
        ErrMng::LogError(kKavioFolderSender, QStringLiteral("Exception@Changed:フォルダの変更を検出しましたが表示の更新に失敗しました"));
    }
}

// ---------------------------------------------------------------- drops and the parent test

int KavioFolder::MoveFInto(const QList<FolderItem>& items) {
    try {
        if (items.isEmpty()) return 0;
        if (!CopyMoveServices::Service()) {
            ErrMng::LogError(kKavioFolderSender, QStringLiteral("MoveFInto: no copy-and-move service"));
            return CopyMoveServices::kUnexpectedFailure;
        }
        // The folder as last seen, and the items' folder compared with it by
        // path (Ctrl-dragging items within their own folder copies them under
        // free names): neither disk is asked here, on the main thread; the
        // copy or move's own worker looks at the rest.
        return CopyMoveServices::DropIntoSeenFolder(items, LastKnownTrueItem());
    } catch (const std::exception& e) {
        ErrMng::LogError(kKavioFolderSender, e);
    } catch (...) {
        ErrMng::LogError(kKavioFolderSender, QStringLiteral("MoveFInto: unexpected failure"));
    }
    return CopyMoveServices::kUnexpectedFailure;
}

ItemPermissions::Facts KavioFolder::HoldingFolderFacts(const KavioFile& file) const {
    const FolderItem mine = LastKnownItem();
    const FolderItem theirs = file.LastKnownItem();
    if (mine.IsNull() || theirs.IsNull() || theirs.Parent() != mine) return {};
    return LastKnownPermissions();
}

bool KavioFolder::IsChild(const KavioFile& file) const {
    try {
        if (MainThreadCallbackExecutor::IsMainThread()) {
            // As both were last seen, by exact path: neither disk is asked
            // here. The same folder reached by another path is left to the
            // worker that acts on the file.
            const FolderItem mine = LastKnownTrueItem();
            const FolderItem theirs = file.LastKnownTrueItem();
            return !mine.IsNull() && !theirs.IsNull() && file.LastKnownExists() && theirs.Parent() == mine;
        }
        const FolderItem mine = TrueFolderItem();
        const FolderItem theirs = file.TrueFolderItem();
        if (mine.IsNull() || theirs.IsNull() || !theirs.Exists()) return false;
        return SameFolder(theirs.Parent(), mine);
    } catch (...) {
        ErrMng::LogCaught(kKavioFolderSender, QStringLiteral("IsChild"));
        return false;
    }
}

} // namespace kavio
