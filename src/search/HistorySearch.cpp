/*
 * Holds the visited folders in memory, newest first, loads and saves them as two parallel lists in
 * a preference file, and finds entries by substring. The calls that read or change entries pass
 * through EnsureLoaded, so the file is read on first use. Loading leaves tooNew_ and readPartly_
 * behind, and these decide later whether SaveHistorySearch may write. A search works on its own
 * reversed copy of the entries, which lets it run apart from the object. The free functions
 * forward to one shared instance.
 */
#include "search/HistorySearch.h"

#include "core/archive/DictionaryServices.h"
#include "core/errors/ErrMng.h"
#include "core/errors/LogMng.h"
#include "core/prefs/AppPref.h"
#include "core/prefs/PrefMng.h"
#include "core/prefs/SafeSave.h"
#include "core/prefs/SpFolders.h"
#include "core/util/Helpers.h"
#include "messages/MC.h"
#include "model/kinds/KavioTrashPlaces.h"
#include "platform/files/VolumeMng.h"
#include "runtime/RuntimeException.h"
#include "runtime/Variant.h"

#include <QtCore/QFile>
#include <algorithm>

namespace kavio {

namespace {

const QString kHistoryFileName = QStringLiteral("ViewerHistory.pref");
const QString kHistoryKey = QStringLiteral("ViewerHistory");
const QString kTagKey = QStringLiteral("Class:HistorySearch");
const QString kSender = QStringLiteral("HistorySearch");
constexpr int64_t kFormatVersion = 102;

// The folder a classic colon path ("Volume:folder:sub:") names: the volume
// by the name a user knows it by, then each folder below it. Nil when the
// volume is not mounted or the item is not there.
FolderItem ResolveColonPath(const QString& colonPath) {
    // "Volume:folder:sub:" splits into "Volume", "folder", "sub" and an empty last part. A text
    // without a colon gives a single part and a leading colon an empty first one; both are
    // answered with nil.
    QStringList parts = colonPath.split(QLatin1Char(':'));
    if (parts.size() < 2 || parts.first().isEmpty()) return {};
    const QString volumeName = parts.takeFirst();
    FolderItem item;
    // The first volume of that name wins when two mounted volumes share it.
    for (const FolderItem& volume : VolumeMng::Volumes()) {
        if (StringUtil::Equals(VolumeMng::VolumeName(volume), volumeName)) {
            item = volume;
            break;
        }
    }
    if (item.IsNull()) return {};
    for (const QString& part : parts) {
        if (part.isEmpty()) continue; // the trailing ":" of a folder
        // A "/" inside a classic name is a ":" in the file system's name.
        QString name = part;
        name.replace(QLatin1Char('/'), QLatin1Char(':'));
        item = item.Child(name);
        if (item.IsNull()) return {};
    }
    // The steps above stop only at a nil item, so existence is asked once, here, for the whole
    // path.
    return item.Exists() ? item : FolderItem();
}

// A text value of one of the lists, as its bytes; raises when the key is
// missing or holds no text.
QByteArray ListText(const DictionaryRef& list, int64_t index, const char* listName) {
    // Checked before Value so that a gap in the numbering raises an error naming the list and the
    // index.
    if (!list->HasKey(Variant(index)))
        throw KeyNotFoundException(QString::fromLatin1(listName) + QStringLiteral(": no entry ") +
                                   QString::number(index));
    const Variant value = list->Value(Variant(index));
    if (value.VarType() != Variant::TypeString)
        throw TypeMismatchException(QString::fromLatin1(listName) + QStringLiteral(": entry ") +
                                    QString::number(index) + QStringLiteral(" is no text"));
    return value.ToBytes();
}

// A missing key and a value of the wrong kind raise different exceptions; either one ends Load and
// is logged by InitHistorySearch.
DictionaryRef ListDict(const DictionaryRef& history, const QString& key) {
    if (!history->HasKey(key)) throw KeyNotFoundException(key + QStringLiteral(" is missing"));
    DictionaryRef list = history->Value(key).DictionaryValue();
    if (!list) throw TypeMismatchException(key + QStringLiteral(" is no dictionary"));
    return list;
}

bool SameMode(const QString& mode, const char* word) {
    return mode.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

} // namespace

FolderHistory::FolderHistory(QString settingsFolder) : settingsFolder_(std::move(settingsFolder)) {}

FolderHistory::~FolderHistory() = default;

FolderHistory::Entry FolderHistory::MakeEntry(QByteArray path, QString name) {
    Entry entry;
    // Both folded forms are made before the moves below, which leave `path` and `name` without
    // usable contents.
    entry.foldedName = HistorySearch::Fold(name);
    entry.foldedPath = HistorySearch::Fold(QFile::decodeName(path));
    entry.path = std::move(path);
    entry.name = std::move(name);
    return entry;
}

void FolderHistory::InitHistorySearch() {
    if (initted_) return;
    // Earlier versions kept the history inside the application preferences:
    // that entry goes; its contents are not carried over.
    if (const DictionaryRef old = AppPref::AppPref_GetDict(kTagKey); old && old->HasKey(kTagKey))
        AppPref::AppPref_SetDict(kTagKey, nullptr);
    // Set before Load, so a failed load is not tried again on the next call; a second try would
    // append the entries already read once more.
    initted_ = true;
    try {
        Load();
    } catch (const std::exception&) {
        readPartly_ = true;
        ErrMng::LogError(kSender, QStringLiteral("保存されていた履歴情報の読み込みに失敗しました"));
    }
}

void FolderHistory::EnsureLoaded() {
    if (!initted_) InitHistorySearch();
}

void FolderHistory::Load() {
    // pm_ is set before anything here can throw, so after a failed load SaveHistorySearch still
    // gets past its first check and goes on to the file path and the flags.
    pm_ = std::make_shared<PrefMng>();
    const QString folder = settingsFolder_.isEmpty() ? SpFolders::AppPrefFolder() : settingsFolder_;
    if (folder.isEmpty()) throw IOException(QStringLiteral("no settings folder"));
    pm_->InitWithFolderItem(folder + QLatin1Char('/') + kHistoryFileName);

    const DictionaryRef history = pm_->GetPref(kHistoryKey).DictionaryValue();
    // No history, an empty one or one without the tag counts as an empty history, not as a
    // failure: neither flag is set.
    if (!history || history->Count() == 0 || !history->HasKey(kTagKey)) return;
    // CompVer alone decides whether the file may be read: 103 is refused, 102 is read, and a
    // missing value counts as 100. A file with Version 105 and CompVer 102 still loads.
    if (DictionaryServices::GetValue(history, QStringLiteral("CompVer"), 100).IntegerValue() > kFormatVersion) {
        tooNew_ = true;
        return;
    }
    const int64_t version = DictionaryServices::GetValue(history, QStringLiteral("Version"), 100).IntegerValue();
    // Version 101 and below, which includes a missing one (100), holds colon paths; from 102 on
    // the path bytes are taken as they are.
    const bool convert = version <= 101;
    if (convert)
        LogMng::AddToLog(QStringLiteral("HistorySearch.InitHistorySearch"),
                         QStringLiteral("Need to convert the contents : PrefVer=") + QString::number(version));

    const DictionaryRef names = ListDict(history, QStringLiteral("NameList"));
    const DictionaryRef paths = ListDict(history, QStringLiteral("PathList"));
    // The name list sets the count. Both lists must hold text under each index from 0 to count -
    // 1, or ListText raises and the entries after that point are not read.
    const int64_t count = names->Count();
    for (int64_t i = 0; i < count; ++i) {
        const QByteArray name = ListText(names, i, "NameList");
        QByteArray path = ListText(paths, i, "PathList");
        if (convert) path = ResolveColonPath(QString::fromUtf8(path)).PathBytes();
        // An entry needs both a name and a path. One lacking either is skipped and the rest close
        // up, so an index in entries_ can be lower than in the file.
        if (name.isEmpty() || path.isEmpty()) continue;
        entries_.push_back(MakeEntry(std::move(path), Variant::FromBytes(name).StringValue()));
    }
}

void FolderHistory::SaveHistorySearch() {
    if (!pm_) return;
    const QString file = pm_->GetPrefF();
    if (file.isEmpty()) return;
    // Checked before the move aside, so a newer file stays in its place untouched.
    if (tooNew_) {
        LogMng::AddToLog(kSender, file + QStringLiteral(" is of a newer version: the history is not saved"));
        return;
    }
    if (readPartly_ && QFile::exists(file)) {
        const QString aside = SafeSave::KeepAside(file);
        if (aside.isEmpty()) {
            ErrMng::LogError(kSender, file + QStringLiteral(" could not be read and could not be moved aside: "
                                                            "the history is not saved"));
            return;
        }
        ErrMng::LogError(kSender, file + QStringLiteral(" could not be read and was kept as ") + aside);
    }
    // Cleared only once the old file is out of the way or was not there, so that the next save
    // does not move aside the file written here.
    readPartly_ = false;

    const DictionaryRef names = Dictionary::Create();
    const DictionaryRef paths = Dictionary::Create();
    // The keys run from 0 as int64 values, the same keys Load asks for, and an index means the
    // same entry in both lists. Index 0 stays the newest across a save and a load.
    for (size_t i = 0; i < entries_.size(); ++i) {
        names->SetValue(Variant(int64_t(i)), Variant(entries_[i].name));
        paths->SetValue(Variant(int64_t(i)), Variant::FromBytes(entries_[i].path));
    }
    const DictionaryRef history = Dictionary::Create();
    // Load takes a history without this tag for an empty one, so it has to be written each time.
    history->SetValue(kTagKey, true);
    history->SetValue(QStringLiteral("Version"), kFormatVersion);
    history->SetValue(QStringLiteral("CompVer"), kFormatVersion);
    history->SetValue(QStringLiteral("NameList"), Variant(names));
    history->SetValue(QStringLiteral("PathList"), Variant(paths));
    pm_->SetPref(kHistoryKey, Variant(history));
    pm_->SavePref();
}

void FolderHistory::Add(const FolderItem& folder) {
    EnsureLoaded();
    if (folder.IsNull()) throw NilObjectException(QStringLiteral("HistorySearch.Add: no folder"));
    const QByteArray& path = folder.PathBytes();
    const auto same = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.path == path; });
    // Adding C to A, B, C gives C, A, B: the count stays the same and the entry moves to the
    // front. One removal is enough as long as the paths are unique.
    if (same != entries_.end()) entries_.erase(same);
    const QString name = KavioTrashPlaces::IsTrashFolder(folder) ? MC::Trash() : folder.DisplayName();
    entries_.insert(entries_.begin(), MakeEntry(path, name));
}

QList<QByteArray> FolderHistory::Search(const QString& query, const QString& mode, int64_t limit) {
    return SearchLater(query, mode, limit)();
}

FolderHistory::Later FolderHistory::SearchLater(const QString& query, const QString& mode, int64_t limit) {
    EnsureLoaded();
    const bool byName = SameMode(mode, "auto") || SameMode(mode, "name");
    const bool byPath = SameMode(mode, "auto") || SameMode(mode, "path");
    // An unusable query or mode still gets a callable search, one that finds nothing, so the
    // caller can run the answer without testing it.
    if (query.isEmpty() || (!byName && !byPath)) return [] { return QList<QByteArray>(); };
    const bool pathAlways = SameMode(mode, "path");
    // The entries as they are now, oldest first: the search walks its own copy
    // while this history takes new entries.
    auto entries = std::make_shared<std::vector<Entry>>(entries_.rbegin(), entries_.rend());
    // The entries are captured by shared_ptr, so copies of the returned function share one vector,
    // and `this` is not captured.
    return [entries, q = HistorySearch::Fold(query), byName, byPath, pathAlways, limit] {
        QList<QByteArray> result;
        const auto scan = [&](QString Entry::*field) {
            for (const Entry& entry : *entries) {
                if (limit > 0 && result.size() >= limit) return;
                // The substring test comes before Exists, so the disk is asked only about matches.
                // Folders that are gone do not count towards the limit.
                if (!(entry.*field).contains(q)) continue;
                if (FolderItem::FromNativeBytes(entry.path).Exists()) result.append(entry.path);
            }
        };
        if (byName) scan(&Entry::foldedName);
        // In "auto" mode the paths are scanned only when the name scan left the result empty, so
        // the hits of the two scans never mix and a folder cannot be listed by both.
        if (pathAlways || (byPath && result.isEmpty())) scan(&Entry::foldedPath);
        return result;
    };
}

int64_t FolderHistory::Count() {
    EnsureLoaded();
    return int64_t(entries_.size());
}

QByteArray FolderHistory::GetPathAtIndex(int64_t index) {
    EnsureLoaded();
    // The size is cast to a signed type so that a negative index is compared as such and not as a
    // huge unsigned number.
    if (index < 0 || index >= int64_t(entries_.size())) return {};
    return entries_[size_t(index)].path;
}

QString FolderHistory::GetNameAtIndex(int64_t index) {
    EnsureLoaded();
    if (index < 0 || index >= int64_t(entries_.size())) return {};
    return entries_[size_t(index)].name;
}

void FolderHistory::CutTo(int64_t count) {
    EnsureLoaded();
    // Shrinking drops entries from the end, the oldest: 1500 entries cut to 1001 lose the last
    // 499. A negative count, or one not below the size, changes nothing.
    if (count >= 0 && count < int64_t(entries_.size())) entries_.resize(size_t(count));
}

QString FolderHistory::FilePath() const { return pm_ ? pm_->GetPrefF() : QString(); }

namespace HistorySearch {

namespace {
// A function-local static is built on first use, which avoids depending on the order of static
// initialization. It is returned by reference so that SetShared can replace it.
std::shared_ptr<FolderHistory>& SharedSlot() {
    static std::shared_ptr<FolderHistory> history;
    return history;
}
} // namespace

// Returns a copy of the pointer, so a caller holding it keeps its history alive even when
// SetShared swaps in another.
std::shared_ptr<FolderHistory> Shared() {
    std::shared_ptr<FolderHistory>& slot = SharedSlot();
    if (!slot) slot = std::make_shared<FolderHistory>();
    return slot;
}

void SetShared(std::shared_ptr<FolderHistory> history) { SharedSlot() = std::move(history); }

void InitHistorySearch() { Shared()->InitHistorySearch(); }
void SaveHistorySearch() { Shared()->SaveHistorySearch(); }
void Add(const FolderItem& folder) { Shared()->Add(folder); }
QList<QByteArray> Search(const QString& query, const QString& mode) { return Shared()->Search(query, mode); }
int64_t Count() { return Shared()->Count(); }
QByteArray GetPathAtIndex(int64_t index) { return Shared()->GetPathAtIndex(index); }

QString Normalize(const QString& text) {
    const QString normalized = StringUtil::GetNormalizedString(text);
    return normalized.isEmpty() ? text : normalized;
}

QString Fold(const QString& text) {
    // Plain ASCII decomposes to itself and folds to lower case: the common
    // name takes the short way.
    const bool ascii = std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; });
    if (ascii) return text.toLower();
    // Case folding can yield characters that decompose further, hence the second pass. "É" as
    // U+00C9 becomes "E" plus U+0301, then "e" plus U+0301, the same as a typed "é" in either
    // form.
    return text.normalized(QString::NormalizationForm_D).toCaseFolded().normalized(QString::NormalizationForm_D);
}

} // namespace HistorySearch

} // namespace kavio
