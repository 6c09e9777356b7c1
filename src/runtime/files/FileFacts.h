// FileFacts: what the user set on a file, kept when the program writes
// another file in its place or as its new form.
//
// A save, a save over an existing file, a batch edit and an in-place format
// conversion replace the user's file with a new one (a new inode); an export
// writes a copy of it in another format. The new file would otherwise get
// the permissions of any new file (the umask's 0644), so a private picture
// (0600) would become readable by everyone. Before the new file takes its
// name it gets:
// - the permission bits of the original (set-user and set-group bits stay
//   behind: the new file belongs to whoever writes it);
// - where it replaces the original, also the original's user extended
//   attributes ("user.*": tags, comments, the hidden-extension flag, ...).
//   System attributes (security labels, access lists) belong to the new file.
//
// A part that cannot be carried (a file system without user attributes, an
// original that cannot be read) does not stop the write: it is noted through
// FileNotes and answered.
//
// Threads: any thread.
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <functional>
#include <sys/types.h>

namespace kavio {

class FileSys;

namespace FileFacts {

// The permission bits a new form of a file of `mode` takes.
mode_t KeptMode(uint32_t mode);

// Copies the user extended attributes of the open file `in` onto the open
// file `out`. An attribute removed meanwhile is skipped; `refused` hears of
// the others that could not be read or set (the name, the errno value), and
// of a list that cannot be read (an empty name).
void CopyUserAttributes(FileSys& sys, int in, int out,
                        const std::function<void(const QByteArray& name, int error)>& refused);

enum class What {
    Mode,              // a new form beside the original (an exported copy)
    ModeAndAttributes, // a file that takes the original's place
};

// Puts on the open file `out` what the file at `original` (a path, links
// followed) carries: see above. Nothing when there is no original. Answers 0,
// or the errno value of the first part not carried (each noted under
// `sender`).
int Keep(const QByteArray& original, int out, What what, const QString& sender, FileSys& sys);
int Keep(const QByteArray& original, int out, What what, const QString& sender);
// The same onto the file `name` in the open folder `dir` (AT_FDCWD: a path),
// a link there not followed; a file that cannot be opened is noted too.
int KeepAt(const QByteArray& original, int dir, const QByteArray& name, What what, const QString& sender,
           FileSys& sys);

} // namespace FileFacts
} // namespace kavio
