/*
 * Gathers several trash directories into one list and wraps their items as KavioTrashedFile
 * objects. TrashFolders works out the directories anew on each call, and both the loader and
 * IsChild go by it, so listing and membership follow the same volumes. KavioTrashFolder itself
 * stands on the home trash, while its loader ignores the folder it is given and lists them all.
 * Dropped items are handed to FileAction.
 */
#include "model/KavioTrashFolder.h"

#include "core/errors/ErrMng.h"
#include "messages/MC.h"
#include "model/KavioTrashPlaces.h"
#include "platform/files/FileAction.h"
#include "platform/files/VolumeMng.h"
#include "runtime/RuntimeException.h"

#include <QtCore/QDir>
#include <QtCore/QHash>

namespace kavio {

namespace {

const QString kSender = QStringLiteral("KavioTrashFolder");

// The "files" folders of every trash, the home trash first, each once.
QList<FolderItem> TrashFolders() {
    QList<FolderItem> folders;
    folders.append(KavioTrashPlaces::UserTrashFiles());
    for (const FolderItem& volume : VolumeMng::Volumes()) {
        const FolderItem files = KavioTrashPlaces::VolumeTrashFiles(volume);
        if (files.IsNull() || folders.contains(files) || !files.IsFolder()) continue;
        folders.append(files);
    }
    return folders;
}

KavioFileRef NewTrashed(const FolderItem& item) {
    try {
        return KavioFile::Make<KavioTrashedFile>(item);
    } catch (const NilObjectException&) {
        return nullptr; // went away since the listing
    }
}

} // namespace

QList<FolderItem> KavioTrashFolderLoader::Load(const FolderItem& folder) const {
    (void)folder;
    QList<FolderItem> list;
    // The base Load is called by name, so the loader's filters apply to each directory; an
    // unqualified call would enter this method again without end. Three home items and two on a
    // volume give one list of five, the home items first.
    for (const FolderItem& files : TrashFolders()) list.append(KavioFolderLoader::Load(files));
    return list;
}

std::vector<KavioFileRef> KavioTrashFolderLoader::LoadAsKavioFile(const FolderItem& folder) const {
    std::vector<KavioFileRef> out;
    for (const FolderItem& item : Load(folder))
        if (KavioFileRef file = NewTrashed(item)) out.push_back(std::move(file));
    return out;
}

// Known items keep their objects, matched by path and updated, so references held elsewhere still
// point at listed files; new paths get new objects. With a and b before and b and c now, the
// result is the old b and a new c.
std::vector<KavioFileRef> KavioTrashFolderLoader::ReloadAsKavioFile(const FolderItem& folder,
                                                                    const std::vector<KavioFileRef>& previous) const {
    QHash<QByteArray, KavioFileRef> byPath;
    for (const KavioFileRef& file : previous) {
        if (!file) continue;
        const FolderItem item = file->TrueFolderItem();
        if (!item.IsNull()) byPath.insert(item.PathBytes(), file);
    }
    std::vector<KavioFileRef> out;
    for (const FolderItem& item : Load(folder)) {
        const auto it = byPath.constFind(item.PathBytes());
        if (it != byPath.cend()) {
            it.value()->Update();
            out.push_back(it.value());
        } else if (KavioFileRef file = NewTrashed(item)) {
            out.push_back(std::move(file));
        }
    }
    return out;
}

// Static because it runs before the base class is built, to supply its folder.
FolderItem KavioTrashFolder::HomeFiles() {
    const FolderItem files = KavioTrashPlaces::UserTrashFiles();
    if (!files.IsNull() && !files.IsFolder()) QDir().mkpath(files.NativePath());
    return files;
}

KavioTrashFolder::KavioTrashFolder(const KavioFolderLoader* loader)
    : KavioFolder(HomeFiles(), std::make_shared<KavioTrashFolderLoader>(loader), false) {}

KavioTrashFolderRef KavioTrashFolder::New(const KavioFolderLoader* loader) { return Make<KavioTrashFolder>(loader); }

QString KavioTrashFolder::DisplayName() const { return MC::Trash(); }

int KavioTrashFolder::MoveFInto(const QList<FolderItem>& items) {
    try {
        if (items.isEmpty()) return 0;
        return FileAction::MoveFilesToTrash(items);
    } catch (const std::exception& e) {
        ErrMng::LogError(kSender, e);
    } catch (...) {
        ErrMng::LogError(kSender, QStringLiteral("MoveFInto: unexpected failure"));
    }
    return 1000;
}

bool KavioTrashFolder::IsChild(const KavioFile& file) const {
    try {
        const FolderItem item = file.TrueFolderItem();
        if (item.IsNull() || !item.Exists()) return false;
        // Only direct members count: a file inside a trashed folder has that folder as its parent
        // and gives false.
        return TrashFolders().contains(item.Parent());
    } catch (...) {
        return false;
    }
}

} // namespace kavio
