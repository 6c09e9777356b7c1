// Where the trash folder finds the trashed items: the "files" folders of the
// desktop trash (the home trash, and per volume "$top/.Trash/$uid" where the
// shared ".Trash" is a sticky folder and no link, else "$top/.Trash-$uid";
// each only while it is the user's own, as desktop::IsOwnTrash says),
// and the names the items had before they were trashed (the "Path=" of their
// ".trashinfo" entry). The volumes are the file systems that keep a trash
// (VolumeMng::TrashTops), the same rule the desktop trash writes by: every
// trash the program fills is one of these.
//
// Only these folders are a trash: a folder that merely happens to be named
// ".Trash" is an ordinary folder.
#pragma once

#include "model/KavioFile.h"
#include "runtime/FolderItem.h"

#include <QtCore/QString>
#include <mutex>

namespace kavio::KavioTrashPlaces {

// The "files" folder of the home trash (it may not exist).
FolderItem UserTrashFiles();
// The "files" folder of the trash at the top of the volume (it may not
// exist; desktop::VolumeTrashFolder); nil for a nil volume and where no
// trash there is the user's own.
FolderItem VolumeTrashFiles(const FolderItem& volumeRoot);
// Whether the item is a trash of the desktop layout or its "files" folder:
// the home trash, or a volume's trash as MountWatch knows it, by exact path.
bool IsTrashFolder(const FolderItem& item);
// Every trash of the desktop layout as MountWatch knows them: the home trash
// and that of each volume whose trash has been learnt (the folders holding
// "files" and "info"; they may not exist).
QList<FolderItem> Trashes();
// The volumes' trashes alone, as in Trashes.
QList<FolderItem> VolumeTrashes();
// Whether the item is one of `trashes` or lies inside one: an item there
// cannot be moved to the trash again.
bool LiesInTrash(const FolderItem& item, const QList<FolderItem>& trashes);
// The name the trashed item had (the last part of its ".trashinfo" path,
// percent-decoded); its name in the trash when there is no readable entry.
QString OriginalName(const FolderItem& trashedItem);

} // namespace kavio::KavioTrashPlaces

namespace kavio {

// An item of a trash "files" folder, named as it was before it was trashed:
// the name its listing read (OriginalName), kept with it and read again by
// each listing that finds it. Renamed in the trash since (its entry went
// with it, the item going back under its new name), it is named as it is
// now until then. Made without one, it reads its entry when asked.
class KavioTrashedFile : public KavioFile {
public:
    using KavioFile::KavioFile;
    KavioTrashedFile(const FolderItem& item, const FileStat& facts, const QString& originalName)
        : KavioFile(item, facts), originalName_(originalName), readFor_(item.NameBytes()) {}
    QString FullTypeName() const override { return QStringLiteral("KavioFile"); }
    QString DisplayName() const override;
    // The name as the listing read it; asks the disk nothing.
    QString LastKnownDisplayName() const override;
    // On the listing's thread: the facts, and the name its entry gives now.
    bool UpdateFromListing(const FileStat& facts) override;

private:
    QString KnownName() const;

    mutable std::mutex nameMutex_; // guards the two below
    QString originalName_;
    QByteArray readFor_; // the item's name in the trash when it was read
};

} // namespace kavio
