// ItemFile: a whole settings document or list file reached by its item, the
// bytes of its path, so that a name that is not UTF-8 reads and replaces the
// very file it names and never makes another one at its decoded name.
//
// Reading takes regular files only (a FIFO or a device never blocks the
// caller). Writing goes through SafeSave, whose rules it keeps: a whole new
// file or the old one, never half of one, keeping the target's permission
// bits and user attributes; a name that text cannot reach is written by the
// bytes of its path.
//
// Threads: any thread; one caller per file at a time.
#pragma once

#include "runtime/FolderItem.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

namespace kavio::ItemFile {

// Reads the whole file into *contents. 0 when read; else the errno value:
// ENOENT when nothing is there (a link leading nowhere included), EISDIR or
// EINVAL for a folder or another kind of item, or what the system answered.
int Read(const FolderItem& file, QByteArray* contents);

// Replaces the file (the file a link leads to) with the bytes, or makes it.
// True when the new file is in place; on failure the old file, if any, is
// untouched and *error (when given) says why.
bool WriteAtomically(const FolderItem& file, const QByteArray& bytes, QString* error = nullptr);

} // namespace kavio::ItemFile
