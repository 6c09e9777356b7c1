// NewFile: the new file a write makes in the folder of the file it is to
// replace (or beside which it is to appear), so that the old file stays
// whole until the new one takes its name in one step. And the file a write
// to a path replaces.
//
// A killed run leaves nothing of it behind. Where the file system makes
// files without a name (Linux's O_TMPFILE), the new file has none while it
// is written: a process that dies meanwhile leaves nothing, and the file
// takes its name by a link once it is whole (a name that is taken is
// replaced through a temporary name that lives for one rename). Elsewhere
// it is written under a temporary name (TemporaryName), which the next
// start recognises as this process's and removes once the process is gone
// (Leftovers.h); the folder is recorded for that before the name is made.
//
// Threads: any thread; one NewFile is used by one thread at a time.
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>

namespace kavio::files {

// A name for an item of this process's own that is to go again (a file
// being written, a copy being filled): prefix, this process's tag
// (Leftovers::Tag), '-', a random part, then suffix
// (".kavio-save-3k9x…-k3x9ab12"). What a killed run leaves under such a
// name in a recorded folder is removed by a later start.
QByteArray TemporaryName(const char* prefix, const char* suffix = "");

class NewFile {
public:
    NewFile() = default;
    // Discards a file that did not take its name.
    ~NewFile();
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;

    // Makes a new, empty file of ours in `folder`, open for reading and
    // writing (close-on-exec, mode 0666 less the umask), never through a
    // link: without a name where the file system can, else under
    // TemporaryName(prefix, suffix), made exclusively. 0, or the errno
    // value (EEXIST once 100 names were found taken).
    int OpenIn(const QByteArray& folder, const char* prefix, const char* suffix = "");
    // The same in the folder of `target`, whose name Replace gives it.
    int OpenBeside(const QByteArray& target, const char* prefix, const char* suffix = "");

    // The open file (-1 once it has its name, or when none was made).
    int Fd() const { return fd_; }
    // Whether the file has no name (O_TMPFILE).
    bool Unnamed() const { return fd_ >= 0 && tempName_.isEmpty(); }
    // A path by which another part of the program may open the file (a
    // printer writing its output there): its temporary name, or for a file
    // without a name the link to it in /proc/self/fd.
    QByteArray Path() const;

    // Puts what was written on the disk (fsync): 0, or the errno value.
    int Sync();

    enum class Durable { Yes, No };
    // Gives the file the target's name (OpenBeside), in place of whatever
    // has it, in one step. Durable::Yes: the file is synced first (unless
    // Sync already did it) and its folder after, so that after a crash the
    // name leads to the new file, not to the old one or none; the folder's
    // sync failing is no failure (the file has its name and holds what was
    // written). 0: the file is no longer ours (closed). Otherwise the errno
    // value, the target untouched and the file still ours.
    int Replace(Durable durable = Durable::Yes);
    // Gives the file `name` in its folder only while no item has it:
    // EEXIST, and the file stays ours to be given another name. As Replace
    // otherwise.
    int Place(const QByteArray& name, Durable durable = Durable::Yes);
    // Removes the file (closed, its temporary name unlinked).
    void Discard();

private:
    int Open(const char* prefix, const char* suffix);
    // Closes the descriptor of a file with a temporary name: 0, or the
    // close's own error (a write that failed late).
    int CloseNamed();
    int Finish(Durable durable);

    int folderFd_ = -1;
    int fd_ = -1;
    QByteArray targetName_;
    QByteArray tempName_;  // empty for a file without a name
    QByteArray prefix_, suffix_;
    bool synced_ = false;
};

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

// While an object of this class lives, new files get temporary names (and
// the copy engine's copies of files too), as on a file system that makes no
// file without a name. For tests.
class ScopedNamedNewFiles {
public:
    ScopedNamedNewFiles();
    ~ScopedNamedNewFiles();
    ScopedNamedNewFiles(const ScopedNamedNewFiles&) = delete;
    ScopedNamedNewFiles& operator=(const ScopedNamedNewFiles&) = delete;
};

// Whether new files may be made without a name, as far as this process
// knows before trying: false while a ScopedNamedNewFiles lives, or where
// /proc/self/fd cannot be reached (a file without a name takes its name
// through it).
bool MayMakeUnnamed();
// Opens a file without a name in the folder open as `folderFd`: the
// descriptor, or -1 with errno; errno EOPNOTSUPP also where MayMakeUnnamed
// says no. Whether a failure means the file system makes none:
// UnnamedRefused(errno).
int OpenUnnamedAt(int folderFd, int flags, int mode);
bool UnnamedRefused(int err);
// Links the open file without a name to `name` in the folder open as
// `folderFd`, never replacing: 0, or the errno value (EEXIST for a taken
// name).
int LinkUnnamedAt(int fd, int folderFd, const char* name);

} // namespace kavio::files
