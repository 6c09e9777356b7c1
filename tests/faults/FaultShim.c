/* FaultShim: a shared library loaded with LD_PRELOAD that makes the n-th
 * write-path call under chosen folders fail, as a disk does when it fills up
 * (ENOSPC) or breaks (EIO). The calls counted, whatever thread makes them:
 * opening a file for writing, each write into such a file (write, pwrite,
 * writev, copy_file_range, sendfile, ftruncate, fallocate), fsync and
 * fdatasync (of such a file, or of a folder under the folders), syncfs, the
 * close of such a file, rename, link, symlink, unlink, rmdir and mkdir. A
 * call is under a folder when the item it creates, changes or removes is
 * there (its folder's real path is), whichever way the path was given
 * (relative, through a folder's descriptor, through /proc/self/fd).
 *
 * A failed call does nothing and answers -1 with the chosen errno, except
 * close, which closes the descriptor and then reports the error, as the
 * kernel does for a write it could not make at the end. Only the n-th call
 * fails ("once"); with "sticky" every call from the n-th on that puts data
 * on the disk (write, copy_file_range, ftruncate, fallocate) fails too, as
 * a full disk stays full while names are still made, renamed and removed
 * (they take no blocks), and the n-th itself, when it moves data (write,
 * pwrite, copy_file_range), moves half of it and answers so, as the write
 * that fills a disk does.
 *
 * Set from the environment when loaded (KAVIO_FAULT_FOLDERS, colon
 * separated; KAVIO_FAULT_NTH; KAVIO_FAULT_ERRNO: ENOSPC, EIO or a number;
 * KAVIO_FAULT_STICKY=1; KAVIO_FAULT_TRACE=1 lists every call counted on
 * stderr), or by the program through the functions at the end
 * (found with dlsym), which a test uses to run an operation again for every
 * n, or to record the calls of a run in their order. Thread-safe: one mutex
 * guards the counter, the record and the descriptors' marks.
 */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>

#define MAX_FOLDERS 8
#define MAX_FDS 65536

static pthread_mutex_t g_lock = PTHREAD_MUTEX_INITIALIZER;
static char g_folders[MAX_FOLDERS][PATH_MAX];
static int g_folderCount;
static long g_nth;        /* 0: never fail */
static long g_calls;      /* counted calls since armed */
static int g_errno = ENOSPC;
static int g_sticky;
static long g_failures;   /* calls failed since armed */
static char g_first[PATH_MAX + 64]; /* the first call failed */
static int g_trace;       /* KAVIO_FAULT_TRACE=1: each counted call on stderr */
/* Descriptors of files under the folders opened for writing. */
static unsigned char g_tracked[MAX_FDS];
/* While recording: every counted call, in order ("rename /a -> /b"). */
static int g_recording;
static char** g_record;
static long g_recordCount, g_recordRoom;

#define REAL(name) \
    static __typeof__(name)* real_##name; \
    if (!real_##name) real_##name = (__typeof__(name)*)dlsym(RTLD_NEXT, #name)

/* ---- paths */

/* a, then b (with `between` between them, when not 0) into out; 0 when too
 * long. */
static int Join(char* out, size_t size, const char* a, const char* b, char between) {
    const size_t la = strlen(a), lb = strlen(b);
    if (la + (between ? 1 : 0) + lb + 1 > size) return 0;
    memmove(out, a, la);
    size_t at = la;
    if (between) out[at++] = between;
    memcpy(out + at, b, lb);
    out[at + lb] = 0;
    return 1;
}

/* The path of an open descriptor; 0 when it has none. */
static int FdPath(int fd, char* out, size_t size) {
    char link[64];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    ssize_t n = readlink(link, out, size - 1);
    if (n <= 0) return 0;
    out[n] = 0;
    return 1;
}

/* `path` made absolute against `dirfd`, with a leading /proc/self/fd/N put
 * as the folder N is open on. */
static int Absolute(int dirfd, const char* path, char* out, size_t size) {
    if (!path) return 0;
    if (strncmp(path, "/proc/self/fd/", 14) == 0) {
        char* end = NULL;
        long fd = strtol(path + 14, &end, 10);
        if (end == path + 14 || (*end != '/' && *end != 0)) return 0;
        char base[PATH_MAX];
        if (!FdPath((int)fd, base, sizeof base)) return 0;
        return Join(out, size, base, end, 0);
    }
    if (path[0] == '/') return Join(out, size, path, "", 0);
    char base[PATH_MAX];
    if (dirfd == AT_FDCWD) {
        if (!getcwd(base, sizeof base)) return 0;
    } else if (!FdPath(dirfd, base, sizeof base)) {
        return 0;
    }
    return Join(out, size, base, path, '/');
}

/* The real path of the folder that holds the item, then its name: a link
 * that is the item itself is not followed. */
static void Resolved(const char* abs, char* out, size_t size) {
    char copy[PATH_MAX];
    if (!Join(copy, sizeof copy, abs, "", 0)) copy[0] = 0;
    size_t len = strlen(copy);
    while (len > 1 && copy[len - 1] == '/') copy[--len] = 0;
    char* slash = strrchr(copy, '/');
    if (!slash) {
        if (!Join(out, size, copy, "", 0)) out[0] = 0;
        return;
    }
    const char* name = slash + 1;
    *slash = 0;
    char parent[PATH_MAX];
    const char* folder = realpath(copy[0] ? copy : "/", parent) ? parent : copy;
    if (!Join(out, size, strcmp(folder, "/") == 0 ? "" : folder, name, '/')) out[0] = 0;
}

static int UnderResolved(const char* resolved) {
    for (int i = 0; i < g_folderCount; ++i) {
        size_t n = strlen(g_folders[i]);
        if (strncmp(resolved, g_folders[i], n) == 0 && (resolved[n] == '/' || resolved[n] == 0)) return 1;
    }
    return 0;
}

/* Whether the item at dirfd/path is under one of the folders; its resolved
 * path in `out` (for the record of the call failed). */
static int Under(int dirfd, const char* path, char* out, size_t size) {
    out[0] = 0;
    if (g_folderCount == 0 || g_nth <= 0) return 0;
    char abs[PATH_MAX];
    if (!Absolute(dirfd, path, abs, sizeof abs)) return 0;
    Resolved(abs, out, size);
    return UnderResolved(out);
}

static int FdUnder(int fd, char* out, size_t size) {
    out[0] = 0;
    if (g_folderCount == 0 || g_nth <= 0) return 0;
    if (!FdPath(fd, out, size)) return 0;
    return UnderResolved(out);
}

/* ---- the counter */

/* Counts one call: 0 when it goes ahead, 1 when it is to fail (errno is
 * then set), 2 when it is to be cut short (a write on a disk that fills up
 * takes what room is left, and the next one fails). `takesRoom`: the call
 * puts data on the disk (sticky failures); `canShorten`: it moves bytes. */
static int Fails(const char* call, const char* what, int takesRoom, int canShorten) {
    pthread_mutex_lock(&g_lock);
    int fail = 0;
    if (g_nth > 0) {
        ++g_calls;
        if (g_trace) fprintf(stderr, "fault-shim: %ld %s %s\n", g_calls, call, what ? what : "");
        if (g_recording) {
            if (g_recordCount == g_recordRoom) {
                long room = g_recordRoom ? g_recordRoom * 2 : 256;
                char** grown = (char**)realloc(g_record, (size_t)room * sizeof *grown);
                if (grown) {
                    g_record = grown;
                    g_recordRoom = room;
                }
            }
            char line[PATH_MAX * 2 + 64];
            if (g_recordCount < g_recordRoom && Join(line, sizeof line, call, what ? what : "", ' '))
                g_record[g_recordCount++] = strdup(line);
        }
        if (g_calls == g_nth || (g_sticky && g_calls > g_nth && takesRoom)) fail = 1;
        if (fail && g_sticky && g_calls == g_nth && canShorten) fail = 2;
        if (fail) {
            if (g_failures++ == 0 && !Join(g_first, sizeof g_first, fail == 2 ? "(cut short)" : call, what ? what : "", ' '))
                g_first[0] = 0;
        }
    }
    const int err = g_errno;
    pthread_mutex_unlock(&g_lock);
    if (fail == 1) errno = err;
    return fail;
}

static int Tracked(int fd) {
    if (fd < 0 || fd >= MAX_FDS) return 0;
    pthread_mutex_lock(&g_lock);
    int t = g_tracked[fd];
    pthread_mutex_unlock(&g_lock);
    return t;
}

static void Track(int fd, int on) {
    if (fd < 0 || fd >= MAX_FDS) return;
    pthread_mutex_lock(&g_lock);
    g_tracked[fd] = (unsigned char)on;
    pthread_mutex_unlock(&g_lock);
}

static int Writes(int flags) { return (flags & (O_WRONLY | O_RDWR | O_CREAT | O_TRUNC | O_APPEND)) != 0; }

/* For a call that moves `*count` bytes (NULL for none): true when it is to
 * fail; a call cut short goes ahead with half its bytes. */
static int FdFails(const char* call, int fd, int takesRoom, size_t* count) {
    if (!Tracked(fd)) return 0;
    char path[PATH_MAX];
    if (!FdPath(fd, path, sizeof path)) path[0] = 0;
    const int fail = Fails(call, path, takesRoom, count && *count > 1);
    if (fail == 2) {
        *count /= 2;
        return 0;
    }
    return fail;
}

/* ---- opening */

static int OpenAt(int dirfd, const char* path, int flags, mode_t mode, const char* call) {
    REAL(openat);
    char where[PATH_MAX];
    const int counted = Writes(flags) && Under(dirfd, path, where, sizeof where);
    if (counted && Fails(call, where, 0, 0)) return -1;
    const int fd = real_openat(dirfd, path, flags, mode);
    if (fd >= 0) Track(fd, counted);
    return fd;
}

static mode_t ModeOf(int flags, va_list args) {
    return (flags & (O_CREAT | O_TMPFILE)) ? (mode_t)va_arg(args, int) : 0;
}

int open(const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    mode_t mode = ModeOf(flags, args);
    va_end(args);
    return OpenAt(AT_FDCWD, path, flags, mode, "open");
}

int open64(const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    mode_t mode = ModeOf(flags, args);
    va_end(args);
    return OpenAt(AT_FDCWD, path, flags, mode, "open");
}

int openat(int dirfd, const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    mode_t mode = ModeOf(flags, args);
    va_end(args);
    return OpenAt(dirfd, path, flags, mode, "openat");
}

int openat64(int dirfd, const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    mode_t mode = ModeOf(flags, args);
    va_end(args);
    return OpenAt(dirfd, path, flags, mode, "openat");
}

/* The checked forms the compiler puts in with _FORTIFY_SOURCE. */
int __open_2(const char* path, int flags) { return OpenAt(AT_FDCWD, path, flags, 0, "open"); }
int __open64_2(const char* path, int flags) { return OpenAt(AT_FDCWD, path, flags, 0, "open"); }
int __openat_2(int dirfd, const char* path, int flags) { return OpenAt(dirfd, path, flags, 0, "openat"); }
int __openat64_2(int dirfd, const char* path, int flags) { return OpenAt(dirfd, path, flags, 0, "openat"); }

int creat(const char* path, mode_t mode) {
    return OpenAt(AT_FDCWD, path, O_CREAT | O_WRONLY | O_TRUNC, mode, "creat");
}
int creat64(const char* path, mode_t mode) {
    return OpenAt(AT_FDCWD, path, O_CREAT | O_WRONLY | O_TRUNC, mode, "creat");
}

/* ---- writing */

ssize_t write(int fd, const void* buffer, size_t count) {
    REAL(write);
    if (FdFails("write", fd, 1, &count)) return -1;
    return real_write(fd, buffer, count);
}

ssize_t pwrite(int fd, const void* buffer, size_t count, off_t offset) {
    REAL(pwrite);
    if (FdFails("pwrite", fd, 1, &count)) return -1;
    return real_pwrite(fd, buffer, count, offset);
}

ssize_t pwrite64(int fd, const void* buffer, size_t count, off64_t offset) {
    REAL(pwrite64);
    if (FdFails("pwrite", fd, 1, &count)) return -1;
    return real_pwrite64(fd, buffer, count, offset);
}

ssize_t writev(int fd, const struct iovec* iov, int count) {
    REAL(writev);
    if (FdFails("writev", fd, 1, NULL)) return -1;
    return real_writev(fd, iov, count);
}

ssize_t pwritev(int fd, const struct iovec* iov, int count, off_t offset) {
    REAL(pwritev);
    if (FdFails("pwritev", fd, 1, NULL)) return -1;
    return real_pwritev(fd, iov, count, offset);
}

ssize_t copy_file_range(int in, off64_t* inOffset, int out, off64_t* outOffset, size_t length, unsigned flags) {
    REAL(copy_file_range);
    if (FdFails("copy_file_range", out, 1, &length)) return -1;
    return real_copy_file_range(in, inOffset, out, outOffset, length, flags);
}

ssize_t sendfile(int out, int in, off_t* offset, size_t count) {
    REAL(sendfile);
    if (FdFails("sendfile", out, 1, NULL)) return -1;
    return real_sendfile(out, in, offset, count);
}

ssize_t sendfile64(int out, int in, off64_t* offset, size_t count) {
    REAL(sendfile64);
    if (FdFails("sendfile", out, 1, NULL)) return -1;
    return real_sendfile64(out, in, offset, count);
}

int ftruncate(int fd, off_t length) {
    REAL(ftruncate);
    if (FdFails("ftruncate", fd, 1, NULL)) return -1;
    return real_ftruncate(fd, length);
}

int ftruncate64(int fd, off64_t length) {
    REAL(ftruncate64);
    if (FdFails("ftruncate", fd, 1, NULL)) return -1;
    return real_ftruncate64(fd, length);
}

int fallocate(int fd, int mode, off_t offset, off_t length) {
    REAL(fallocate);
    if (FdFails("fallocate", fd, 1, NULL)) return -1;
    return real_fallocate(fd, mode, offset, length);
}

int fallocate64(int fd, int mode, off64_t offset, off64_t length) {
    REAL(fallocate64);
    if (FdFails("fallocate", fd, 1, NULL)) return -1;
    return real_fallocate64(fd, mode, offset, length);
}

/* ---- syncing and closing */

static int SyncFails(const char* call, int fd) {
    if (Tracked(fd)) return FdFails(call, fd, 0, NULL);
    char path[PATH_MAX];
    if (!FdUnder(fd, path, sizeof path)) return 0;
    struct stat st;
    /* A folder's descriptor: its new entries made durable. */
    if (fstat(fd, &st) != 0 || !S_ISDIR(st.st_mode)) return 0;
    return Fails(call, path, 0, 0);
}

int fsync(int fd) {
    REAL(fsync);
    if (SyncFails("fsync", fd)) return -1;
    return real_fsync(fd);
}

int fdatasync(int fd) {
    REAL(fdatasync);
    if (SyncFails("fdatasync", fd)) return -1;
    return real_fdatasync(fd);
}

int syncfs(int fd) {
    REAL(syncfs);
    char path[PATH_MAX];
    if (FdUnder(fd, path, sizeof path) && Fails("syncfs", path, 0, 0)) return -1;
    return real_syncfs(fd);
}

int close(int fd) {
    REAL(close);
    if (!Tracked(fd)) return real_close(fd);
    char path[PATH_MAX];
    if (!FdPath(fd, path, sizeof path)) path[0] = 0;
    Track(fd, 0);
    const int fail = Fails("close", path, 0, 0);
    const int saved = errno;
    const int result = real_close(fd);
    if (fail) {
        errno = saved;
        return -1;
    }
    return result;
}

/* ---- names */

static int NameFails(const char* call, int dirfd, const char* path, int takesRoom) {
    char where[PATH_MAX];
    return Under(dirfd, path, where, sizeof where) && Fails(call, where, takesRoom, 0);
}

static int TwoNamesFail(const char* call, int fromDir, const char* from, int toDir, const char* to, int takesRoom) {
    char a[PATH_MAX], b[PATH_MAX];
    const int ua = Under(fromDir, from, a, sizeof a);
    const int ub = Under(toDir, to, b, sizeof b);
    if (!ua && !ub) return 0;
    char what[2 * PATH_MAX + 8];
    if (!Join(what, sizeof what, a, " ->", 0) || !Join(what, sizeof what, what, b, ' ')) what[0] = 0;
    return Fails(call, what, takesRoom, 0);
}

int rename(const char* from, const char* to) {
    REAL(rename);
    if (TwoNamesFail("rename", AT_FDCWD, from, AT_FDCWD, to, 0)) return -1;
    return real_rename(from, to);
}

int renameat(int fromDir, const char* from, int toDir, const char* to) {
    REAL(renameat);
    if (TwoNamesFail("renameat", fromDir, from, toDir, to, 0)) return -1;
    return real_renameat(fromDir, from, toDir, to);
}

int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned flags) {
    REAL(renameat2);
    if (TwoNamesFail("renameat2", fromDir, from, toDir, to, 0)) return -1;
    return real_renameat2(fromDir, from, toDir, to, flags);
}

int link(const char* from, const char* to) {
    REAL(link);
    if (NameFails("link", AT_FDCWD, to, 0)) return -1;
    return real_link(from, to);
}

int linkat(int fromDir, const char* from, int toDir, const char* to, int flags) {
    REAL(linkat);
    if (NameFails("linkat", toDir, to, 0)) return -1;
    return real_linkat(fromDir, from, toDir, to, flags);
}

int symlink(const char* target, const char* path) {
    REAL(symlink);
    if (NameFails("symlink", AT_FDCWD, path, 0)) return -1;
    return real_symlink(target, path);
}

int symlinkat(const char* target, int dirfd, const char* path) {
    REAL(symlinkat);
    if (NameFails("symlinkat", dirfd, path, 0)) return -1;
    return real_symlinkat(target, dirfd, path);
}

int unlink(const char* path) {
    REAL(unlink);
    if (NameFails("unlink", AT_FDCWD, path, 0)) return -1;
    return real_unlink(path);
}

int unlinkat(int dirfd, const char* path, int flags) {
    REAL(unlinkat);
    if (NameFails("unlinkat", dirfd, path, 0)) return -1;
    return real_unlinkat(dirfd, path, flags);
}

int rmdir(const char* path) {
    REAL(rmdir);
    if (NameFails("rmdir", AT_FDCWD, path, 0)) return -1;
    return real_rmdir(path);
}

int remove(const char* path) {
    REAL(remove);
    if (NameFails("remove", AT_FDCWD, path, 0)) return -1;
    return real_remove(path);
}

int mkdir(const char* path, mode_t mode) {
    REAL(mkdir);
    if (NameFails("mkdir", AT_FDCWD, path, 0)) return -1;
    return real_mkdir(path, mode);
}

int mkdirat(int dirfd, const char* path, mode_t mode) {
    REAL(mkdirat);
    if (NameFails("mkdirat", dirfd, path, 0)) return -1;
    return real_mkdirat(dirfd, path, mode);
}

/* ---- control */

/* Sets the folders (colon separated; each is taken by its real path), the
 * n-th call to fail (0: none, and nothing counted) and the errno; `sticky`:
 * every call from the n-th on that takes room fails too. The count starts
 * afresh. */
void kavio_fault_arm(const char* folders, long nth, int err, int sticky) {
    pthread_mutex_lock(&g_lock);
    g_folderCount = 0;
    const char* p = folders ? folders : "";
    while (*p && g_folderCount < MAX_FOLDERS) {
        const char* end = strchr(p, ':');
        size_t n = end ? (size_t)(end - p) : strlen(p);
        char one[PATH_MAX];
        if (n > 0 && n < sizeof one) {
            memcpy(one, p, n);
            one[n] = 0;
            if (!realpath(one, g_folders[g_folderCount])) memcpy(g_folders[g_folderCount], one, n + 1);
            ++g_folderCount;
        }
        p = end ? end + 1 : p + n;
    }
    g_nth = nth;
    g_errno = err;
    g_sticky = sticky;
    g_calls = 0;
    g_failures = 0;
    g_first[0] = 0;
    pthread_mutex_unlock(&g_lock);
}

/* Starts (on: 1) or stops recording every counted call; starting forgets
 * what was recorded before. */
void kavio_fault_record(int on) {
    pthread_mutex_lock(&g_lock);
    if (on) {
        for (long i = 0; i < g_recordCount; ++i) free(g_record[i]);
        g_recordCount = 0;
    }
    g_recording = on;
    pthread_mutex_unlock(&g_lock);
}

long kavio_fault_recorded_count(void) {
    pthread_mutex_lock(&g_lock);
    long n = g_recordCount;
    pthread_mutex_unlock(&g_lock);
    return n;
}

/* The i-th call recorded, copied into `out` (empty past the end). */
void kavio_fault_recorded(long i, char* out, size_t size) {
    pthread_mutex_lock(&g_lock);
    if (size > 0 && !(i >= 0 && i < g_recordCount && Join(out, size, g_record[i], "", 0))) out[0] = 0;
    pthread_mutex_unlock(&g_lock);
}

/* Counting only: every call is counted, none fails. */
void kavio_fault_count_only(const char* folders) { kavio_fault_arm(folders, LONG_MAX, 0, 0); }

void kavio_fault_disarm(void) {
    pthread_mutex_lock(&g_lock);
    g_nth = 0;
    pthread_mutex_unlock(&g_lock);
}

long kavio_fault_calls(void) {
    pthread_mutex_lock(&g_lock);
    long n = g_calls;
    pthread_mutex_unlock(&g_lock);
    return n;
}

long kavio_fault_failures(void) {
    pthread_mutex_lock(&g_lock);
    long n = g_failures;
    pthread_mutex_unlock(&g_lock);
    return n;
}

/* The first call that was made to fail, "rename /a -> /b"; empty when none.
 * Copied into `out`. */
void kavio_fault_first(char* out, size_t size) {
    pthread_mutex_lock(&g_lock);
    if (size > 0 && !Join(out, size, g_first, "", 0)) out[0] = 0;
    pthread_mutex_unlock(&g_lock);
}

__attribute__((constructor)) static void FromEnvironment(void) {
    const char* trace = getenv("KAVIO_FAULT_TRACE");
    g_trace = trace && strcmp(trace, "1") == 0;
    const char* folders = getenv("KAVIO_FAULT_FOLDERS");
    const char* nth = getenv("KAVIO_FAULT_NTH");
    if (!folders || !nth) return;
    const char* name = getenv("KAVIO_FAULT_ERRNO");
    int err = ENOSPC;
    if (name && strcmp(name, "EIO") == 0) err = EIO;
    else if (name && strcmp(name, "ENOSPC") != 0 && atoi(name) > 0) err = atoi(name);
    const char* sticky = getenv("KAVIO_FAULT_STICKY");
    kavio_fault_arm(folders, atol(nth), err, sticky && strcmp(sticky, "1") == 0);
}
