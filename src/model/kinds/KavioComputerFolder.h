// KavioComputerFolder: the mounted volumes a user sees, as one folder, listed
// by KavioComputerFolderLoader in volume order. The folder factory knows it by
// the path "/Volumes" (AnchorItem). It stands on that folder when there is
// one, else on the boot volume "/"; its listing is the volume list either way,
// the item's own children are never read. Archived as class 1004.
//
// Whenever its contents are replaced (a background reload handing over, a
// sort), it reads the volumes afresh at once, so it never keeps a sorted or
// handed-over list; that reading is the mount table's alone and asks no
// volume. A window's Computer is opened on a worker (made under
// KavioFolder::OpenedLater). Drops are refused. Main thread only.
#pragma once

#include "model/KavioFolder.h"

namespace kavio {

class KavioComputerFolder;
using KavioComputerFolderRef = std::shared_ptr<KavioComputerFolder>;

// The Computer folder's icon: the shipped "KavioFilePicComputer.png", read on
// the first call and kept (draw from it, never on it); a drawn one when the
// file cannot be read.
Picture KavioFilePicComputer();

class KavioComputerFolder : public KavioFolder {
public:
    // The loader's five filter flags are copied (none: the defaults); they
    // play no part in the listing but a recursive one switches the reload on
    // change off. Raises NilObjectException when there is no boot volume.
    explicit KavioComputerFolder(const KavioFolderLoader* loader = nullptr);
    static KavioComputerFolderRef New(const KavioFolderLoader* loader = nullptr);
    // The path the folder of volumes is known by ("/Volumes").
    static FolderItem AnchorItem();
    // The item a new Computer folder stands on: AnchorItem when it exists,
    // else the boot volume. Asks the disk; the answer is kept for
    // KnownHomeItem.
    static FolderItem HomeItem();
    // HomeItem's last answer, asking nothing: the boot volume before the
    // first.
    static FolderItem KnownHomeItem();

    QString FullTypeName() const override { return QStringLiteral("KavioComputerFolder"); }
    // MC::Computer, whatever the item's name.
    QString DisplayName() const override;
    // Its name is not its path's: the same as DisplayName.
    QString LastKnownDisplayName() const override { return DisplayName(); }
    // True for the mount point of a listed volume.
    bool IsChild(const KavioFile& file) const override;
    // The volume order: a sort asks no volume (see Event_FolderChanged).
    bool KeepsItsOwnOrder() const override { return true; }
    // Moves and copies nothing: 3.
    int MoveFInto(const QList<FolderItem>& items) override;
    // Restores the item from the path and lists the volumes. An archived item
    // that is gone (a "/Volumes" of another machine) leaves the folder on its
    // own item, so the volumes are still listed. Under a ListingDeferred the
    // archived path is taken as it stands, asking no disk.
    void InitWithArchive(const QByteArray& archive) override;

protected:
    void PrepareOnWorker() override;
    using KavioFile::Icon;
    Picture Icon();
    // A replacement of the contents is followed by a fresh read of the volumes.
    void Event_FolderChanged() override;
};

} // namespace kavio
