// The loaders' wrapping of a listing into KavioFile objects. Making an object
// reads its file's facts once; big listings do so on several threads.
#include "model/KavioFolderLoader.h"

#include "model/KavioFile.h"
#include "model/ParallelWork.h"
#include "runtime/RuntimeException.h"

#include <QtCore/QHash>
#include <algorithm>

namespace kavio {

namespace {

// A new object on the item; null when the file went away since the listing.
KavioFileRef NewFile(const FolderItem& item) {
    try {
        return KavioFile::New(item);
    } catch (const NilObjectException&) {
        return nullptr;
    }
}

std::vector<KavioFileRef> WithoutGaps(std::vector<KavioFileRef> list) {
    list.erase(std::remove(list.begin(), list.end(), nullptr), list.end());
    return list;
}

} // namespace

std::vector<KavioFileRef> KavioFolderLoader::LoadAsKavioFile(const FolderItem& folder) const {
    const QList<FolderItem> items = Load(folder);
    std::vector<KavioFileRef> out(size_t(items.size()));
    ParallelWork::ForRanges(out.size(), [&](size_t from, size_t to) {
        for (size_t i = from; i < to; ++i) out[i] = NewFile(items[qsizetype(i)]);
    });
    return WithoutGaps(std::move(out));
}

std::vector<KavioFileRef> KavioFolderLoader::ReloadAsKavioFile(const FolderItem& folder,
                                                               const std::vector<KavioFileRef>& previous) const {
    // The previous objects by the exact bytes of their current path: two
    // names that differ only in letter case are two files. A later object on
    // the same path replaces an earlier one.
    std::vector<QByteArray> paths(previous.size());
    ParallelWork::ForRanges(previous.size(), [&](size_t from, size_t to) {
        for (size_t i = from; i < to; ++i) {
            if (!previous[i]) continue;
            const FolderItem item = previous[i]->TrueFolderItem();
            if (!item.IsNull()) paths[i] = item.PathBytes();
        }
    });
    QHash<QByteArray, KavioFileRef> byPath;
    byPath.reserve(qsizetype(previous.size()));
    for (size_t i = 0; i < previous.size(); ++i)
        if (!paths[i].isEmpty()) byPath.insert(paths[i], previous[i]);

    const QList<FolderItem> items = Load(folder);
    std::vector<KavioFileRef> out(size_t(items.size()));
    ParallelWork::ForRanges(out.size(), [&](size_t from, size_t to) {
        for (size_t i = from; i < to; ++i) {
            const FolderItem& item = items[qsizetype(i)];
            const auto it = byPath.constFind(item.PathBytes());
            if (it != byPath.cend()) {
                it.value()->Update(); // drops the caches of a file that changed
                out[i] = it.value();
            } else {
                out[i] = NewFile(item);
            }
        }
    });
    return WithoutGaps(std::move(out));
}

} // namespace kavio
