// SaveEnd: how a queued save of a picture-viewer tab ended: the file it
// wrote, or why it wrote none. Made by the tab's save task on its worker,
// read on the main thread. A plain value.
#pragma once

#include "runtime/FolderItem.h"
#include "runtime/files/FileIdentity.h"

#include <QtCore/QString>

namespace kavio {

struct SaveEnd {
    enum class Failure {
        None,          // written
        Quiet,         // nothing to tell: the user cancelled the choice of another place, or the save was cancelled
        ChangedOnDisk, // not written: the target is no longer the file the picture was read from (or last saved
                       // to); another program replaced or rewrote it
        UnwritableType, // not written: the picture writer cannot write the target's format (GIF)
        WriteFailed,   // the write failed; the old file is as it was
        Refused,       // not written: the file or its folder refuses the change (locked, not writable, the
                       // sticky rule), as read on the save's worker; `fileRefused` says which
        Gone,          // not written: nothing stands at the target any more (moved or deleted by another program)
    };
    Failure failure = Failure::Quiet;
    FolderItem target;  // the file the save was to write
    FolderItem written; // the file written; nil unless written
    int err = 0;        // WriteFailed: the errno value of the failed system call; 0 when none failed
    QString why;        // WriteFailed: the writer's own words
    FileIdentity found; // ChangedOnDisk: the file the save's worker found at the target
    bool fileRefused = false; // WriteFailed, Refused: the file itself refused to be replaced, not its folder
};

} // namespace kavio
