// KavioDesktopFolder: the folder kind for the user's Desktop. It lists the
// Desktop's own items followed by the mounted volumes (through a
// KavioDesktopFolderLoader that copies the filters of the loader it is given),
// is named like the Desktop, and counts volume roots and the trash among its
// children. Archived as class 1001.
//
// The Desktop is the XDG desktop folder; where there is none, the home folder,
// as the desktops themselves do.
#pragma once

#include "model/KavioFolder.h"

namespace kavio {

class KavioDesktopFolder;
using KavioDesktopFolderRef = std::shared_ptr<KavioDesktopFolder>;

class KavioDesktopFolder : public KavioFolder {
public:
    // On the Desktop with a default loader's filters.
    KavioDesktopFolder();
    // On the Desktop with a copy of the loader's filters (defaults for null).
    // The given loader itself is not kept.
    explicit KavioDesktopFolder(const KavioFolderLoader* loader);

    static KavioDesktopFolderRef New(const KavioFolderLoader* loader = nullptr);
    // The Desktop folder item, asked anew on every call.
    static FolderItem DesktopFolderItem();
    // The last answer of DesktopFolderItem on any thread (asked when there
    // is none yet for the present Desktop and home paths; on the main
    // thread, which asks the disk nothing, the Desktop by its path alone
    // then, while a worker asks).
    static FolderItem KnownDesktopFolderItem();
    // Whether the item may be the Desktop, by its path alone (the XDG
    // desktop folder or the home folder): no call on the disk, so that a
    // folder elsewhere is told apart without one.
    static bool MayBeDesktop(const FolderItem& item);

    QString FullTypeName() const override { return QStringLiteral("KavioDesktopFolder"); }

    // The Desktop's name, asked anew on every call (as last known on the
    // main thread).
    QString DisplayName() const override;
    // Its name is not its path's: the same as DisplayName.
    QString LastKnownDisplayName() const override { return DisplayName(); }
    // True for a file directly on the Desktop, for the root or the mount
    // point of a mounted volume, and for the trash folder object; false for a
    // file that no longer exists. Never raises.
    bool IsChild(const KavioFile& file) const override;

protected:
    void Event_FolderChanged() override {}
};

} // namespace kavio
