#include "FolderTestUtil.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <utime.h>

namespace kavio::test {

FolderLogCapture::FolderLogCapture() {
    auto store = store_;
    old_ = ErrMng::SetSyslogSink([store](int, const QString& text) {
        std::lock_guard<std::mutex> lock(store->mutex);
        store->lines << text;
    });
}

FolderLogCapture::~FolderLogCapture() { ErrMng::SetSyslogSink(old_); }

QStringList FolderLogCapture::Lines() const {
    std::lock_guard<std::mutex> lock(store_->mutex);
    return store_->lines;
}

bool FolderLogCapture::Contains(const QString& text) const { return CountOf(text) > 0; }

int FolderLogCapture::CountOf(const QString& text) const {
    int n = 0;
    for (const QString& line : Lines())
        if (line.contains(text)) ++n;
    return n;
}

bool MakeFolder(const FolderItem& folder) { return QDir().mkpath(folder.NativePath()); }

bool WriteFile(const FolderItem& file, const QByteArray& content) {
    if (!MakeFolder(file.Parent())) return false;
    QFile f(file.NativePath());
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    return f.write(content) == content.size();
}

bool SetModified(const FolderItem& item, qint64 secondsSinceEpoch) {
    struct timespec times[2];
    times[0].tv_sec = secondsSinceEpoch;
    times[0].tv_nsec = 0;
    times[1] = times[0];
    return utimensat(AT_FDCWD, item.PathBytes().constData(), times, AT_SYMLINK_NOFOLLOW) == 0;
}

QStringList Names(const QList<FolderItem>& items) {
    QStringList out;
    for (const FolderItem& i : items) out << i.Name();
    return out;
}

} // namespace kavio::test
