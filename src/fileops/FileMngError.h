// The file-manager error codes: the one integer in which copy and move (and
// the backup and move tasks) report their outcome, the translation of the
// runtime's file error codes and of the engine's errno values into them, and
// the text for a full disk.
//
//   0 success, 1 item not found, 2 invalid parameter, 4 an item exists at the
//   destination, 6 locked or not writable, 7 source and destination are the
//   same item, 8 the destination lies inside the source, 10 a folder onto a
//   file, 11 the destination's disk or the user's quota is full, 12 a move
//   across disks copied an item but (part of) its source stayed, changed
//   since its copy or not deletable, 13 an item moved out of the Trash
//   whose entry there could not be removed, 999 cancelled by the user, 1000
//   unexpected failure.
//
// A full disk has a code of its own so that the user is told so, not that
// the folder is locked; what was half copied is already gone (CopyEngine).
// Pure functions; any thread.
#pragma once

#include <QtCore/QString>

namespace kavio::FileMngError {

enum Code : int {
    Success = 0,
    NotFound = 1,
    InvalidParam = 2,
    Exists = 4,
    Locked = 6,
    SameItem = 7,
    InsideSource = 8,
    FolderOntoFile = 10,
    VolumeFull = 11,
    SourceLeft = 12,
    TrashEntryLeft = 13,
    Cancelled = 999,
    Unexpected = 1000,
};

// The runtime's file error code (FileErrors): 0 gives 0; 100 and 101 give 1;
// 102 and 104 give 6; 105 gives 2; 103 and every other value give 1000.
int FromRuntimeCode(int runtimeCode);

// An errno value of the copy engine: ENOSPC and EDQUOT give VolumeFull,
// ECANCELED gives Cancelled, anything else its runtime code's translation.
int FromErrno(int err);

// The detail text for VolumeFull, naming the destination folder.
QString VolumeFullText(const QString& destinationName);
// The detail text for SourceLeft, naming the source item.
QString SourceLeftText(const QString& sourceName);
// The detail text for TrashEntryLeft, naming the item moved.
QString TrashEntryLeftText(const QString& itemName);

} // namespace kavio::FileMngError
