#include "runtime/files/Leftovers.h"

#include "runtime/files/CopyTree.h"
#include "runtime/files/FileSys.h"
#include "runtime/files/ReadSmallFile.h"
#include "runtime/files/WriteAll.h"

#include <QtCore/QList>
#include <QtCore/QRandomGenerator>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <mutex>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace kavio::files::Leftovers {

namespace {

// The first field of a record; the boot, the process number and its start
// time follow, then one recorded folder after another, each ended by NUL.
constexpr char kRecordMark[] = "kavio-run";
constexpr char kRecordSuffix[] = ".run";
// A record this old that holds no whole head was left by a start killed
// while it made it (the head is written at once).
constexpr time_t kUnfinishedRecordAge = 60;
// A record longer than this is no record of ours.
constexpr qsizetype kRecordLimit = qsizetype(16) << 20;
// A tag: this many of kTagChars.
constexpr int kTagLength = 12;
constexpr char kTagChars[] = "abcdefghijklmnopqrstuvwxyz0123456789";

// Whether `text` is a tag as Tag makes them: only such a tag in a record's
// name marks what may go (a shorter text could be part of a user's name).
bool IsTag(const QByteArray& text) {
    if (text.size() != kTagLength) return false;
    for (const char c : text)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
    return true;
}

struct Record {
    std::mutex mutex;
    std::atomic<bool> kept{false};
    int fd = -1;
    std::set<QByteArray> folders;
};

Record& TheRecord() {
    // Never destroyed: threads that still write at exit may note a folder.
    static Record* record = new Record();
    return *record;
}

QByteArray BootId() {
    QByteArray id;
    if (!files::ReadSmallFile("/proc/sys/kernel/random/boot_id", &id, 256)) return {};
    return id.trimmed();
}

// When the process started, in clock ticks since the boot (the 22nd field
// of /proc/<pid>/stat); empty when there is no such process.
QByteArray StartTime(const QByteArray& pid) {
    QByteArray stat;
    if (!files::ReadSmallFile(("/proc/" + pid + "/stat").constData(), &stat, 4096)) return {};
    // The command's name, in parentheses, may hold spaces and parentheses.
    const qsizetype close = stat.lastIndexOf(')');
    if (close < 0) return {};
    const QList<QByteArray> fields = stat.mid(close + 1).simplified().split(' ');
    // After the name: the state (field 3) ... the start time (field 22).
    return fields.size() > 19 ? fields[19] : QByteArray();
}

QByteArray RealPathOfFd(int fd) {
    char real[PATH_MAX];
    const QByteArray link = "/proc/self/fd/" + QByteArray::number(fd);
    const ssize_t n = ::readlink(link.constData(), real, sizeof real);
    if (n <= 0 || n >= ssize_t(sizeof real) || real[0] != '/') return {};
    return QByteArray(real, n);
}

// Makes `path` and the folders above it that are missing, private.
int MakeFolders(const QByteArray& path) {
    struct stat st;
    if (::stat(path.constData(), &st) == 0) return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
    const qsizetype slash = path.lastIndexOf('/');
    if (slash > 0)
        if (const int e = MakeFolders(path.left(slash))) return e;
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST) return errno;
    return 0;
}

void Note(const QByteArray& folder) {
    if (folder.isEmpty()) return;
    Record& record = TheRecord();
    std::lock_guard lock(record.mutex);
    if (record.fd < 0 || record.folders.count(folder)) return;
    const QByteArray entry = folder + '\0';
    if (files::WriteAll(record.fd, entry.constData(), entry.size()) != 0) return;
    // On the disk before a name of ours may be there.
    ::fdatasync(record.fd);
    record.folders.insert(folder);
}

// Removes from the folder what the process of `tag` left: items whose names
// carry the tag and that are the user's own. Counts them into *removed;
// false when one could not be removed (the record is kept to try again).
bool CleanFolder(const QByteArray& folder, const QByteArray& tag, int* removed) {
    FileSys& sys = FileSys::Real();
    int fd = -1;
    if (const int e = sys.OpenAt(AT_FDCWD, folder.constData(), O_RDONLY | O_DIRECTORY, 0, &fd))
        return e == ENOENT || e == ENOTDIR;
    std::vector<QByteArray> names;
    bool ok = sys.ListFolder(fd, &names) == 0;
    const QByteArray mark = '-' + tag + '-';
    for (const QByteArray& name : names) {
        if (!name.contains(mark)) continue;
        struct stat st;
        if (::fstatat(fd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0 || st.st_uid != ::geteuid()) continue;
        if (copyengine::RemoveTreeAt(sys, fd, name.constData()) == 0) ++*removed;
        else ok = false;
    }
    sys.Close(fd);
    return ok;
}

} // namespace

QByteArray Tag() {
    static const QByteArray tag = [] {
        QByteArray t;
        for (int i = 0; i < kTagLength; ++i)
            t += kTagChars[QRandomGenerator::system()->bounded(int(sizeof kTagChars - 1))];
        return t;
    }();
    return tag;
}

int KeepRecordIn(const QByteArray& recordFolder) {
    Record& record = TheRecord();
    std::lock_guard lock(record.mutex);
    if (record.fd >= 0) return EEXIST;
    if (const int e = MakeFolders(recordFolder)) return e;
    const QByteArray pid = QByteArray::number(qint64(::getpid()));
    const QByteArray head = QByteArray(kRecordMark) + '\0' + BootId() + '\0' + pid + '\0' + StartTime(pid) + '\0';
    const QByteArray path = recordFolder + '/' + Tag() + kRecordSuffix;
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return errno;
    if (const int e = files::WriteAll(fd, head.constData(), head.size())) {
        ::close(fd);
        ::unlink(path.constData());
        return e;
    }
    record.fd = fd;
    record.kept.store(true);
    return 0;
}

void Noting(int folderFd) {
    if (!TheRecord().kept.load() || folderFd < 0) return;
    Note(RealPathOfFd(folderFd));
}

void NotingFolder(const QByteArray& folder) {
    if (!TheRecord().kept.load() || folder.isEmpty()) return;
    char* real = ::realpath(folder.constData(), nullptr);
    if (!real) return;
    const QByteArray path(real);
    std::free(real);
    Note(path);
}

int RemoveLeftovers(const QByteArray& recordFolder) {
    FileSys& sys = FileSys::Real();
    int dir = -1;
    if (sys.OpenAt(AT_FDCWD, recordFolder.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW, 0, &dir) != 0) return 0;
    std::vector<QByteArray> names;
    sys.ListFolder(dir, &names);
    const QByteArray boot = BootId();
    const QByteArray own = Tag() + kRecordSuffix;
    int removed = 0;
    for (const QByteArray& name : names) {
        if (!name.endsWith(kRecordSuffix) || name == own) continue;
        const QByteArray tag = name.left(name.size() - qsizetype(sizeof kRecordSuffix - 1));
        if (!IsTag(tag)) continue;
        struct stat st;
        if (::fstatat(dir, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) ||
            st.st_uid != ::geteuid())
            continue;
        QByteArray text;
        if (!files::ReadSmallFile((recordFolder + '/' + name).constData(), &text, kRecordLimit)) continue;
        const QList<QByteArray> fields = text.split('\0');
        // The last field is what follows the last NUL: empty in a whole record.
        const bool whole = fields.size() >= 5 && fields[0] == kRecordMark && !fields[2].isEmpty();
        if (!whole) {
            if (std::time(nullptr) - st.st_mtime > kUnfinishedRecordAge) sys.UnlinkAt(dir, name.constData(), 0);
            continue;
        }
        // Running still: the same boot, and a process of that number that
        // started when the recorded one did.
        if (boot.isEmpty()) continue;
        if (fields[1] == boot) {
            const bool running = fields[3].isEmpty()
                                     ? ::kill(pid_t(fields[2].toLongLong()), 0) == 0 || errno == EPERM
                                     : StartTime(fields[2]) == fields[3];
            if (running) continue;
        }
        bool cleaned = true;
        std::set<QByteArray> seen;
        for (qsizetype i = 4; i + 1 < fields.size(); ++i) {
            if (fields[i].isEmpty() || !seen.insert(fields[i]).second) continue;
            cleaned = CleanFolder(fields[i], tag, &removed) && cleaned;
        }
        if (cleaned) sys.UnlinkAt(dir, name.constData(), 0);
    }
    sys.Close(dir);
    return removed;
}

} // namespace kavio::files::Leftovers
