// ItemPermissions: what the system lets a user do with an item, decided from
// facts already read (the item's and its folder's kind, mode, owner, group
// and immutable attribute), never by asking the disk: a command's menu item
// follows the kernel's own rules without a file-system call of its own.
//
// The rules, as the kernel applies them:
// - making an item in a folder needs the folder's write and search
//   permission;
// - renaming an item, or moving it out of its folder (to the trash, to
//   another folder), needs the same of its folder and, where the folder has
//   the sticky bit (/tmp, a shared folder), that the user owns the item or
//   the folder; moving a folder into another folder also needs write
//   permission on that folder itself (its ".." changes);
// - a label or a comment (a user extended attribute) needs write permission
//   on the item itself, which must be a plain file or a folder (a link
//   carries none); a sticky folder's own also needs its owner. Owning an
//   item is not enough: the kernel asks for the write bit;
// - writing a file over (a save: a new file made beside it takes its name)
//   needs the folder's permission for making and removing, and the file's
//   own write permission: a file nobody may write is one its user locked;
// - an immutable item, or an item of an immutable folder, refuses all of
//   these.
// The superuser passes the sticky rule and searches any folder, but an item
// that nobody may write stays locked for it as well (PermissionBits).
//
// Facts that are not known (the folder of an item shown in a pick-up list)
// refuse nothing: the command then meets the system's own answer and tells
// it. What permission bits do not show (access control lists, a disk mounted
// read-only) is likewise the system's to answer.
//
// Pure functions of their arguments: any thread.
#pragma once

#include "runtime/FolderItem.h"
#include "runtime/files/PermissionBits.h"

#include <cstdint>

namespace kavio::ItemPermissions {

using Who = PermissionBits::Credentials;

// What the rules read of one item.
struct Facts {
    bool known = false;
    bool link = false;      // the entry is a symbolic link
    bool folder = false;    // a folder (the target's kind for a link whose facts were followed)
    bool plainFile = false; // a regular file (likewise)
    bool immutable = false;
    uint32_t mode = 0;
    uint32_t uid = 0;
    uint32_t gid = 0;
    uint32_t entryOwner = 0; // who owns the entry in its folder (a link's own owner)

    // From facts read either way (StatLinks::Keep or Follow); unknown for an
    // item that does not exist.
    static Facts Of(const FileStat& facts);
};

// Why the system refuses, by what refuses.
enum class Refusal {
    None,    // allowed (or not known)
    Folder,  // the folder (that holds the item) is locked or may not be changed by the user
    Sticky,  // the item is another user's, in a folder that lets only owners rename or remove
    Item,    // the item is locked, or the user may not write to it
    Link,    // a link carries no label or comment
    Special, // neither a file nor a folder: no label or comment either
};

// A new item in `folder` (New Folder, a pasted picture).
Refusal MakeIn(const Facts& folder, const Who& who);
// Renaming `item` in its `folder`.
Refusal Rename(const Facts& folder, const Facts& item, const Who& who);
// Moving `item` out of its `folder`: to the trash, or into another folder.
Refusal MoveOut(const Facts& folder, const Facts& item, const Who& who);
// A label or a comment on the item.
Refusal SetAttributes(const Facts& item, const Who& who);
// Writing the file `item` of `folder` over with a new one; an item that is
// not known is a new file, which needs only MakeIn.
Refusal Replace(const Facts& folder, const Facts& item, const Who& who);

} // namespace kavio::ItemPermissions
