/*
 * Wraps the dictionary archive and the two program folders for the editing engine, turning a
 * missing folder or a damaged archive into an empty answer that callers test for.
 */
#include "picture/edit/PicEditOutLink.h"

#include "core/archive/DictionaryServices.h"
#include "core/prefs/SpFolders.h"
#include "runtime/RuntimeException.h"

namespace kavio::PicEditOutLink {

namespace {
// An empty path means there is no such folder; it becomes a nil item, which callers such as the
// menu lists detect with IsNull.
FolderItem ItemOf(const QString& path) { return path.isEmpty() ? FolderItem() : FolderItem(path); }
} // namespace

QByteArray ArchiveDict(const DictionaryRef& dict) { return DictionaryServices::Dictionary_Description(dict); }

DictionaryRef InitDict(const QByteArray& archive) {
    try {
        return DictionaryServices::Dictionary_InitDictWithArchive(archive);
    } catch (const RuntimeException&) {
        return nullptr; // a damaged archive holds no dictionary
    }
}

FolderItem PrefFolder() { return ItemOf(SpFolders::AppPrefFolder()); }

FolderItem LibFolder() { return ItemOf(SpFolders::AppDataFolder()); }

} // namespace kavio::PicEditOutLink
