/*
 * Inspects, changes and removes file trees, mostly through POSIX calls on raw byte paths, so that
 * tests can compare what lies on disk. SnapshotTree walks a tree into a map from relative path to
 * facts, and NamesUnder keeps that map's keys; a separate walk gathers temporary names. Both walks
 * and RemoveTree list folders through Names and judge each entry by lstat, so links below the top
 * are items, not ways into other trees. No state is kept between calls.
 */
#include "FileTreeSupport.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QFile>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace kavio::test {

namespace {

// Reads the whole listing and closes the folder before returning, so a recursive caller holds no
// descriptor per level and may delete entries as it goes. A folder that cannot be opened gives an
// empty list, just as an empty one does.
std::vector<QByteArray> Names(const QByteArray& folder) {
    std::vector<QByteArray> out;
    DIR* dir = opendir(folder.constData());
    if (!dir) return out;
    while (struct dirent* ent = readdir(dir)) {
        QByteArray n(ent->d_name);
        if (n != "." && n != "..") out.push_back(n);
    }
    closedir(dir);
    return out;
}

std::map<QByteArray, QByteArray> UserAttributes(const QByteArray& path) {
    std::map<QByteArray, QByteArray> out;
    char names[65536];
    ssize_t len = llistxattr(path.constData(), names, sizeof names);
    // The names lie back to back, each ended by a zero byte: "user.a" and "user.bc" fill 15 bytes
    // and start at 0 and 7. On failure len is -1, so the loop does not run and the map stays
    // empty.
    for (ssize_t i = 0; i < len;) {
        QByteArray name(names + i);
        i += name.size() + 1;
        if (!name.startsWith("user.")) continue;
        QByteArray value(65536, '\0');
        ssize_t n = lgetxattr(path.constData(), name.constData(), value.data(), size_t(value.size()));
        if (n >= 0) out[name] = value.left(int(n));
    }
    return out;
}

// Records one item under its relative path, then recurses into folders; the top has the key "". An
// item lstat cannot read gets no entry, so a missing top gives an empty snapshot.
void Walk(const QByteArray& base, const QByteArray& rel, bool times, bool attrs, TreeSnapshot* out) {
    const QByteArray path = rel.isEmpty() ? base : base + '/' + rel;
    struct stat st;
    if (lstat(path.constData(), &st) != 0) return;
    TreeEntry e;
    e.mode = st.st_mode & 07777;
    // Seconds and nanoseconds become one number: 2 s and 5 ns give 2000000005. Without times every
    // entry holds 0, so the field cannot make two such snapshots differ.
    e.mtimeNs = times ? int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec : 0;
    if (attrs && !S_ISLNK(st.st_mode)) e.attributes = UserAttributes(path);
    if (S_ISREG(st.st_mode)) {
        e.kind = 'f';
        e.size = st.st_size;
        QFile f(QFile::decodeName(path));
        QCryptographicHash hash(QCryptographicHash::Sha256);
        if (f.open(QIODevice::ReadOnly)) hash.addData(&f);
        e.digest = hash.result().toHex();
    } else if (S_ISLNK(st.st_mode)) {
        e.kind = 'l';
        e.mode = 0;
        char buf[PATH_MAX];
        ssize_t n = readlink(path.constData(), buf, sizeof buf);
        // readlink writes no terminating zero, so the length must come from its result.
        e.linkTarget = QByteArray(buf, n > 0 ? int(n) : 0);
    } else if (S_ISDIR(st.st_mode)) {
        e.kind = 'd';
    }
    (*out)[rel] = e;
    if (e.kind == 'd')
        for (const QByteArray& n : Names(path)) Walk(base, rel.isEmpty() ? n : rel + '/' + n, times, attrs, out);
}

void CollectTemps(const QByteArray& base, const QByteArray& rel, QList<QByteArray>* out) {
    const QByteArray path = rel.isEmpty() ? base : base + '/' + rel;
    for (const QByteArray& n : Names(path)) {
        const QByteArray child = rel.isEmpty() ? n : rel + '/' + n;
        // A match is still entered if it is a folder, so a temporary folder is listed before any
        // temporary names inside it.
        if (n.startsWith(".kavio-")) out->append(child);
        struct stat st;
        if (lstat((base + '/' + child).constData(), &st) == 0 && S_ISDIR(st.st_mode)) CollectTemps(base, child, out);
    }
}

} // namespace

bool TreeEntry::operator==(const TreeEntry& o) const {
    return kind == o.kind && mode == o.mode && size == o.size && digest == o.digest && linkTarget == o.linkTarget &&
           mtimeNs == o.mtimeNs && attributes == o.attributes;
}

std::ostream& operator<<(std::ostream& os, const TreeEntry& e) {
    // Only the mode is octal, so 0644 prints as 644; the stream must return to decimal before the
    // size and time.
    os << e.kind << " mode=" << std::oct << e.mode << std::dec << " size=" << e.size << " mtime=" << e.mtimeNs
       << " link=" << e.linkTarget.constData() << " sha=" << e.digest.left(12).constData();
    for (const auto& [k, v] : e.attributes) os << ' ' << k.constData() << '=' << v.constData();
    return os;
}

TreeSnapshot SnapshotTree(const QByteArray& path, bool withTimes, bool withAttributes) {
    TreeSnapshot out;
    Walk(path, QByteArray(), withTimes, withAttributes, &out);
    return out;
}

QList<QByteArray> TempNamesUnder(const QByteArray& path) {
    QList<QByteArray> out;
    CollectTemps(path, QByteArray(), &out);
    return out;
}

void RemoveTree(const QByteArray& path) {
    struct stat st;
    if (lstat(path.constData(), &st) != 0) return;
    if (!S_ISDIR(st.st_mode)) {
        unlink(path.constData());
        return;
    }
    // Listing a folder and unlinking its entries need read, write and search permission. Without
    // this a folder of mode 0555 would keep its children for an ordinary user, and rmdir would
    // then fail because it is not empty.
    chmod(path.constData(), 0700);
    for (const QByteArray& n : Names(path)) RemoveTree(path + '/' + n);
    rmdir(path.constData());
}

QList<QByteArray> NamesUnder(const QByteArray& path) {
    QList<QByteArray> out;
    for (const auto& [name, entry] : SnapshotTree(path, false, false))
        if (!name.isEmpty()) out << name;
    std::sort(out.begin(), out.end());
    return out;
}

bool WriteBytes(const QByteArray& path, const QByteArray& bytes) {
    int fd = open(path.constData(), O_CREAT | O_TRUNC | O_WRONLY | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    bool ok = write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
    // close comes first in the expression so that the descriptor is released even after a failed
    // or short write; its own result counts because some file systems report write errors only
    // then.
    return close(fd) == 0 && ok;
}

bool SetMTime(const QByteArray& path, int64_t ns) {
    struct timespec t[2];
    t[0].tv_sec = t[1].tv_sec = ns / 1000000000;
    t[0].tv_nsec = t[1].tv_nsec = ns % 1000000000;
    return utimensat(AT_FDCWD, path.constData(), t, AT_SYMLINK_NOFOLLOW) == 0;
}

bool TakesUserAttributes(const QByteArray& folder) {
    const QByteArray probe = folder + "/.xattr-probe";
    if (!WriteBytes(probe, "x")) return false;
    // Setting a real attribute is the test; the probe file is removed whatever the answer, so
    // later snapshots of the folder do not hold it.
    bool ok = setxattr(probe.constData(), "user.probe", "1", 1, 0) == 0;
    unlink(probe.constData());
    return ok;
}

uint64_t DeviceOf(const QByteArray& path) {
    struct stat st;
    return lstat(path.constData(), &st) == 0 ? uint64_t(st.st_dev) : 0;
}

bool SetImmutable(const QByteArray& folder, bool on) {
    int fd = open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    int flags = 0;
    bool ok = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    // FS_IOC_SETFLAGS replaces the whole set, so the flags read above are kept and only the
    // immutable bit changes. If reading failed, `ok` stops the write.
    flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    ok = ok && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    close(fd);
    return ok;
}

} // namespace kavio::test
