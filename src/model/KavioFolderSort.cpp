// Sorting of a folder's contents: by name, extension, size, dates, path,
// label or at random, ascending or descending. Each item's key is read once
// (one query of the file system per item, in parallel for big folders); the
// comparisons then touch no file.
#include "model/KavioFolder.h"

#include "core/errors/ErrMng.h"
#include "model/ObjectSort.h"
#include "platform/files/BasicFileInfo.h"

#include <QtCore/QRandomGenerator>
#include <algorithm>
#include <optional>
#include <thread>

namespace kavio {

namespace {

using KavioFolderMng::KavioFolderSortKey;
using KavioFolderMng::KavioFolderSortOrder;

const QString kSortSender = QStringLiteral("KavioFolder.Sort");

// Folders this big read their keys on several threads.
constexpr size_t kParallelFrom = 2048;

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

double Seconds(const QDateTime& t) { return t.isValid() ? double(t.toMSecsSinceEpoch()) / 1000.0 : 0.0; }

// The key of one item; nil for an item whose file is gone (it drops out).
Variant KeyOf(const KavioFileRef& file, KavioFolderSortKey key) {
    if (!file) return Variant();
    const FolderItem item = file->GetFolderItem();
    if (item.IsNull()) return Variant();
    switch (key) {
    case KavioFolderSortKey::Name:
        if (!item.Exists()) return Variant();
        return item.DisplayName();
    case KavioFolderSortKey::Ext:
        if (!item.Exists()) return Variant();
        return Extension(item.Name());
    case KavioFolderSortKey::Dir:
        if (!item.Exists()) return Variant();
        return item.NativePath();
    case KavioFolderSortKey::Rnd:
        if (!item.Exists()) return Variant();
        return QRandomGenerator::global()->generateDouble();
    case KavioFolderSortKey::Label:
        if (!item.Exists()) return Variant();
        return BasicFileInfo::FInfo_GetFileLabel(item);
    case KavioFolderSortKey::Size:
    case KavioFolderSortKey::CDate:
    case KavioFolderSortKey::ModfDate: {
        const FileStat st = item.Stat();
        if (!st.exists) return Variant();
        if (key == KavioFolderSortKey::Size) return int64_t(st.length);
        return Seconds(key == KavioFolderSortKey::CDate ? st.created : st.modified);
    }
    case KavioFolderSortKey::None:
        break;
    }
    return Variant();
}

// The keys of every item, read once each; on several threads for big lists.
std::vector<Variant> CollectKeys(const KavioFolder::Contents& items, KavioFolderSortKey key) {
    std::vector<Variant> keys(items.size());
    auto work = [&](size_t from, size_t to) {
        for (size_t i = from; i < to; ++i) keys[i] = KeyOf(items[i], key);
    };
    const size_t n = items.size();
    const size_t threads = n < kParallelFrom ? 1 : std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 8);
    if (threads <= 1) {
        work(0, n);
        return keys;
    }
    std::vector<std::thread> pool;
    std::vector<std::exception_ptr> errors(threads);
    const size_t chunk = (n + threads - 1) / threads;
    for (size_t t = 0; t < threads; ++t) {
        const size_t from = t * chunk, to = std::min(n, from + chunk);
        if (from >= to) break;
        pool.emplace_back([&, t, from, to] {
            try {
                work(from, to);
            } catch (...) {
                errors[t] = std::current_exception();
            }
        });
    }
    for (std::thread& th : pool) th.join();
    for (const std::exception_ptr& e : errors)
        if (e) std::rethrow_exception(e);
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
        const std::vector<Variant> keys = CollectKeys(*items, key);
        ObjectSort sorter(*type);
        for (size_t i = 0; i < items->size(); ++i)
            if (!keys[i].IsNil()) sorter.AddObjWithKey(Variant(ObjectRef((*items)[i])), keys[i]);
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
