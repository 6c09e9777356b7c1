#include "platform/desktop/FileIcons.h"

#include <QtCore/QHash>
#include <QtCore/QMimeDatabase>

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

} // namespace

QStringList IconNamesForFile(const FolderItem& item) {
    QStringList names;
    FileStat st = item.Stat();
    QMimeDatabase db;
    QMimeType type;
    if (st.isFolder) {
        type = db.mimeTypeForName(QStringLiteral("inode/directory"));
    } else if (st.isAlias && item.ResolveAlias().IsNull()) {
        type = db.mimeTypeForName(QStringLiteral("inode/symlink"));
    } else if (st.exists) {
        type = db.mimeTypeForFile(item.ResolveAlias().NativePath(), QMimeDatabase::MatchDefault);
    } else {
        type = db.mimeTypeForFile(item.NativePath(), QMimeDatabase::MatchExtension);
    }
    if (type.isValid()) {
        names << type.iconName();
        if (!type.genericIconName().isEmpty()) names << type.genericIconName();
    }
    bool folder = st.isFolder || (st.isAlias && item.ResolveAlias().IsFolder());
    names << (folder ? QStringLiteral("folder") : QStringLiteral("text-x-generic"));
    if (!folder) names << QStringLiteral("unknown");
    names.removeDuplicates();
    names.removeAll(QString());
    return names;
}

QIcon IconForFile(const FolderItem& item) {
    for (const QString& name : IconNamesForFile(item)) {
        QIcon icon = QIcon::fromTheme(name);
        if (!icon.isNull()) return icon;
    }
    FileStat st = item.Stat();
    bool folder = st.isFolder || (st.isAlias && item.ResolveAlias().IsFolder());
    if (st.isAlias) return Bundled(folder ? "dirlink" : "filelink");
    return Bundled(folder ? "dirclosed" : "file");
}

} // namespace kavio::desktop
