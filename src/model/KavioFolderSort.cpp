// Sorting of a folder's contents: by name, extension, size, dates, path,
// label or at random, ascending or descending. Each item's key is read once
// (one query of the file system per item, in parallel for big folders); the
// comparisons then touch no file.
#include "model/KavioFolder.h"

#include "core/errors/ErrMng.h"
#include "model/ObjectSort.h"
#include "model/ParallelWork.h"
#include "platform/files/BasicFileInfo.h"

#include <QtCore/QRandomGenerator>
#include <algorithm>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>

namespace kavio {

namespace {

using KavioFolderMng::KavioFolderSortKey;
using KavioFolderMng::KavioFolderSortOrder;

const QString kSortSender = QStringLiteral("KavioFolder.Sort");

// The sorter's key type for a key, or nothing for an unknown key.
std::optional<int> KeyType(KavioFolderSortKey key) {
    switch (key) {
    case KavioFolderSortKey::Name:
    case KavioFolderSortKey::Ext:
    case KavioFolderSortKey::Dir:
        return ObjectSort::KeyString;
    case KavioFolderSortKey::Size:
        return ObjectSort::KeyInt64;
    case KavioFolderSortKey::CDate:
    case KavioFolderSortKey::ModfDate:
    case KavioFolderSortKey::Rnd:
        return ObjectSort::KeyDouble;
    case KavioFolderSortKey::Label:
        return ObjectSort::KeyInteger;
    case KavioFolderSortKey::None:
        break;
    }
    return std::nullopt;
}

// The extension as the file-type table reads it: the text after the last
// period, empty when there is none or the only period leads the name.
QString Extension(const QString& name) {
    const int dot = int(name.lastIndexOf(QLatin1Char('.')));
    return dot <= 0 ? QString() : name.mid(dot + 1);
}

// Length and dates of an item, read in one call without following a link;
// false when the item is gone. (Dates as plain seconds: no calendar work per
// item.)
struct Facts {
    int64_t length = 0;
    double created = 0;
    double modified = 0;
};

bool ReadFacts(const FolderItem& item, Facts& facts) {
    struct statx stx;
    if (::statx(AT_FDCWD, item.PathBytes().constData(), AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT,
                STATX_TYPE | STATX_SIZE | STATX_MTIME | STATX_BTIME, &stx) != 0)
        return false;
    facts.length = S_ISREG(stx.stx_mode) ? int64_t(stx.stx_size) : 0;
    facts.modified = double(stx.stx_mtime.tv_sec) + double(stx.stx_mtime.tv_nsec) / 1e9;
    // Where the file system keeps no birth time, the modification time.
    facts.created = (stx.stx_mask & STATX_BTIME)
                        ? double(stx.stx_btime.tv_sec) + double(stx.stx_btime.tv_nsec) / 1e9
                        : facts.modified;
    return true;
}

// The key of one item; nil for an item whose file is gone (it drops out).
// One query of the file system for an item that is where it was last seen;
// an item gone from there is looked for through its bookmark (or, for a file
// set to resolve aliases, its alias's target) before it drops out.
Variant KeyOf(const KavioFileRef& file, KavioFolderSortKey key) {
    if (!file) return Variant();
    FolderItem item = file->ShouldResolveAlias.load() ? FolderItem() : file->LastKnownItem();
    Facts facts;
    if (item.IsNull() || !ReadFacts(item, facts)) {
        item = file->GetFolderItem();
        if (item.IsNull() || !ReadFacts(item, facts)) return Variant();
    }
    switch (key) {
    case KavioFolderSortKey::Name:
        return item.DisplayName();
    case KavioFolderSortKey::Ext:
        return Extension(item.Name());
    case KavioFolderSortKey::Size:
        return facts.length;
    case KavioFolderSortKey::CDate:
        return facts.created;
    case KavioFolderSortKey::ModfDate:
        return facts.modified;
    case KavioFolderSortKey::Dir:
        return item.NativePath();
    case KavioFolderSortKey::Label:
        return BasicFileInfo::FInfo_GetFileLabel(item);
    case KavioFolderSortKey::Rnd:
        return QRandomGenerator::global()->generateDouble();
    case KavioFolderSortKey::None:
        break;
    }
    return Variant();
}

// The keys of every item, read once each; on several threads for big lists.
std::vector<Variant> CollectKeys(const KavioFolder::Contents& items, KavioFolderSortKey key) {
    std::vector<Variant> keys(items.size());
    ParallelWork::ForRanges(items.size(), [&](size_t from, size_t to) {
        for (size_t i = from; i < to; ++i) keys[i] = KeyOf(items[i], key);
    });
    return keys;
}

} // namespace

void KavioFolder::Sort(KavioFolderSortKey key, KavioFolderSortOrder order) {
    if (key == KavioFolderSortKey::None) {
        key = SortKey();
        if (key == KavioFolderSortKey::None)
            ErrMng::LogError(kSortSender, QStringLiteral("default sort key is none. use 'Name' as default."));
    }
    if (order == KavioFolderSortOrder::None) {
        order = SortOrder();
        if (order == KavioFolderSortOrder::None)
            ErrMng::LogError(kSortSender, QStringLiteral("default sort order is none. use 'Asc' as default."));
    }
    const std::optional<int> type = KeyType(key);
    if (!type) {
        ErrMng::LogError(kSortSender, QStringLiteral("unknown sort key : ") + QString::number(int64_t(key)));
        return;
    }
    try {
        // A folder never listed is listed first: sorting the empty list would
        // stand in for its contents.
        const ContentsRef items = Items();
        std::vector<Variant> keys = CollectKeys(*items, key);
        ObjectSort sorter(*type);
        sorter.Reserve(items->size());
        for (size_t i = 0; i < items->size(); ++i) {
            if (keys[i].IsNil()) continue; // its file is gone
            sorter.AddObjWithKey(Variant(ObjectRef((*items)[i])), std::move(keys[i]));
        }
        keys.clear();
        sorter.Sort();

        const int n = sorter.Count();
        Contents sorted(size_t(n), nullptr);
        const bool descending = order == KavioFolderSortOrder::Desc;
        for (int i = 0; i < n; ++i) {
            const int place = descending ? n - 1 - i : i;
            sorted[size_t(place)] = std::static_pointer_cast<KavioFile>(sorter.GetObjAtIndex(i).ObjectValue());
        }
        SetContents(std::move(sorted), false);
        SetSortKey(key);
        SetSortOrder(order);
    } catch (...) {
        ErrMng::LogError(kSortSender, QStringLiteral("Fail to sort : "));
    }
}

} // namespace kavio
