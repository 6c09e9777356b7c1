/*
 * Works out where the user's trashes lie and what a trashed item was called before. The home trash
 * comes from the desktop layer and the volumes' trashes from MountWatch's current snapshot; the
 * tests and lists here are built on those two. A trashed file keeps the name read from its entry
 * together with the name in the trash it was read for, so each later query can tell whether the
 * pair still fits.
 */
#include "model/kinds/KavioTrashPlaces.h"

#include "platform/desktop/MountWatch.h"
#include "platform/desktop/Trash.h"

#include <QtCore/QFile>
#include <unistd.h>

namespace kavio::KavioTrashPlaces {

namespace {

QByteArray Uid() { return QByteArray::number(uint(::getuid())); }

QList<FolderItem> KnownVolumeTrashes() { return desktop::MountWatch::Shared()->Now()->trashes; }

} // namespace

FolderItem UserTrashFiles() { return desktop::HomeTrashFolder().Child(QStringLiteral("files")); }

FolderItem VolumeTrashFiles(const FolderItem& volumeRoot) {
    const FolderItem trash = desktop::VolumeTrashFolder(volumeRoot);
    return trash.IsNull() ? FolderItem() : trash.Child(QStringLiteral("files"));
}

bool IsTrashFolder(const FolderItem& item) {
    if (item.IsNull()) return false;
    const auto matches = [&item](const FolderItem& files) {
        return !files.IsNull() && (item == files || item == files.Parent());
    };
    if (matches(UserTrashFiles())) return true;
    // Only a folder named as a volume's trash or its "files" can be one.
    const QByteArray name = item.NameBytes();
    // A cheap test by name before the volumes are gone through: for user id 1000 only "files",
    // ".Trash-1000" and "1000" pass. The home trash is matched earlier because its folder's name
    // need not be one of these.
    if (name != "files" && name != ".Trash-" + Uid() && name != Uid()) return false;
    for (const FolderItem& trash : KnownVolumeTrashes())
        if (matches(trash.Child(QStringLiteral("files")))) return true;
    return false;
}

QList<FolderItem> Trashes() {
    QList<FolderItem> trashes{UserTrashFiles().Parent()};
    for (const FolderItem& trash : KnownVolumeTrashes())
        if (!trashes.contains(trash)) trashes << trash;
    return trashes;
}

QList<FolderItem> VolumeTrashes() { return KnownVolumeTrashes(); }

bool LiesInTrash(const FolderItem& item, const QList<FolderItem>& trashes) {
    if (item.IsNull()) return false;
    for (const FolderItem& trash : trashes)
        if (item.IsInside(trash)) return true;
    return false;
}

QString OriginalName(const FolderItem& trashedItem) {
    const FolderItem files = trashedItem.Parent();
    const FolderItem base = files.Parent();
    if (files.IsNull() || base.IsNull() || files.NameBytes() != "files") return trashedItem.Name();
    QByteArray text;
    if (!desktop::ReadTrashInfo(base.PathBytes() + "/info/" + trashedItem.NameBytes() + ".trashinfo", &text))
        return trashedItem.Name();
    const QByteArray path = desktop::TrashInfoPath(text);
    // "docs/a.txt" gives "a.txt". Without a slash lastIndexOf returns -1, so the whole text is
    // kept; a path ending in a slash leaves nothing, and the name in the trash is used.
    const QByteArray name = path.mid(path.lastIndexOf('/') + 1);
    return name.isEmpty() ? trashedItem.Name() : QFile::decodeName(name);
}

} // namespace kavio::KavioTrashPlaces

namespace kavio {

// An empty result means that the stored name was read for another name in the trash, or that none
// was stored; callers then fall back.
QString KavioTrashedFile::KnownName() const {
    const QByteArray now = LastKnownItem().NameBytes();
    std::lock_guard lock(nameMutex_);
    return now == readFor_ ? originalName_ : QString();
}

QString KavioTrashedFile::DisplayName() const {
    const QString known = KnownName();
    if (!known.isEmpty()) return known;
    // The name read here is not stored, so each call reads the entry again until a listing does.
    const FolderItem item = TrueFolderItem();
    return item.IsNull() ? QString() : KavioTrashPlaces::OriginalName(item);
}

QString KavioTrashedFile::LastKnownDisplayName() const {
    const QString known = KnownName();
    return known.isEmpty() ? KavioFile::LastKnownDisplayName() : known;
}

bool KavioTrashedFile::UpdateFromListing(const FileStat& facts) {
    const bool changed = KavioFile::UpdateFromListing(facts);
    // Where the listing found it (its bookmark followed a rename).
    const FolderItem item = LastKnownItem();
    if (facts.exists && !item.IsNull()) {
        // The entry is read before the lock is taken, so a thread asking for the name does not
        // wait for the disk. Both fields change under one lock to stay a matching pair.
        const QString name = KavioTrashPlaces::OriginalName(item);
        std::lock_guard lock(nameMutex_);
        originalName_ = name;
        readFor_ = item.NameBytes();
    }
    return changed;
}

} // namespace kavio
