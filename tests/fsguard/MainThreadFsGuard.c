/* MainThreadFsGuard: linked into the program of a test build, it records
 * every file-system call the main thread makes on a user's file once the
 * program is up, so that the journeys can fail on it: a call on a disk that
 * hangs (a network share whose server is gone, a FUSE file system) would
 * freeze every window.
 *
 * The calls watched, as the C library's wrappers of the program and of the
 * libraries it loads (Qt, GLib, exiv2) make them: open and its kin (openat,
 * creat, fopen), stat and its kin (lstat, fstatat, statx, statfs, statvfs),
 * access, faccessat, opendir, readlink, realpath, the extended attributes'
 * reads (getxattr, listxattr), the changes of names (mkdir, rename, unlink,
 * rmdir, link, symlink), and on a descriptor opened on such a path: read,
 * pread, readdir, fstat, fgetxattr. A call made inside the C library by
 * another of its functions goes by unseen (nothing the program calls so
 * hides one: fopen and opendir are watched themselves).
 *
 * The paths that are no user's: the program's own settings, data and cache
 * (kavio under XDG_CONFIG_HOME, XDG_DATA_HOME and XDG_CACHE_HOME), its
 * shipped data (next to the program, or the source tree's data/), the
 * system's (/usr, /etc, /lib, /proc, /sys, /dev, /run, /var/lib, /var/cache,
 * the root folder itself), the runtime folder (XDG_RUNTIME_DIR: the socket
 * and the lock), the desktop's own files in the home that Qt, fontconfig
 * and GIO read (fonts, icons, MIME data, the applications' lists, Qt's
 * settings, the X authority and resources, the compose table, the list of
 * the user's folders that QStandardPaths reads), the folders the program
 * makes for itself while it runs and announces with kavio_fs_guard_own (its
 * private temporary folders of mode 0700, named after this process's own
 * tag: the undo steps' swap files), and
 * the paths KAVIO_FS_GUARD_ALLOW lists (colon separated: the journeys' probe). A path is judged as given, made
 * absolute without touching the disk (a link is not followed: resolving it
 * would itself call the disk the guard is there to keep away from).
 *
 * Nothing is watched unless KAVIO_FS_GUARD names the file the records go
 * to, and nothing is recorded before kavio_fs_guard_arm() (the program calls
 * it once its start has ended: what the start reads is exempt). Each
 * record is "call=<name> path=<path>", then the stack, a line a frame
 * ("  <module>+0x<offset> <symbol>", the offset from the module's base, for
 * addr2line), then "end". At most kMaxRecords records are written; a later
 * call of a stack already written is not written again. The file is written
 * with plain write(2) calls on a descriptor opened at arming: a journey
 * reads it after the program has ended.
 *
 * Thread-safe: only the main thread records, and it alone touches the
 * record state; the descriptors' marks are atomic bytes any thread sets.
 */
#define _GNU_SOURCE
#include <dirent.h>
#include <dlfcn.h>
#include <errno.h>
#include <execinfo.h>
#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <sys/xattr.h>
#include <unistd.h>

#ifndef KAVIO_DATA_SOURCE_DIR
#define KAVIO_DATA_SOURCE_DIR ""
#endif

#define MAX_PREFIXES 64
#define MAX_OWN 32
#define MAX_FDS 65536
#define MAX_FRAMES 48
#define MAX_STACKS 512
enum { kMaxRecords = 5000 };

/* 0: not looked at yet; 1: on (KAVIO_FS_GUARD set); 2: off. */
static volatile int g_state;
static volatile int g_armed;
/* kavio_fs_guard_hold(): the main thread's calls go unrecorded meanwhile. */
static int g_held;
static int g_log = -1;
static pid_t g_pid;
static char g_prefixes[MAX_PREFIXES][PATH_MAX];
static int g_prefixCount;
static int g_records;
static uint64_t g_stacks[MAX_STACKS];
static int g_stackCount;
/* The folders kavio_fs_guard_own announced, by any thread: a slot is
 * written under the lock before the count that shows it grows. */
static char g_own[MAX_OWN][PATH_MAX];
static int g_ownCount;
static pthread_mutex_t g_ownMutex = PTHREAD_MUTEX_INITIALIZER;
/* Descriptors opened on a user's path, by any thread. */
static unsigned char g_userFd[MAX_FDS];
/* Set while the guard itself calls the C library. */
static __thread int t_inside;

#define REAL(name) \
    static __typeof__(name)* real_##name; \
    if (!real_##name) real_##name = (__typeof__(name)*)dlsym(RTLD_NEXT, #name)

/* ---- the paths that are no user's */

static int Absolute(int dirfd, const char* path, char* out, size_t size);

/* a/b, cleaned; a name ending in '*' stands for every name it begins. */
static void AddPrefix(const char* a, const char* b) {
    if (!a || a[0] != '/' || g_prefixCount >= MAX_PREFIXES) return;
    char joined[PATH_MAX];
    if (snprintf(joined, sizeof joined, "%s%s%s", a, b && b[0] ? "/" : "", b ? b : "") >= (int)sizeof joined) return;
    if (Absolute(AT_FDCWD, joined, g_prefixes[g_prefixCount], PATH_MAX)) ++g_prefixCount;
}

/* XDG_<name>_HOME, else HOME + fallback. */
static void XdgFolder(char* out, size_t size, const char* variable, const char* fallback) {
    const char* set = getenv(variable);
    const char* home = getenv("HOME");
    out[0] = 0;
    if (set && set[0] == '/')
        snprintf(out, size, "%s", set);
    else if (home && home[0] == '/')
        snprintf(out, size, "%s/%s", home, fallback);
}

static void AddList(const char* list) {
    if (!list) return;
    char part[PATH_MAX];
    while (*list) {
        const char* end = strchr(list, ':');
        size_t n = end ? (size_t)(end - list) : strlen(list);
        if (n > 0 && n < sizeof part) {
            memcpy(part, list, n);
            part[n] = 0;
            AddPrefix(part, NULL);
        }
        list += n + (end ? 1 : 0);
    }
}

static void SetUpPrefixes(void) {
    static const char* system[] = {"/usr", "/etc", "/lib", "/lib32", "/lib64", "/libx32", "/bin", "/sbin",
                                   "/proc", "/sys", "/dev", "/run", "/var/lib", "/var/cache", "/var/run"};
    for (size_t i = 0; i < sizeof system / sizeof *system; ++i) AddPrefix(system[i], NULL);
    char config[PATH_MAX], data[PATH_MAX], cache[PATH_MAX];
    XdgFolder(config, sizeof config, "XDG_CONFIG_HOME", ".config");
    XdgFolder(data, sizeof data, "XDG_DATA_HOME", ".local/share");
    XdgFolder(cache, sizeof cache, "XDG_CACHE_HOME", ".cache");
    /* The program's own. */
    AddPrefix(config, "kavio");
    AddPrefix(data, "kavio");
    AddPrefix(cache, "kavio");
    AddPrefix(getenv("XDG_RUNTIME_DIR"), NULL);
    AddPrefix(getenv("KAVIO_DATA_DIR"), NULL);
    AddPrefix(KAVIO_DATA_SOURCE_DIR, NULL);
    char exe[PATH_MAX];
    REAL(readlink);
    ssize_t n = real_readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n > 0) {
        exe[n] = 0;
        char* slash = strrchr(exe, '/');
        if (slash) {
            *slash = 0;
            /* The program's folder (Qt looks for plug-ins there) and its
             * shipped data beside it. */
            AddPrefix(exe, NULL);
            AddPrefix(exe, "../share/kavio");
        }
    }
    /* What Qt, fontconfig, GIO and Xlib read of the desktop's in the home. */
    static const char* configs[] = {"QtProject.conf", "QtProject", "Trolltech.conf", "fontconfig", "mimeapps.list",
                                    "gtk-3.0", "kdeglobals", "user-dirs.dirs", "user-dirs.locale", "XCompose"};
    for (size_t i = 0; i < sizeof configs / sizeof *configs; ++i) AddPrefix(config, configs[i]);
    static const char* datas[] = {"fonts", "icons", "mime", "applications", "themes"};
    for (size_t i = 0; i < sizeof datas / sizeof *datas; ++i) AddPrefix(data, datas[i]);
    AddPrefix(cache, "fontconfig");
    const char* home = getenv("HOME");
    static const char* homes[] = {".Xauthority", ".XCompose", ".Xdefaults*", ".Xresources", ".fonts",
                                  ".fonts.conf", ".icons"};
    for (size_t i = 0; i < sizeof homes / sizeof *homes; ++i) AddPrefix(home, homes[i]);
    AddPrefix(getenv("XAUTHORITY"), NULL);
    AddList(getenv("KAVIO_FS_GUARD_ALLOW"));
}

/* `path` made absolute against `dirfd` and cleaned of ".", ".." and
 * doubled slashes, without touching the disk; 0 when it cannot be. */
static int Absolute(int dirfd, const char* path, char* out, size_t size) {
    if (!path) return 0;
    char joined[PATH_MAX * 2];
    if (path[0] == '/') {
        if (snprintf(joined, sizeof joined, "%s", path) >= (int)sizeof joined) return 0;
    } else {
        char base[PATH_MAX];
        if (dirfd == AT_FDCWD) {
            if (!getcwd(base, sizeof base)) return 0;
        } else {
            char link[64];
            snprintf(link, sizeof link, "/proc/self/fd/%d", dirfd);
            REAL(readlink);
            ssize_t n = real_readlink(link, base, sizeof base - 1);
            if (n <= 0) return 0;
            base[n] = 0;
        }
        if (snprintf(joined, sizeof joined, "%s/%s", base, path) >= (int)sizeof joined) return 0;
    }
    /* Clean, component by component. */
    size_t at = 0;
    const char* p = joined;
    while (*p) {
        while (*p == '/') ++p;
        if (!*p) break;
        const char* end = strchr(p, '/');
        size_t n = end ? (size_t)(end - p) : strlen(p);
        if (n == 1 && p[0] == '.') {
            /* nothing */
        } else if (n == 2 && p[0] == '.' && p[1] == '.') {
            while (at > 0 && out[at - 1] != '/') --at;
            if (at > 0) --at;
        } else {
            if (at + 1 + n + 1 > size) return 0;
            out[at++] = '/';
            memcpy(out + at, p, n);
            at += n;
        }
        p += n;
    }
    if (at == 0) out[at++] = '/';
    out[at] = 0;
    return 1;
}

/* Whether `absolute` is `prefix` or lies under it. */
static int Under(const char* absolute, const char* prefix) {
    size_t n = strlen(prefix);
    const int any = n > 0 && prefix[n - 1] == '*';
    if (any) --n;
    return strncmp(absolute, prefix, n) == 0 && (any || absolute[n] == '/' || absolute[n] == 0);
}

static int Allowed(const char* absolute) {
    if (strcmp(absolute, "/") == 0) return 1;
    for (int i = 0; i < g_prefixCount; ++i)
        if (Under(absolute, g_prefixes[i])) return 1;
    const int own = __atomic_load_n(&g_ownCount, __ATOMIC_ACQUIRE);
    for (int i = 0; i < own; ++i)
        if (Under(absolute, g_own[i])) return 1;
    return 0;
}

/* ---- state */

static pthread_once_t g_once = PTHREAD_ONCE_INIT;

static void SetUp(void) {
    const char* file = getenv("KAVIO_FS_GUARD");
    if (file && file[0]) {
        g_pid = getpid();
        const int inside = t_inside;
        t_inside = 1;
        SetUpPrefixes();
        t_inside = inside;
        g_state = 1;
    } else {
        g_state = 2;
    }
}

static int On(void) {
    if (g_state == 0) pthread_once(&g_once, SetUp);
    return g_state == 1;
}

static int OnMainThread(void) { return (pid_t)syscall(SYS_gettid) == g_pid; }

static void WriteText(const char* text) {
    REAL(write);
    size_t left = strlen(text);
    while (left > 0) {
        ssize_t n = real_write(g_log, text, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        text += n;
        left -= (size_t)n;
    }
}

static uint64_t StackHash(void* const* frames, int count) {
    uint64_t hash = 1469598103934665603ull;
    for (int i = 0; i < count; ++i) {
        hash ^= (uint64_t)(uintptr_t)frames[i];
        hash *= 1099511628211ull;
    }
    return hash;
}

/* What dladdr() said of each frame's address: it looks for the symbol
 * through the whole dynamic symbol table (some 17,000 names in the
 * program), and a record of 48 frames so named took milliseconds of the
 * main thread's time, enough to change what a user's drop did (the Ctrl key
 * let go by the time the drop asked for it). The stacks share most of
 * their frames (the event loop's, the windows'): each is named once. */
#define NAME_SLOTS 8192
struct FrameName {
    uintptr_t address;
    const char* module;
    uintptr_t base;
    const char* symbol;
};
static struct FrameName g_names[NAME_SLOTS];

static const struct FrameName* NameOf(void* frame) {
    const uintptr_t address = (uintptr_t)frame;
    size_t slot = (size_t)((address * 11400714819323198485ull) >> 51) % NAME_SLOTS;
    for (int probe = 0; probe < 16; ++probe, slot = (slot + 1) % NAME_SLOTS) {
        struct FrameName* name = &g_names[slot];
        if (name->address == address) return name;
        if (name->address != 0) continue;
        Dl_info info;
        memset(&info, 0, sizeof info);
        name->address = address;
        if (dladdr(frame, &info) && info.dli_fname) {
            name->module = info.dli_fname;
            name->base = (uintptr_t)info.dli_fbase;
            name->symbol = info.dli_sname;
        }
        return name;
    }
    return NULL;
}

static void AddText(char* out, size_t size, size_t* at, const char* format, ...) {
    if (*at >= size) return;
    va_list args;
    va_start(args, format);
    const int n = vsnprintf(out + *at, size - *at, format, args);
    va_end(args);
    if (n > 0) *at = *at + (size_t)n < size ? *at + (size_t)n : size - 1;
}

/* Records the call when the main thread makes it on a user's path after
 * arming: one write of the whole record. */
__attribute__((noinline)) static void Record(const char* call, const char* path) {
    const int saved = errno;
    t_inside = 1;
    void* frames[MAX_FRAMES];
    const int count = backtrace(frames, MAX_FRAMES);
    const uint64_t hash = StackHash(frames + 2, count > 2 ? count - 2 : 0);
    int known = 0;
    for (int i = 0; i < g_stackCount; ++i) known |= g_stacks[i] == hash;
    if (!known && g_records < kMaxRecords) {
        if (g_stackCount < MAX_STACKS) g_stacks[g_stackCount++] = hash;
        ++g_records;
        static char text[MAX_FRAMES * (PATH_MAX + 160) + PATH_MAX + 64];
        size_t at = 0;
        AddText(text, sizeof text, &at, "call=%s path=%s\n", call, path);
        /* Frame 0 is this function, frame 1 the check; frame 2 names the
         * watched call. */
        for (int i = 2; i < count; ++i) {
            const struct FrameName* name = NameOf(frames[i]);
            struct FrameName unnamed = {0, NULL, 0, NULL};
            if (!name) {
                Dl_info info;
                memset(&info, 0, sizeof info);
                if (dladdr(frames[i], &info) && info.dli_fname)
                    unnamed = (struct FrameName){0, info.dli_fname, (uintptr_t)info.dli_fbase, info.dli_sname};
                name = &unnamed;
            }
            if (name->module) {
                /* A return address: the call is the byte before it. */
                AddText(text, sizeof text, &at, "  %s+0x%lx %s\n", name->module,
                        (unsigned long)((uintptr_t)frames[i] - 1 - name->base), name->symbol ? name->symbol : "?");
            } else {
                AddText(text, sizeof text, &at, "  ?+0x%lx ?\n", (unsigned long)(uintptr_t)frames[i]);
            }
        }
        AddText(text, sizeof text, &at, "end\n");
        WriteText(text);
    }
    t_inside = 0;
    errno = saved;
}

/* Whether the call must be looked at: the guard on and armed, on the main
 * thread, not from inside the guard. */
static int Watching(void) { return !t_inside && On() && g_armed && OnMainThread() && g_held == 0; }

__attribute__((noinline)) static void CheckPath(const char* call, int dirfd, const char* path) {
    if (!Watching()) return;
    char absolute[PATH_MAX];
    if (!Absolute(dirfd, path, absolute, sizeof absolute)) {
        if (path && path[0] == '/') Record(call, path);
        return;
    }
    if (!Allowed(absolute)) Record(call, absolute);
}

static int UserPath(int dirfd, const char* path) {
    char absolute[PATH_MAX];
    if (!Absolute(dirfd, path, absolute, sizeof absolute)) return 0;
    return !Allowed(absolute);
}

/* Marks a descriptor just opened on `path` (any thread). */
static int Opened(int fd, int dirfd, const char* path) {
    if (fd >= 0 && fd < MAX_FDS && !t_inside && On()) {
        const int saved = errno;
        t_inside = 1;
        __atomic_store_n(&g_userFd[fd], (unsigned char)UserPath(dirfd, path), __ATOMIC_RELAXED);
        t_inside = 0;
        errno = saved;
    }
    return fd;
}

__attribute__((noinline)) static void CheckFd(const char* call, int fd) {
    if (fd < 0 || fd >= MAX_FDS || !__atomic_load_n(&g_userFd[fd], __ATOMIC_RELAXED) || !Watching()) return;
    char link[64], path[PATH_MAX];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    t_inside = 1;
    REAL(readlink);
    ssize_t n = real_readlink(link, path, sizeof path - 1);
    t_inside = 0;
    path[n > 0 ? n : 0] = 0;
    /* The mark may be stale: a descriptor closed inside the C library
     * (fclose) and its number taken again by a socket or a pipe. */
    if (path[0] == '/' && !Allowed(path)) Record(call, path);
}

/* ---- arming */

void kavio_fs_guard_arm(void) {
    if (!On() || g_armed) return;
    t_inside = 1;
    REAL(open);
    g_log = real_open(getenv("KAVIO_FS_GUARD"), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (g_log >= 0) {
        /* backtrace() loads its unwinder at its first use: not inside a
         * watched call. */
        void* frames[4];
        backtrace(frames, 4);

        char line[128];
        snprintf(line, sizeof line, "armed pid=%d\n", (int)g_pid);
        WriteText(line);
        g_armed = 1;
    }
    t_inside = 0;
}

/* For the guard's own test: stops recording, closes the file and forgets
 * the stacks written, so that the next arming starts afresh. */
void kavio_fs_guard_disarm(void) {
    g_armed = 0;
    t_inside = 1;
    REAL(close);
    if (g_log >= 0) real_close(g_log);
    g_log = -1;
    g_records = 0;
    g_stackCount = 0;
    t_inside = 0;
}

int kavio_fs_guard_on(void) { return On(); }

/* A folder the program is about to make for itself (any thread): it and
 * what lies in it are no user's from now on. A name ending in '*' stands
 * for every name it begins (a folder whose name the making draws at
 * random, after a beginning only this process uses). */
void kavio_fs_guard_own(const char* folder) {
    if (!On() || !folder || folder[0] != '/') return;
    const int inside = t_inside;
    t_inside = 1;
    pthread_mutex_lock(&g_ownMutex);
    const int n = g_ownCount;
    if (n < MAX_OWN && Absolute(AT_FDCWD, folder, g_own[n], PATH_MAX))
        __atomic_store_n(&g_ownCount, n + 1, __ATOMIC_RELEASE);
    pthread_mutex_unlock(&g_ownMutex);
    t_inside = inside;
}

/* The test facilities' own look at the program (the journeys' probe) asks
 * the windows what they show: hold (1) and let go (0) around it, on the
 * main thread. */
void kavio_fs_guard_hold(int on) {
    if (OnMainThread()) g_held += on ? 1 : -1;
}

/* ---- the calls watched */

static mode_t ModeOf(int flags, va_list args) {
    return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? (mode_t)va_arg(args, int) : 0;
}

#define OPEN_AT(name, dirfd, path, flags, mode)        \
    do {                                               \
        CheckPath(#name, dirfd, path);                 \
        REAL(name);                                    \
        return Opened(real_##name(dirfd, path, flags, mode), dirfd, path); \
    } while (0)

#define OPEN(name, path, flags, mode)                  \
    do {                                               \
        CheckPath(#name, AT_FDCWD, path);              \
        REAL(name);                                    \
        return Opened(real_##name(path, flags, mode), AT_FDCWD, path); \
    } while (0)

int open(const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const mode_t mode = ModeOf(flags, args);
    va_end(args);
    OPEN(open, path, flags, mode);
}

int open64(const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const mode_t mode = ModeOf(flags, args);
    va_end(args);
    OPEN(open64, path, flags, mode);
}

int openat(int dirfd, const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const mode_t mode = ModeOf(flags, args);
    va_end(args);
    OPEN_AT(openat, dirfd, path, flags, mode);
}

int openat64(int dirfd, const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const mode_t mode = ModeOf(flags, args);
    va_end(args);
    OPEN_AT(openat64, dirfd, path, flags, mode);
}

int __open_2(const char* path, int flags) {
    CheckPath("open", AT_FDCWD, path);
    REAL(__open_2);
    return Opened(real___open_2(path, flags), AT_FDCWD, path);
}

int __open64_2(const char* path, int flags) {
    CheckPath("open", AT_FDCWD, path);
    REAL(__open64_2);
    return Opened(real___open64_2(path, flags), AT_FDCWD, path);
}

int __openat_2(int dirfd, const char* path, int flags) {
    CheckPath("openat", dirfd, path);
    REAL(__openat_2);
    return Opened(real___openat_2(dirfd, path, flags), dirfd, path);
}

int __openat64_2(int dirfd, const char* path, int flags) {
    CheckPath("openat", dirfd, path);
    REAL(__openat64_2);
    return Opened(real___openat64_2(dirfd, path, flags), dirfd, path);
}

int creat(const char* path, mode_t mode) {
    CheckPath("creat", AT_FDCWD, path);
    REAL(creat);
    return Opened(real_creat(path, mode), AT_FDCWD, path);
}

int creat64(const char* path, mode_t mode) {
    CheckPath("creat", AT_FDCWD, path);
    REAL(creat64);
    return Opened(real_creat64(path, mode), AT_FDCWD, path);
}

static FILE* FileOpened(FILE* file, const char* path) {
    if (file) Opened(fileno(file), AT_FDCWD, path);
    return file;
}

FILE* fopen(const char* path, const char* mode) {
    CheckPath("fopen", AT_FDCWD, path);
    REAL(fopen);
    return FileOpened(real_fopen(path, mode), path);
}

FILE* fopen64(const char* path, const char* mode) {
    CheckPath("fopen", AT_FDCWD, path);
    REAL(fopen64);
    return FileOpened(real_fopen64(path, mode), path);
}

int fclose(FILE* file) {
    if (file) {
        const int fd = fileno(file);
        if (fd >= 0 && fd < MAX_FDS) __atomic_store_n(&g_userFd[fd], 0, __ATOMIC_RELAXED);
    }
    REAL(fclose);
    return real_fclose(file);
}

int close(int fd) {
    if (fd >= 0 && fd < MAX_FDS) __atomic_store_n(&g_userFd[fd], 0, __ATOMIC_RELAXED);
    REAL(close);
    return real_close(fd);
}

#define PATH_CALL(name, params, args, path)          \
    name params {                                    \
        CheckPath(#name, AT_FDCWD, path);            \
        REAL(name);                                  \
        return real_##name args;                     \
    }

#define AT_CALL(name, params, args, dirfd, path)     \
    name params {                                    \
        CheckPath(#name, dirfd, path);               \
        REAL(name);                                  \
        return real_##name args;                     \
    }

#define FD_CALL(name, params, args, fd)              \
    name params {                                    \
        CheckFd(#name, fd);                          \
        REAL(name);                                  \
        return real_##name args;                     \
    }

int PATH_CALL(stat, (const char* path, struct stat* out), (path, out), path)
int PATH_CALL(stat64, (const char* path, struct stat64* out), (path, out), path)
int PATH_CALL(lstat, (const char* path, struct stat* out), (path, out), path)
int PATH_CALL(lstat64, (const char* path, struct stat64* out), (path, out), path)
int AT_CALL(fstatat, (int dirfd, const char* path, struct stat* out, int flags), (dirfd, path, out, flags), dirfd,
            path)
int AT_CALL(fstatat64, (int dirfd, const char* path, struct stat64* out, int flags), (dirfd, path, out, flags),
            dirfd, path)
int AT_CALL(statx, (int dirfd, const char* path, int flags, unsigned mask, struct statx* out),
            (dirfd, path, flags, mask, out), dirfd, path)
int PATH_CALL(statfs, (const char* path, struct statfs* out), (path, out), path)
int PATH_CALL(statfs64, (const char* path, struct statfs64* out), (path, out), path)
int PATH_CALL(statvfs, (const char* path, struct statvfs* out), (path, out), path)
int PATH_CALL(statvfs64, (const char* path, struct statvfs64* out), (path, out), path)
int PATH_CALL(access, (const char* path, int how), (path, how), path)
int PATH_CALL(euidaccess, (const char* path, int how), (path, how), path)
int PATH_CALL(eaccess, (const char* path, int how), (path, how), path)
int AT_CALL(faccessat, (int dirfd, const char* path, int how, int flags), (dirfd, path, how, flags), dirfd, path)
ssize_t PATH_CALL(readlink, (const char* path, char* out, size_t size), (path, out, size), path)
ssize_t AT_CALL(readlinkat, (int dirfd, const char* path, char* out, size_t size), (dirfd, path, out, size), dirfd,
                path)
char* PATH_CALL(realpath, (const char* path, char* out), (path, out), path)
char* PATH_CALL(canonicalize_file_name, (const char* path), (path), path)
ssize_t PATH_CALL(getxattr, (const char* path, const char* name, void* out, size_t size), (path, name, out, size),
                  path)
ssize_t PATH_CALL(lgetxattr, (const char* path, const char* name, void* out, size_t size), (path, name, out, size),
                  path)
ssize_t PATH_CALL(listxattr, (const char* path, char* out, size_t size), (path, out, size), path)
ssize_t PATH_CALL(llistxattr, (const char* path, char* out, size_t size), (path, out, size), path)
int PATH_CALL(mkdir, (const char* path, mode_t mode), (path, mode), path)
int AT_CALL(mkdirat, (int dirfd, const char* path, mode_t mode), (dirfd, path, mode), dirfd, path)
int PATH_CALL(rmdir, (const char* path), (path), path)
int PATH_CALL(unlink, (const char* path), (path), path)
int AT_CALL(unlinkat, (int dirfd, const char* path, int flags), (dirfd, path, flags), dirfd, path)
int PATH_CALL(rename, (const char* from, const char* to), (from, to), from)
int AT_CALL(renameat, (int fromDir, const char* from, int toDir, const char* to), (fromDir, from, toDir, to),
            fromDir, from)
int AT_CALL(renameat2, (int fromDir, const char* from, int toDir, const char* to, unsigned flags),
            (fromDir, from, toDir, to, flags), fromDir, from)
int PATH_CALL(link, (const char* from, const char* to), (from, to), to)
int PATH_CALL(symlink, (const char* target, const char* path), (target, path), path)

ssize_t FD_CALL(read, (int fd, void* out, size_t size), (fd, out, size), fd)
ssize_t FD_CALL(pread, (int fd, void* out, size_t size, off_t at), (fd, out, size, at), fd)
ssize_t FD_CALL(pread64, (int fd, void* out, size_t size, off64_t at), (fd, out, size, at), fd)
ssize_t FD_CALL(readv, (int fd, const struct iovec* iov, int count), (fd, iov, count), fd)
int FD_CALL(fstat, (int fd, struct stat* out), (fd, out), fd)
int FD_CALL(fstat64, (int fd, struct stat64* out), (fd, out), fd)
ssize_t FD_CALL(fgetxattr, (int fd, const char* name, void* out, size_t size), (fd, name, out, size), fd)

DIR* opendir(const char* path) {
    CheckPath("opendir", AT_FDCWD, path);
    REAL(opendir);
    DIR* dir = real_opendir(path);
    if (dir) Opened(dirfd(dir), AT_FDCWD, path);
    return dir;
}

struct dirent* readdir(DIR* dir) {
    CheckFd("readdir", dirfd(dir));
    REAL(readdir);
    return real_readdir(dir);
}

struct dirent64* readdir64(DIR* dir) {
    CheckFd("readdir", dirfd(dir));
    REAL(readdir64);
    return real_readdir64(dir);
}

int closedir(DIR* dir) {
    const int fd = dirfd(dir);
    if (fd >= 0 && fd < MAX_FDS) __atomic_store_n(&g_userFd[fd], 0, __ATOMIC_RELAXED);
    REAL(closedir);
    return real_closedir(dir);
}
