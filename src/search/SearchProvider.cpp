#include "search/SearchProvider.h"

#include "core/util/Helpers.h"
#include "search/HistorySearch.h"

#include <algorithm>

namespace kavio {

// ---------------------------------------------------------------- history

void HisSearchProvider::SetQuery(const QString& query) { Query = query; }

void HisSearchProvider::SetMaxResult(int64_t count) { MaxResult = count; }

SearchProvider::Search HisSearchProvider::PrepareSearch() {
    // The scan stops at the limit's count of existing matches, oldest first:
    // the same folders a whole scan would give first.
    return [paths = HistorySearch::Shared()->SearchLater(Query, QStringLiteral("name"), MaxResult),
            limit = MaxResult] {
        KavioFileArray result;
        for (const QByteArray& path : paths()) {
            if (path.isEmpty()) continue;
            const FolderItem item = FolderItem::FromNativeBytes(path);
            // One look at the item: the facts say whether it exists and make
            // the object without asking again (it may vanish in between).
            const FileStat facts = item.Stat(StatLinks::Follow);
            if (facts.exists) result.push_back(KavioFile::New(item, facts));
            if (limit >= 1 && int64_t(result.size()) >= limit) break;
        }
        return result;
    };
}

// ---------------------------------------------------------------- current folder

namespace {

bool IsPlainAscii(QByteArrayView bytes) {
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return uchar(c) < 0x80; });
}

} // namespace

CrDirSearchProvider::CrDirSearchProvider(KavioFolderRef folder) : TargetDir(std::move(folder)) {}

void CrDirSearchProvider::SetQuery(const QString& query) {
    Query = query.isEmpty() ? query : StringUtil::GetNormalizedString(query);
    foldedQuery_ = HistorySearch::Fold(Query);
    asciiOnly_ = std::all_of(foldedQuery_.cbegin(), foldedQuery_.cend(), [](QChar c) { return c.unicode() < 0x80; });
    asciiQuery_ = asciiOnly_ ? foldedQuery_.toLatin1() : QByteArray();
}

void CrDirSearchProvider::SetMaxResult(int64_t count) { MaxResult = count; }

const QString& CrDirSearchProvider::FoldedNameAt(size_t index, const KavioFileRef& item) {
    if (names_.size() <= index) names_.resize(index + 1);
    NameCache& cached = names_[index];
    const bool same = !cached.file.owner_before(item) && !item.owner_before(cached.file) && !cached.file.expired();
    if (!same) {
        const FolderItem known = item->LastKnownItem();
        cached.file = item;
        cached.folded = HistorySearch::Fold(known.IsNull() ? QString() : known.DisplayName());
    }
    return cached.folded;
}

bool CrDirSearchProvider::ListedNameMatches(size_t index, const KavioFileRef& item) {
    const FolderItem known = item->LastKnownItem();
    const QByteArrayView path(known.PathBytes());
    const QByteArrayView name = path.sliced(path.lastIndexOf('/') + 1);
    if (!known.IsNull() && path != "/" && IsPlainAscii(name)) {
        // A plain ASCII name folds to its lower case: a query that folds to
        // anything else cannot be in it.
        return asciiOnly_ && QLatin1StringView(name).contains(QLatin1StringView(asciiQuery_), Qt::CaseInsensitive);
    }
    return FoldedNameAt(index, item).contains(foldedQuery_);
}

SearchProvider::Search CrDirSearchProvider::PrepareSearch() {
    KavioFileArray listed;
    if (TargetDir && !Query.isEmpty()) {
        // The name the listing saw first, here (no look at the disk); the
        // search then asks each item whether it still exists and its name as
        // it is now.
        const int count = TargetDir->Count();
        for (int i = 1; i <= count; ++i) {
            const KavioFileRef item = TargetDir->GetContentsAtNum(i);
            if (item && ListedNameMatches(size_t(i - 1), item)) listed.push_back(item);
        }
    }
    return [listed = std::move(listed), query = foldedQuery_, limit = MaxResult] {
        KavioFileArray result;
        for (const KavioFileRef& item : listed) {
            if (!item->Exists() || !HistorySearch::Fold(item->DisplayName()).contains(query)) continue;
            result.push_back(item);
            if (limit >= 1 && int64_t(result.size()) >= limit) break;
        }
        return result;
    };
}

} // namespace kavio
