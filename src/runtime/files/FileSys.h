// FileSys: the system calls of the copy and move engine, behind one small
// interface, so that tests can make any of them fail (a full disk after n
// bytes, a folder refusing new items, a rename across file systems) without
// a real full disk.
//
// Every call answers 0 or the errno value of the failure (never -1); values
// come back through the out-parameters. The default implementation, Real(),
// calls the kernel and retries on EINTR. A test subclass overrides the calls
// it wants to fail and forwards the rest to FileSys's own implementation.
//
// Threads: Real() is stateless and may be used from any thread; a subclass
// that counts calls guards its own counters.
#pragma once

#include <QtCore/QByteArray>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <sys/stat.h>
#include <sys/types.h>
#include <vector>

namespace kavio {

class FileSys {
public:
    virtual ~FileSys() = default;

    // The kernel's own calls. Never null, lives as long as the process.
    static FileSys& Real();

    virtual int OpenAt(int dirfd, const char* name, int flags, mode_t mode, int* fd);
    virtual int Close(int fd);
    // statx with STATX_BASIC_STATS; flags as statx takes them (AT_SYMLINK_NOFOLLOW,
    // AT_EMPTY_PATH with an empty name for the open file itself).
    virtual int StatAt(int dirfd, const char* name, int flags, struct statx* out);
    // The names of the open folder ("." and ".." left out), in listing order.
    // The folder's own descriptor stays open and keeps its position.
    virtual int ListFolder(int dirfd, std::vector<QByteArray>* names);

    virtual int MakeFolderAt(int dirfd, const char* name, mode_t mode);
    virtual int MakeLinkAt(const QByteArray& target, int dirfd, const char* name);
    virtual int ReadLinkAt(int dirfd, const char* name, QByteArray* target);
    // renameat2; flags as it takes them (RENAME_NOREPLACE).
    virtual int RenameAt(int fromDir, const char* from, int toDir, const char* to, unsigned flags);
    virtual int HardLinkAt(int fromDir, const char* from, int toDir, const char* to);
    // Gives the open file made without a name (O_TMPFILE) the name, never
    // replacing (EEXIST).
    virtual int LinkOpenFile(int fd, int toDir, const char* to);
    virtual int UnlinkAt(int dirfd, const char* name, int flags);

    // The whole file `in` shared into `out` (FICLONE), where the file system
    // can: EOPNOTSUPP, EXDEV or EINVAL where it cannot.
    virtual int CloneFile(int out, int in);
    // copy_file_range from the current offsets; *copied is 0 at the end.
    virtual int CopyRange(int in, int out, size_t length, size_t* copied);
    // Makes reads of the open file wait again (O_NONBLOCK off). A file read
    // without waiting makes copy_file_range several times slower.
    virtual int ClearNonBlocking(int fd);
    // Tells the kernel the file will be read from start to end (more read-ahead).
    virtual int AdviseSequential(int fd);
    virtual int Read(int fd, void* buffer, size_t length, size_t* got);
    virtual int Write(int fd, const void* buffer, size_t length, size_t* written);

    virtual int ChangeMode(int fd, mode_t mode);
    // futimens; an empty name with AT_EMPTY_PATH is not needed: a link's
    // times go through SetTimesAt with AT_SYMLINK_NOFOLLOW.
    virtual int SetTimes(int fd, const struct timespec times[2]);
    virtual int SetTimesAt(int dirfd, const char* name, const struct timespec times[2], int flags);

    // The extended attribute names of the open file, NUL-separated.
    virtual int ListAttributes(int fd, QByteArray* names);
    virtual int GetAttribute(int fd, const char* name, QByteArray* value);
    virtual int SetAttribute(int fd, const char* name, const QByteArray& value);

    // Flushes the whole file system that holds the open item.
    virtual int SyncFileSystem(int fd);
};

} // namespace kavio
