// The loaders' wrapping of a listing into KavioFile objects. The objects take
// the facts the listing read; big listings are wrapped on several threads.
#include "model/KavioFolderLoader.h"

#include "model/KavioFile.h"
#include "model/ParallelWork.h"

#include <QtCore/QHash>
#include <QtCore/QSet>
#include <algorithm>

namespace kavio {

namespace {

std::vector<KavioFileRef> WithoutGaps(std::vector<KavioFileRef> list) {
    list.erase(std::remove(list.begin(), list.end(), nullptr), list.end());
    return list;
}

} // namespace

KavioFileRef KavioFolderLoader::MakeFile(const ListedChild& child) const {
    if (!child.facts.exists) return nullptr;
    return KavioFile::New(child.item, child.facts);
}

std::vector<KavioFileRef> KavioFolderLoader::LoadAsKavioFile(const FolderItem& folder) const {
    ListingStamp unused;
    return LoadAsKavioFileStamped(folder, unused);
}

QList<ListedChild> KavioFolderLoader::StampedListing(const FolderItem& folder, ListingStamp& stamp) const {
    stamp = ListingStamp();
    // The plain listing fills the stamp, whatever kind's Listing runs.
    struct Collect {
        ListingStamp* previous;
        explicit Collect(ListingStamp* s) : previous(SetListingStamp(s)) {}
        ~Collect() { SetListingStamp(previous); }
    } collect(&stamp);
    return Listing(folder);
}

std::vector<KavioFileRef> KavioFolderLoader::LoadAsKavioFileStamped(const FolderItem& folder, ListingStamp& stamp) const {
    const QList<ListedChild> items = StampedListing(folder, stamp);
    // On this thread: the objects' memory comes from one heap, which grows
    // in large steps, rather than from every worker's, which grow a page at
    // a time (the making itself asks the file system nothing).
    std::vector<KavioFileRef> out;
    out.reserve(size_t(items.size()));
    for (const ListedChild& child : items)
        if (KavioFileRef file = MakeFile(child)) out.push_back(std::move(file));
    return out;
}

std::vector<KavioFileRef> KavioFolderLoader::ReloadAsKavioFile(const FolderItem& folder,
                                                               const std::vector<KavioFileRef>& previous,
                                                               int* error) const {
    ListingStamp seen;
    const QList<ListedChild> items = StampedListing(folder, seen);
    if (error) *error = seen.error;
    QSet<QByteArray> listed;
    listed.reserve(items.size());
    for (const ListedChild& child : items) listed.insert(child.item.PathBytes());

    // The previous objects by the exact bytes of their current path: two
    // names that differ only in letter case are two files. A later object on
    // the same path replaces an earlier one. An object still where it was
    // last seen is there (the listing just saw it): only the others are
    // looked for (through their bookmarks).
    std::vector<QByteArray> paths(previous.size());
    ParallelWork::ForRanges(previous.size(), [&](size_t from, size_t to) {
        for (size_t i = from; i < to; ++i) {
            if (!previous[i]) continue;
            QByteArray path = previous[i]->LastKnownItem().PathBytes();
            if (!listed.contains(path)) path = previous[i]->TrueFolderItem().PathBytes();
            paths[i] = std::move(path);
        }
    });
    QHash<QByteArray, KavioFileRef> byPath;
    byPath.reserve(qsizetype(previous.size()));
    for (size_t i = 0; i < previous.size(); ++i)
        if (!paths[i].isEmpty()) byPath.insert(paths[i], previous[i]);

    std::vector<KavioFileRef> out(size_t(items.size()));
    ParallelWork::ForRanges(out.size(), [&](size_t from, size_t to) {
        for (size_t i = from; i < to; ++i) {
            const ListedChild& child = items[qsizetype(i)];
            const auto it = byPath.constFind(child.item.PathBytes());
            if (it != byPath.cend()) {
                it.value()->UpdateFromListing(child.facts); // drops the caches of a file that changed
                out[i] = it.value();
            } else {
                out[i] = MakeFile(child);
            }
        }
    });
    return WithoutGaps(std::move(out));
}

} // namespace kavio
