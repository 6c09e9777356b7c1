#include "platform/desktop/FileIcons.h"

#include "platform/files/RegularFile.h"

#include <QtCore/QHash>
#include <QtCore/QMimeDatabase>
#include <cerrno>
#include <unistd.h>

namespace kavio::desktop {

namespace {

// Icons that Qt carries in its own resources: always there. One QIcon per
// picture, kept: a QIcon keeps the pixmaps it has read, so each file is read
// and decoded once instead of once per item (a folder tree makes an icon for
// every sub-folder of an opened row). Main thread only, like QIcon.
QIcon Bundled(const char* base) {
    static QHash<QByteArray, QIcon> made;
    const auto found = made.constFind(QByteArray(base));
    if (found != made.constEnd()) return *found;
    QIcon icon;
    for (int size : {16, 32, 128})
        icon.addFile(QStringLiteral(":/qt-project.org/styles/commonstyle/images/%1-%2.png")
                         .arg(QLatin1String(base))
                         .arg(size),
                     QSize(size, size));
    made.insert(QByteArray(base), icon);
    return icon;
}

// The facts of an item of the type (invalid: none known): its icon's names,
// then the generic ones of a folder or a file.
IconFacts FactsOfType(const QMimeType& type, bool folder, bool alias) {
    IconFacts facts;
    facts.folder = folder;
    facts.alias = alias;
    if (type.isValid()) {
        facts.names << type.iconName();
        if (!type.genericIconName().isEmpty()) facts.names << type.genericIconName();
    }
    facts.names << (folder ? QStringLiteral("folder") : QStringLiteral("text-x-generic"));
    if (!folder) facts.names << QStringLiteral("unknown");
    facts.names.removeDuplicates();
    facts.names.removeAll(QString());
    return facts;
}

// As many of a file's first bytes as the type database weighs.
constexpr qsizetype kHeadBytes = 16384;

// The regular file's first bytes, read here. The type database, given only a
// path, reads the file itself while it holds its one lock, and every other
// thread's lookup waits for that lock: the main thread's known-facts lookups
// would wait for a disk that does not answer.
QByteArray Head(const FolderItem& item) {
    const int fd = OpenRegularForReading(item.PathBytes());
    if (fd < 0) return {};
    QByteArray data(kHeadBytes, Qt::Uninitialized);
    qsizetype got = 0;
    while (got < data.size()) {
        const ssize_t n = ::read(fd, data.data() + got, size_t(data.size() - got));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += n;
    }
    ::close(fd);
    data.truncate(got);
    return data;
}

} // namespace

QStringList IconNamesForFile(const FolderItem& item) { return IconFactsForFile(item).names; }

IconFacts IconFactsOfKnown(const FolderItem& item, bool folder, bool alias) {
    QMimeDatabase db;
    return FactsOfType(folder ? db.mimeTypeForName(QStringLiteral("inode/directory"))
                              : db.mimeTypeForFile(item.NativePath(), QMimeDatabase::MatchExtension),
                       folder, alias);
}

IconFacts IconFactsForFile(const FolderItem& item) {
    const FileStat st = item.Stat();
    // A link's target, read once: whether it leads anywhere, and to what.
    const FolderItem target = st.isAlias ? item.ResolveAlias() : item;
    QMimeDatabase db;
    QMimeType type;
    if (st.isFolder) {
        type = db.mimeTypeForName(QStringLiteral("inode/directory"));
    } else if (st.isAlias && target.IsNull()) {
        type = db.mimeTypeForName(QStringLiteral("inode/symlink"));
    } else if (st.exists) {
        type = db.mimeTypeForFileNameAndData(target.NativePath(), Head(target));
    } else {
        type = db.mimeTypeForFile(item.NativePath(), QMimeDatabase::MatchExtension);
    }
    return FactsOfType(type, st.isFolder || (st.isAlias && !target.IsNull() && target.IsFolder()), st.isAlias);
}

QIcon IconFromFacts(const IconFacts& facts) {
    for (const QString& name : facts.names) {
        QIcon icon = QIcon::fromTheme(name);
        if (!icon.isNull()) return icon;
    }
    if (facts.alias) return Bundled(facts.folder ? "dirlink" : "filelink");
    return Bundled(facts.folder ? "dirclosed" : "file");
}

QIcon IconForFile(const FolderItem& item) { return IconFromFacts(IconFactsForFile(item)); }

} // namespace kavio::desktop
