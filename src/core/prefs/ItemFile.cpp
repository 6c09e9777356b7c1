#include "core/prefs/ItemFile.h"

#include "core/prefs/SafeSave.h"
#include "core/prefs/SettingsSaveRound.h"

#include <QtCore/QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kavio::ItemFile {

namespace {

bool ItemFileFail(QString* error, int e) {
    if (error) *error = QString::fromLocal8Bit(std::strerror(e));
    return false;
}

// Writes the file whose name text cannot reach by the bytes of its path
// (SafeSave's own way, by bytes). A failure is noted for the settings' save
// round under the file's own name.
bool WriteByBytes(const FolderItem& target, const QByteArray& bytes, QString* error) {
    int e = 0;
    QString why;
    if (SafeSave::WriteFileBytesUnnoted(target.PathBytes(), bytes, &why, &e)) return true;
    SettingsSaveRound::NoteFailure(target.NativePath(), e, why);
    if (error) *error = why;
    return false;
}

} // namespace

int Read(const FolderItem& file, QByteArray* contents) {
    contents->clear();
    if (file.IsNull()) return ENOENT;
    int fd = -1;
    do {
        // Without waiting: a FIFO opens at once and is refused below.
        fd = ::open(file.PathBytes().constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return errno;
    int e = 0;
    struct stat st;
    if (::fstat(fd, &st) != 0) e = errno;
    else if (S_ISDIR(st.st_mode)) e = EISDIR;
    else if (!S_ISREG(st.st_mode)) e = EINVAL;
    char buffer[65536];
    while (e == 0) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0) break;
        if (n > 0) contents->append(buffer, n);
        else if (errno != EINTR) e = errno;
    }
    ::close(fd);
    if (e != 0) contents->clear();
    return e;
}

bool WriteAtomically(const FolderItem& file, const QByteArray& bytes, QString* error) {
    if (file.IsNull()) return ItemFileFail(error, ENOENT);
    const QString text = file.NativePath();
    // A name that survives the trip through text goes to SafeSave as it is.
    if (QFile::encodeName(text) == file.PathBytes()) return SafeSave::WriteFileAtomically(text, bytes, error);
    FolderItem target = file;
    if (target.IsAlias()) {
        const FolderItem end = target.ResolveAlias();
        if (!end.IsNull()) target = end;
    }
    return WriteByBytes(target, bytes, error);
}

} // namespace kavio::ItemFile
