// The desktop trash, as the freedesktop.org trash specification lays it out,
// so that the trash views of other desktops list what we trash and can put it
// back:
// - the home trash "$XDG_DATA_HOME/Trash" (default ~/.local/share/Trash) for
//   items on the file system that holds it;
// - for items on other mounted file systems, the trash at the top of that
//   file system: "$topdir/.Trash/$uid" when "$topdir/.Trash" is a real folder
//   with the sticky bit, else "$topdir/.Trash-$uid"; only on a file system
//   that keeps a trash (VolumeMng::TrashTops), whose trashes the program's
//   Trash lists: an item elsewhere has no trash.
// A trash folder, its "files/" and its "info/" are used only when they are
// real folders (lstat: no link) of the user's that nobody else may write
// into: on a shared disk another user may have made "$topdir/.Trash/$uid" or
// "$topdir/.Trash-$uid" first, to read or take what goes there. Such a
// "$uid" is passed over for "$topdir/.Trash-$uid"; such a ".Trash-$uid", or
// such a home trash, leaves the item without a trash (it stays where it is).
// Each trash holds "files/" (the items) and "info/" (one "NAME.trashinfo" per
// item with its original "Path=" and its "DeletionDate=").
//
// A name already used in the trash gives the free-name rule's next variant
// ("body_2.ext"). The info file is made first with an exclusive create, the
// item is then renamed without replacing anything: two programs trashing at
// once never take the same name, and a failed move leaves no info file.
#pragma once

#include "runtime/FolderItem.h"

#include <QtCore/QByteArray>
#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <memory>

namespace kavio::desktop {

// Where the trash learns on which file system an item lies. Replaced in tests.
class TrashVolumes {
public:
    virtual ~TrashVolumes() = default;
    // The device of the folder at `path` (following links); false when it
    // cannot be read.
    virtual bool DeviceOf(const QByteArray& path, uint64_t* device) const;
    // The mount point of the file system holding `canonicalPath` when that
    // file system keeps a trash (VolumeMng::TrashTops, the rule the Trash
    // lists by), else empty: nothing is trashed there.
    virtual QByteArray MountPointOf(const QByteArray& canonicalPath) const;
};

struct TrashResult {
    int error = 0;              // errno value; 0 when the item is in the trash
    FolderItem trashedItem;     // the item in "files/"
    FolderItem infoFile;        // its ".trashinfo"
    QString detail;             // what failed, for the log
    bool noFreeName = false;    // no name in the trash could be had for the item
};

// Moves one item to the trash that belongs to it.
TrashResult MoveToTrash(const FolderItem& item);

// Whether `item` has a trash to go to: 0 when the trash that belongs to it
// is there (made, with its files/ and info/, when missing), else the errno
// value of what failed (a volume whose top folder cannot take one, an item
// that holds the trash or lies in it). Nothing is moved.
int PrepareTrashFor(const FolderItem& item);

// The home trash folder (not created).
FolderItem HomeTrashFolder();

// The trash of the volume whose top folder is `top`, as MoveToTrash takes it
// (not created): "$top/.Trash/$uid" when ".Trash" is a real, sticky folder
// and that trash is there and the user's own (IsOwnTrash), else
// "$top/.Trash-$uid"; nil when that one is not the user's own either.
FolderItem VolumeTrashFolder(const FolderItem& top);

// Whether the trash folder (the one holding files/ and info/) may be read as
// the user's: it and its files/ and info/ are real folders of the user's that
// nobody else may write into, or are not there yet.
bool IsOwnTrash(const FolderItem& trash);

// The ".trashinfo" text for an item: `path` as the spec writes it (absolute
// for the home trash, relative to the top folder for a volume trash),
// percent-escaped; the date in local time without zone.
QByteArray TrashInfoText(const QByteArray& path, const QDateTime& deletionDate);

// Reads the trash entry (".trashinfo") at `path` by its bytes, without
// following a link at its end. False when it cannot be read or is longer than
// any real entry (64 KiB).
bool ReadTrashInfo(const QByteArray& path, QByteArray* text);

// The original path a trash entry's text names (the "Path=" of its
// "[Trash Info]" group, percent-decoded); empty when it names none.
QByteArray TrashInfoPath(const QByteArray& text);

// Makes a trash folder and the folders above it that are missing, by the
// folder's bytes, readable by the user only. 0 or the errno value.
int MakeTrashFolder(const FolderItem& folder);

// Keeps a trash's entries true after the program moved, renamed or deleted an
// item of its "files/" folder, so that no trash view lists an item that is
// not there. `former` is where the item was, `now` where it is (nil when it
// is gone or its place is not known):
// - renamed within that "files/" folder: the entry takes the new name, and
//   the last name of its "Path=" becomes the new one (the item goes back
//   under the name it has now); when the new entry's name is taken, nothing
//   changes;
// - no longer at `former` (moved out, deleted): the entry goes.
// Only the home trash and a volume's trash as laid out above count, only an
// entry of an item that is no longer at `former` changes, and the item
// itself is never touched. True when an entry was renamed or removed.
// An entry that could not be renamed or removed leaves its errno value in
// *failure (0 otherwise); one whose item is gone is removed when its trash
// is next read (RemoveStaleEntries).
bool TrashItemMoved(const FolderItem& former, const FolderItem& now = FolderItem(), int* failure = nullptr);

// When the trash whose "files/" folder is `filesFolder` is read, with the
// names found there (`listed`; an item not among them is looked up by
// itself): removes the entries whose items are not there, those that
// TrashItemMoved could not remove and those older than a minute (another
// program makes an entry just before it moves the item in). Only a trash as
// TrashItemMoved counts them. How many entries went.
int RemoveStaleEntries(const FolderItem& filesFolder, const QList<QByteArray>& listed);

// Whether `folder` is the "files/" folder of a trash (the home trash or a
// volume's, as TrashItemMoved counts them). Nothing is made there but by
// MoveToTrash: an item put there otherwise would have no entry.
bool IsTrashFiles(const FolderItem& folder);

// Whether `name` is taken in `folder` by a trash entry: when `folder` is a
// trash's "files/" (as TrashItemMoved counts them), a name is free only when
// it is free there and no entry "info/NAME.trashinfo" is there either (an
// entry that cannot be asked about counts as there). Renaming an item of the
// trash onto a free name keeps it with its own entry and takes no other's.
bool TrashEntryTaken(const FolderItem& folder, const QByteArray& name);

// Replaces the volume lookup (nullptr: the real one). For tests.
void SetTrashVolumes(std::shared_ptr<TrashVolumes> volumes);

} // namespace kavio::desktop
