#include "model/KavioFile.h"

#include "core/errors/ErrMng.h"
#include "core/prefs/SpFolders.h"
#include "core/threads/MainThreadCallbackExecutor.h"
#include "platform/files/AliasMng.h"
#include "platform/files/BasicFileInfo.h"
#include "platform/imaging/ImageFile.h"
#include "runtime/RuntimeException.h"

#include <sys/stat.h>

namespace kavio {

namespace {

const QString kSender = QStringLiteral("KavioFile");

} // namespace

KavioFile::Signature KavioFile::SignatureOf(const FileStat& facts) {
    Signature s;
    if (!facts.exists) return s;
    s.valid = true;
    s.seconds = facts.modifiedTime.seconds;
    s.nanoseconds = facts.modifiedTime.nanoseconds;
    s.length = facts.length;
    s.device = facts.device;
    s.inode = facts.inode;
    s.mode = facts.mode & S_IFMT; // the kind of item; permissions are no rewrite
    s.alias = facts.isAlias;
    return s;
}

KavioFile::Signature KavioFile::SignatureOf(const FolderItem& item) {
    // What the user sees of a link is its target; a link that leads nowhere
    // is seen as itself.
    return item.IsNull() ? Signature() : SignatureOf(item.Stat(StatLinks::Follow));
}

KavioFile::KavioFile() = default;

KavioFile::KavioFile(const FolderItem& item)
    : KavioFile(item, item.IsNull() ? FileStat() : item.Stat(StatLinks::Follow)) {}

KavioFile::KavioFile(const FolderItem& item, const FileStat& facts) {
    if (item.IsNull()) return;
    const Signature s = SignatureOf(facts);
    if (!s.valid) {
        throw NilObjectException(QStringLiteral("KavioFile: the item does not exist: ") + item.NativePath());
    }
    target_ = item;
    lastSeen_ = s;
    createdSeen_ = facts.createdTime;
    permissions_ = ItemPermissions::Facts::Of(facts);
}

KavioFile::~KavioFile() = default;

KavioFileRef KavioFile::New(const FolderItem& item) { return Make<KavioFile>(item); }

KavioFileRef KavioFile::New(const FolderItem& item, const FileStat& facts) { return Make<KavioFile>(item, facts); }

// --- the item

FolderItem KavioFile::LastKnownTrueItem() const {
    std::lock_guard lock(mutex_);
    // Seen gone with no bookmark to find it again: nil, as the file system
    // would answer.
    if (goneSeen_ && aliasRecord_.isEmpty()) return FolderItem();
    return target_;
}

FolderItem KavioFile::TrueFolderItem() const {
    FolderItem target;
    QByteArray alias;
    {
        std::lock_guard lock(mutex_);
        target = target_;
        alias = aliasRecord_;
    }
    if (!target.IsNull() && target.Exists()) return target;
    if (alias.isEmpty()) return FolderItem();
    const FolderItem resolved = AliasMng::ResolveAlias(alias, false);
    std::lock_guard lock(mutex_);
    if (!resolved.IsNull()) {
        // Moved or renamed: follow it, keeping the bookmark.
        if (resolved.Exists()) target_ = resolved;
    } else if (aliasRecord_ == alias) {
        // Leads nowhere: later calls do not try again.
        aliasRecord_.clear();
    }
    return target_;
}

FolderItem KavioFile::LastKnownItem() const {
    std::lock_guard lock(mutex_);
    return target_;
}

bool KavioFile::LastKnownIsAlias() const {
    std::lock_guard lock(mutex_);
    return lastSeen_.valid && lastSeen_.alias;
}

KavioFile::LengthAndDates KavioFile::LastKnownLengthAndDates() const {
    std::lock_guard lock(mutex_);
    LengthAndDates facts;
    if (!lastSeen_.valid) return facts;
    facts.valid = true;
    facts.alias = lastSeen_.alias;
    facts.length = lastSeen_.length;
    facts.modified = FileTime{lastSeen_.seconds, int32_t(lastSeen_.nanoseconds)};
    facts.created = createdSeen_;
    return facts;
}

KavioFile::Signature KavioFile::LastKnownSignature() const {
    std::lock_guard lock(mutex_);
    return lastSeen_;
}

ItemPermissions::Facts KavioFile::LastKnownPermissions() const {
    std::lock_guard lock(mutex_);
    return permissions_;
}

FolderItem KavioFile::GetFolderItem() const {
    const FolderItem item = Resolved(TrueFolderItem());
    if (ShouldResolveAlias.load() && !MainThreadCallbackExecutor::IsMainThread()) KeepResolved(item);
    return item;
}

void KavioFile::KeepResolved(const FolderItem& target) const {
    std::lock_guard lock(mutex_);
    resolvedKnown_ = true;
    resolvedSeen_ = target;
}

FolderItem KavioFile::LastKnownFolderItem() const {
    if (!ShouldResolveAlias.load()) return LastKnownTrueItem();
    {
        std::lock_guard lock(mutex_);
        if (resolvedKnown_) return goneSeen_ ? FolderItem() : resolvedSeen_;
    }
    if (!MainThreadCallbackExecutor::IsMainThread()) return GetFolderItem();
    // No worker has found the target yet, and the main thread asks no disk:
    // an item that is not an alias file stands for itself (a symbolic link
    // leads where its target is); an alias file's target is not known yet.
    const FolderItem item = LastKnownTrueItem();
    return IsAliasFileName(item) ? FolderItem() : item;
}

FolderItem KavioFile::Resolved(const FolderItem& item) const {
    // Whether it is an alias only matters to a file that resolves them:
    // the others are not asked (cells ask on every paint).
    return ShouldResolveAlias.load() ? TargetOf(item) : item;
}

bool KavioFile::IsAliasFileName(const FolderItem& item) {
    return BasicFileInfo::FInfo_GetNameExtension(item.Name()).compare(QStringLiteral("alias"), Qt::CaseInsensitive) == 0;
}

FolderItem KavioFile::TargetOf(const FolderItem& item) {
    if (item.IsNull()) return item;
    const bool isAlias = item.IsAlias() || IsAliasFileName(item);
    if (isAlias) return AliasMng::ResolveAliasFile(item, false);
    return item;
}

bool KavioFile::LastKnownExists() const {
    std::lock_guard lock(mutex_);
    return !target_.IsNull() && !goneSeen_;
}

bool KavioFile::ExistsAsSeenHere() const {
    return MainThreadCallbackExecutor::IsMainThread() ? LastKnownExists() : Exists();
}

bool KavioFile::Exists() const {
    const FolderItem item = GetFolderItem();
    return !item.IsNull() && item.Exists();
}

bool KavioFile::Update() {
    const FolderItem item = TrueFolderItem();
    const FolderItem shown = Resolved(item);
    const bool exists = !item.IsNull() && !shown.IsNull() && shown.Exists();
    const FileStat facts = exists ? item.Stat(StatLinks::Follow) : FileStat();
    if (ShouldResolveAlias.load()) KeepResolved(exists ? shown : FolderItem());
    return Saw(SignatureOf(facts), !exists, facts);
}

bool KavioFile::UpdateFromListing(const FileStat& facts) {
    // A file shown as its alias's target is found through the alias first.
    if (ShouldResolveAlias.load()) return Update();
    return Saw(SignatureOf(facts), !facts.exists, facts);
}

bool KavioFile::UpdateFromLook(const FolderItem&, const FileStat& facts) {
    return Saw(SignatureOf(facts), !facts.exists, facts);
}

bool KavioFile::Saw(const Signature& now, bool gone, const FileStat& facts) {
    bool changed;
    {
        std::lock_guard lock(mutex_);
        changed = gone || !now.valid || now != lastSeen_;
        goneSeen_ = gone || !now.valid;
        if (now.valid) {
            lastSeen_ = now;
            createdSeen_ = facts.createdTime;
        }
        if (facts.exists) permissions_ = ItemPermissions::Facts::Of(facts);
        if (changed) {
            picImg_.reset();
            picIcon_.reset();
            iconFacts_.reset();
            picPreview_.reset();
            view_.reset();
            metaInfo_.reset();
            notOpenableAsPicture_ = false;
            ++generation_;
        }
    }
    if (changed) Event_Changed();
    return changed;
}

double KavioFile::GetLastUpdateTime() const {
    std::lock_guard lock(mutex_);
    if (!lastSeen_.valid) return 0;
    return double(lastSeen_.seconds) + double(lastSeen_.nanoseconds) / 1e9;
}

QString KavioFile::DisplayName() const {
    if (!ShouldResolveAlias.load()) {
        // The item shown is the true item whether it is there or not: asked
        // once (cells ask on every paint).
        const FolderItem item = TrueFolderItem();
        // The working pick-ups folder shows in the user's language.
        return item.IsNull() ? QString() : SpFolders::DisplayNameOf(item);
    }
    const FolderItem item = GetFolderItem();
    if (!item.IsNull() && item.Exists()) return item.DisplayName();
    const FolderItem known = TrueFolderItem();
    return known.IsNull() ? QString() : known.Name();
}

QString KavioFile::LastKnownDisplayName() const {
    const FolderItem item = LastKnownTrueItem();
    return item.IsNull() ? QString() : SpFolders::DisplayNameOf(item);
}

void KavioFile::CreateAlias() {
    const QByteArray record = AliasMng::CreateAlias(TrueFolderItem());
    std::lock_guard lock(mutex_);
    aliasRecord_ = record;
}

bool KavioFile::Equals(const FolderItem& item) const {
    if (item.IsNull()) return false;
    FolderItem mine = TrueFolderItem();
    if (mine.IsNull()) {
        std::lock_guard lock(mutex_);
        mine = target_;
    }
    return !mine.IsNull() && mine.PathBytes() == item.PathBytes();
}

bool KavioFile::Equals(const KavioFile& other) const {
    if (&other == this) return true;
    FolderItem theirs = other.TrueFolderItem();
    if (theirs.IsNull()) {
        std::lock_guard lock(other.mutex_);
        theirs = other.target_;
    }
    return Equals(theirs);
}

Variant KavioFile::MetaInfo(const QString& key) {
    DictionaryRef dict;
    {
        std::lock_guard lock(mutex_);
        dict = metaInfo_;
    }
    if (!dict) {
        const FolderItem item = GetFolderItem();
        if (item.IsNull() || !item.Exists()) return Variant();
        uint64_t generation;
        {
            std::lock_guard lock(mutex_);
            generation = generation_;
        }
        dict = OSLib::GetImageSourceCopyProperties(item, true);
        if (!dict) return Variant();
        std::lock_guard lock(mutex_);
        if (generation == generation_ && !metaInfo_) metaInfo_ = dict;
        if (metaInfo_) dict = metaInfo_;
    }
    // The dictionary is never changed once made; reading it needs no lock.
    if (!dict->HasKey(key)) return Variant();
    return dict->Value(key);
}

// --- selection and cell view

KavioFileViewRef KavioFile::FileView() {
    {
        std::lock_guard lock(mutex_);
        if (view_) return view_;
    }
    KavioFileViewRef made = KavioFileViewBase::Create();
    std::lock_guard lock(mutex_);
    if (!view_) view_ = std::move(made);
    return view_;
}

void KavioFile::SetSelect(bool selected) {
    KavioFileViewRef view;
    {
        std::lock_guard lock(mutex_);
        if (selected_ == selected) return;
        selected_ = selected;
        view = view_;
    }
    if (view) view->Update();
}

bool KavioFile::IsSelected() const {
    std::lock_guard lock(mutex_);
    return selected_;
}

void KavioFile::ReleaseView() {
    std::lock_guard lock(mutex_);
    view_.reset();
}

void KavioFile::ReleasePreview() {
    KavioFileViewRef view;
    {
        std::lock_guard lock(mutex_);
        view = view_;
    }
    if (view) view->ReleaseImg();
    std::lock_guard lock(mutex_);
    picPreview_.reset();
    picIcon_.reset();
    ++generation_;
}

void KavioFile::ReleaseImg() {
    try {
        ReleaseView();
        ReleasePreview();
        std::lock_guard lock(mutex_);
        picImg_.reset();
        ++generation_;
    } catch (...) {
        // Dropping caches never fails the caller.
        ErrMng::LogCaught(kSender, QStringLiteral("ReleaseImg"));
    }
}

bool KavioFile::IsNotOpenableAsPicture() const {
    std::lock_guard lock(mutex_);
    return notOpenableAsPicture_;
}

// --- kept for their callers

void KavioFile::UpdatePICTResource(const Picture&) {
    ErrMng::LogError(kSender, QStringLiteral("UpdatePICTResources:このメソッドは未実装です。廃止または実装を提供してください"));
}

bool KavioFile::HasPICTResources() {
    ErrMng::LogError(kSender, QStringLiteral("HasPICTResources:このメソッドは未実装です。実装してください"));
    return false;
}

// --- archive

QByteArray KavioFile::Archive() const {
    // The item as the model last saw it there, asking no disk: the settings
    // are saved at the quit, and a window's folder may lie on a disk that no
    // longer answers. A move the model has followed (its bookmark, a
    // listing) is saved as its new path; an item never seen saves nothing.
    std::lock_guard lock(mutex_);
    return lastSeen_.valid && !target_.IsNull() ? target_.PathBytes() : QByteArray();
}

void KavioFile::InitWithArchive(const QByteArray& archive) {
    const FolderItem item = archive.isEmpty() ? FolderItem() : FolderItem::FromNativeBytes(archive);
    const FileStat facts = item.IsNull() ? FileStat() : item.Stat(StatLinks::Follow);
    const Signature s = SignatureOf(facts);
    // A bookmark only of an item that is there (none can be made otherwise).
    const QByteArray record = s.valid ? AliasMng::CreateAlias(item) : QByteArray();
    std::lock_guard lock(mutex_);
    target_ = item;
    aliasRecord_ = record;
    if (s.valid) {
        lastSeen_ = s;
        createdSeen_ = facts.createdTime;
    }
}

void KavioFile::InitWithArchiveUnseen(const QByteArray& archive) {
    const FolderItem item = archive.isEmpty() ? FolderItem() : FolderItem::FromNativeBytes(archive);
    std::lock_guard lock(mutex_);
    target_ = item;
    aliasRecord_.clear();
}

// --- helpers shared by the picture operations

void KavioFile::StoreIfCurrent(Picture KavioFile::*field, const Picture& picture, uint64_t generation) {
    std::lock_guard lock(mutex_);
    if (generation == generation_) this->*field = picture;
}

} // namespace kavio
