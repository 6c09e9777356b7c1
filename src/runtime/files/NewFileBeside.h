// NewFileBeside: the temporary file a write makes beside the file it is to
// replace, so that the old file stays whole until the new one takes its name
// (a rename in the same folder). And the file a write to a path replaces.
//
// Threads: any thread.
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>

namespace kavio::files {

// A new file of ours in `folder`, named prefix, a random part, then suffix
// (".kavio-save-k3x9…"), made exclusively and never through a link, open
// for writing (close-on-exec, mode 0666 less the umask): its descriptor, and
// its path in `path`. -1 with errno set when none could be made (EEXIST once
// 100 names were found taken).
int NewFileIn(const QByteArray& folder, const char* prefix, const char* suffix, QByteArray* path);
// The same in the folder of `target`.
int NewFileBeside(const QByteArray& target, const char* prefix, const char* suffix, QByteArray* path);

// Makes a rename to `path` last: syncs the folder that holds it, so that
// after a crash the name leads to the new file, not to the old one or none.
// 0, or the errno. The new file has its name whatever this answers: a
// failure here is no failure of the write (nothing was lost, the file holds
// what was written), so callers go on.
int SyncFolderOf(const QByteArray& path);
// The same for the folder open as `folderFd`.
int SyncFolder(int folderFd);

// The file a write to `path` replaces: a link is written through to the file
// it leads to (a link leading nowhere to the name it gives), as a plain write
// would; a chain of links deeper than 64 is left as named.
QString WriteTarget(const QString& path);

} // namespace kavio::files
