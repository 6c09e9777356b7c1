/*
 * Holds the view settings of one folder tab and moves them to and from tagged dictionaries. New
 * statuses copy icon size and sorting from one shared Defaults object, which ToDefault and the
 * static setters write, so a change there reaches only statuses made afterwards. Archive writes
 * the fields by key; InitWithArchive reads them back and takes the folder last, because
 * PrRestoreFolder uses the index and view mode read before it. Archives and shared defaults go
 * through the same reading helpers, which raise on a value of the wrong kind and leave the
 * catching to their callers.
 */
#include "viewers/status/ViewerStatus.h"

#include "core/archive/DictionaryServices.h"
#include "core/errors/ErrMng.h"
#include "core/errors/LogMng.h"
#include "messages/MC.h"
#include "model/KavioFolderMng.h"
#include "model/ModelClasses.h"
#include "picture/edit/MPicMng.h"
#include "picture/edit/PicUtil.h"
#include "runtime/RuntimeException.h"
#include "viewers/status/StoredValue.h"

#include <QtGui/QPainter>

#include <algorithm>
#include <limits>
#include <mutex>

namespace kavio {

namespace {

const QString kViewerStatusSender = QStringLiteral("ViewerStatus");
const QString kDefaultsSender = QStringLiteral("DefaultViewerStatus");
const QString kDefaultsWord = QStringLiteral("ViewerStatus:Defaults");
const QString kSortIgnored = QStringLiteral("unsuported sortkey/sortorder -- ignored");

namespace ViewerStatusKey {
// These strings are part of the stored form: after a rename, entries written under the old key
// count as missing.
const QString FirstIndex = QStringLiteral("FirstIndex");
const QString IconSize = QStringLiteral("IconSize");
const QString ImgSizePercent = QStringLiteral("ImgSizePercent");
const QString SingleView = QStringLiteral("SingleView");
const QString Folder = QStringLiteral("Folder");
const QString SortKey = QStringLiteral("SortKey");
const QString SortOrder = QStringLiteral("SortOrder");
const QString DefaultIconSize = QStringLiteral("DefaultIconSize");
const QString DefaultSortOrder = QStringLiteral("DefaultSortOrder");
const QString DefaultSortKey = QStringLiteral("DefaultSortKey");
} // namespace Key

struct Defaults {
    int64_t iconSize = 100;
    ViewerStatus::SortKeyType sortKey = ViewerStatus::SortKeyType::None;
    ViewerStatus::SortOrderType sortOrder = ViewerStatus::SortOrderType::None;
};
Defaults& Shared() {
    static Defaults d;
    return d;
}

// The folder kinds come back from archives through the archive's registry.
void RegisterFolderClasses() {
    // Archive and InitWithArchive both call this first; call_once lets the registration complete a
    // single time, and tries again on the next call if it threw.
    static std::once_flag once;
    std::call_once(once, [] { ModelClasses::RegisterArchiveClasses(); });
}

// The value under the key read by `read`, the current value when missing.
template <class T, class Read>
T Stored(const DictionaryRef& d, const QString& key, T current, Read read) {
    // The reader runs only when the key exists, so a missing entry quietly yields `current` while
    // one of the wrong kind raises.
    return d->HasKey(key) ? T(read(d->Value(key))) : current;
}

int64_t Int64OrKeep(const DictionaryRef& d, const QString& key, int64_t current) {
    return Stored(d, key, current, StoredValue::Int64);
}

Picture FolderIcon(KavioFolder& folder) {
    const Picture icon = MPicMng::NewMPicture(16, 16, 32, 1, 1);
    // Cleared before painting, so that pixels the folder's icon does not cover stay transparent.
    icon->Image().fill(Qt::transparent);
    QPainter g(&icon->Image());
    folder.PlotIcon(g, 0, 0, 16, 0, 0);
    return icon;
}

// Turns a 0-based index into a number counted from 1 that fits an int: 0 gives 1, -1 gives 0, and
// 3000000000 gives 2147483647.
int ItemNumber(int64_t firstIndex) {
    return int(std::clamp<int64_t>(firstIndex + 1, 0, std::numeric_limits<int>::max()));
}

} // namespace

ViewerStatus::ViewerStatus()
    : IconSize(Shared().iconSize), SortKey(Shared().sortKey), SortOrder(Shared().sortOrder) {}

ViewerStatus::~ViewerStatus() { LogMng::AddToLog(kViewerStatusSender, QStringLiteral("Closed")); }

QString ViewerStatus::GetDebugString() const {
    const QString folder =
        Folder ? QStringLiteral("[KavioFolder ") + Folder->LastKnownDisplayName() + QLatin1Char(']') : QStringLiteral("Nil");
    return QStringLiteral("[ViewerStatus Folder:") + folder + QLatin1Char(']');
}

// A null status or one of another kind fails the cast and leaves the values from the shared
// defaults or earlier settings in place.
void ViewerStatus::InitAppearance(const ItemStatusRef& other) {
    const auto from = std::dynamic_pointer_cast<ViewerStatus>(other);
    if (!from) return;
    IconSize = from->IconSize;
    SortKey = from->SortKey;
    SortOrder = from->SortOrder;
}

void ViewerStatus::SetThumbnail(const Picture& picture) {
    thumbnail_ = PicUtil::PicUtil_ResizePictureWithLongSide(picture, 256);
}

void ViewerStatus::ToDefault() {
    Shared().iconSize = IconSize;
    Shared().sortOrder = SortOrder;
    Shared().sortKey = SortKey;
}

QString ViewerStatus::GetDisplayName() const { return Folder ? Folder->LastKnownDisplayName() : MC::Msg_FileNotFound(); }

// ---------------------------------------------------------------- archive

QByteArray ViewerStatus::Archive() const {
    RegisterFolderClasses();
    const DictionaryRef d = DictionaryServices::CreateSignedDict(*this);
    d->SetValue(ViewerStatusKey::FirstIndex, FirstIndex);
    d->SetValue(ViewerStatusKey::IconSize, IconSize);
    d->SetValue(ViewerStatusKey::ImgSizePercent, ImgSizePercent);
    d->SetValue(ViewerStatusKey::SingleView, SingleView);
    // Without a folder no key is written, so a restore leaves its own Folder and Icon as they are.
    if (Folder) d->SetValue(ViewerStatusKey::Folder, Variant(Folder));
    // The sort enums are stored as plain numbers, so renumbering their values would change what
    // existing archives mean.
    d->SetValue(ViewerStatusKey::SortKey, int64_t(SortKey));
    d->SetValue(ViewerStatusKey::SortOrder, int64_t(SortOrder));
    return DictionaryServices::Dictionary_Description(d);
}

// Each field is assigned only after its value was read and converted. A failure therefore leaves
// earlier fields restored and later ones untouched: an IconSize stored as a Boolean keeps the new
// FirstIndex, but the picture size, view mode, sorting and folder are not read.
void ViewerStatus::InitWithArchive(const QByteArray& archive) {
    try {
        RegisterFolderClasses();
        DictionaryRef d;
        {
            // Only the stored folder's item is used: it need not list.
            KavioFolder::ListingDeferred deferred;
            // The deferral covers just this unpacking; its scope ends before PrRestoreFolder makes
            // the window's own folder object.
            d = DictionaryServices::InitSignedDictWithArchive(*this, archive);
        }
        if (!d) throw TypeMismatchException(QStringLiteral("not a dictionary archive"));
        // Falls back to 0 and not to the current value, so an archive without this key starts at
        // the first item.
        FirstIndex = Int64OrKeep(d, ViewerStatusKey::FirstIndex, 0);
        IconSize = Int64OrKeep(d, ViewerStatusKey::IconSize, IconSize);
        ImgSizePercent = Stored(d, ViewerStatusKey::ImgSizePercent, ImgSizePercent, StoredValue::Double);
        SingleView = Stored(d, ViewerStatusKey::SingleView, SingleView, StoredValue::Boolean);
        // A separate try, so that a bad sort entry does not keep the folder below from being
        // restored. If only the order is bad, the key just read stays.
        try {
            SortKey = SortKeyType(Int64OrKeep(d, ViewerStatusKey::SortKey, int64_t(SortKey)));
            SortOrder = SortOrderType(Int64OrKeep(d, ViewerStatusKey::SortOrder, int64_t(SortOrder)));
        } catch (const std::exception&) {
            ErrMng::LogError(kViewerStatusSender, kSortIgnored);
        }
        if (d->HasKey(ViewerStatusKey::Folder)) PrRestoreFolder(d->Value(ViewerStatusKey::Folder));
    } catch (const std::exception& e) {
        ErrMng::LogError(kViewerStatusSender, QStringLiteral("アーカイブの展開に失敗しました"));
        LogMng::AddToLog(kViewerStatusSender, ErrMng::MessageOf(e));
    }
}

// Builds a new folder object from the stored one's last known item. A value that is no KavioFile
// raises before Folder and Icon are touched, and InitWithArchive logs it.
void ViewerStatus::PrRestoreFolder(const Variant& stored) {
    const auto file = stored.ObjectAs<KavioFile>();
    if (!file) throw NilObjectException(QStringLiteral("the stored folder is no file object"));
    // The item as stored: the window's folder is looked at on a worker.
    Folder = KavioFolderMng::NewKavioFolderForWindow(file->LastKnownItem());
    if (SingleView) {
        // Once it is listed (on a worker).
        const std::weak_ptr<KavioFolder> folder = Folder;
        // Computed now, so a later change of FirstIndex does not alter what gets selected; index 4
        // selects number 5.
        const int num = ItemNumber(FirstIndex);
        // The callback is handed to the very folder it acts on, so it holds it weakly: a strong
        // reference could keep the folder alive through its own callback. If the folder is gone by
        // then, nothing is selected.
        Folder->WhenListed([folder, num] {
            if (const KavioFolderRef listed = folder.lock()) listed->SetSelect(num, true);
        });
    }
    Icon = FolderIcon(*Folder);
}

// ---------------------------------------------------------------- shared defaults

int64_t ViewerStatus::DefaultIconSize() { return Shared().iconSize; }
void ViewerStatus::SetDefaultIconSize(int64_t size) { Shared().iconSize = size; }
ViewerStatus::SortKeyType ViewerStatus::DefaultSortKey() { return Shared().sortKey; }
void ViewerStatus::SetDefaultSortKey(SortKeyType key) { Shared().sortKey = key; }
ViewerStatus::SortOrderType ViewerStatus::DefaultSortOrder() { return Shared().sortOrder; }
void ViewerStatus::SetDefaultSortOrder(SortOrderType order) { Shared().sortOrder = order; }
// Statuses that already exist keep their own values.
void ViewerStatus::ResetDefaults() { Shared() = Defaults{}; }

DictionaryRef ViewerStatus::GetDefaults() {
    const DictionaryRef d = DictionaryServices::CreateSignedDict(kDefaultsWord);
    d->SetValue(ViewerStatusKey::DefaultIconSize, Shared().iconSize);
    d->SetValue(ViewerStatusKey::DefaultSortOrder, int64_t(Shared().sortOrder));
    d->SetValue(ViewerStatusKey::DefaultSortKey, int64_t(Shared().sortKey));
    return d;
}

void ViewerStatus::SetDefaults(const DictionaryRef& defaults) {
    if (!defaults || !DictionaryServices::CheckSignedDict(defaults, kDefaultsWord)) return;
    Defaults& shared = Shared();
    try {
        shared.iconSize = Int64OrKeep(defaults, ViewerStatusKey::DefaultIconSize, shared.iconSize);
    } catch (const std::exception&) {
        ErrMng::LogError(kDefaultsSender, QStringLiteral("DefaultIconSize is no integer -- ignored"));
    }
    // Apart from the icon size, so that a bad size does not stop the sorting from being read.
    // Within this block a bad key also skips the order.
    try {
        shared.sortKey = SortKeyType(Int64OrKeep(defaults, ViewerStatusKey::DefaultSortKey, int64_t(shared.sortKey)));
        shared.sortOrder = SortOrderType(Int64OrKeep(defaults, ViewerStatusKey::DefaultSortOrder, int64_t(shared.sortOrder)));
    } catch (const std::exception&) {
        ErrMng::LogError(kDefaultsSender, kSortIgnored);
    }
}

} // namespace kavio
