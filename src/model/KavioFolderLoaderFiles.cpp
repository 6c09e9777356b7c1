// The loaders' wrapping of a listing into KavioFile objects.
#include "model/KavioFolderLoader.h"

#include "model/KavioFile.h"
#include "runtime/RuntimeException.h"

#include <QtCore/QHash>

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

} // namespace

std::vector<KavioFileRef> KavioFolderLoader::LoadAsKavioFile(const FolderItem& folder) const {
    const QList<FolderItem> items = Load(folder);
    std::vector<KavioFileRef> out;
    out.reserve(size_t(items.size()));
    for (const FolderItem& item : items)
        if (KavioFileRef f = NewFile(item)) out.push_back(std::move(f));
    return out;
}

std::vector<KavioFileRef> KavioFolderLoader::ReloadAsKavioFile(const FolderItem& folder,
                                                               const std::vector<KavioFileRef>& previous) const {
    // The previous objects by the exact bytes of their current path: two
    // names that differ only in letter case are two files.
    QHash<QByteArray, KavioFileRef> byPath;
    byPath.reserve(qsizetype(previous.size()));
    for (const KavioFileRef& old : previous) {
        if (!old) continue;
        const FolderItem item = old->TrueFolderItem();
        if (!item.IsNull()) byPath.insert(item.PathBytes(), old);
    }
    const QList<FolderItem> items = Load(folder);
    std::vector<KavioFileRef> out;
    out.reserve(size_t(items.size()));
    for (const FolderItem& item : items) {
        const auto it = byPath.constFind(item.PathBytes());
        if (it != byPath.cend()) {
            it.value()->Update();
            out.push_back(it.value());
        } else if (KavioFileRef f = NewFile(item)) {
            out.push_back(std::move(f));
        }
    }
    return out;
}

} // namespace kavio
