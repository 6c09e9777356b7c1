/*
 * Serves icons, default applications, mounted volumes, file manager windows and label colours
 * through replaceable desktop services. A custom icon lives in two places: a PNG under the data
 * folder, named from a hash of the item's path, and a metadata entry on the item holding that
 * PNG's URL. Setting an icon writes both, and the icon readers follow the entry to the picture,
 * falling back to the desktop's icon when either is unusable. Icon drawing can be done in one call
 * or split into gathering facts and painting them later.
 */
#include "platform/files/NSWorkSpace.h"

#include "core/errors/ErrMng.h"
#include "platform/desktop/FileIcons.h"
#include "platform/desktop/MountTable.h"
#include "platform/desktop/XdgAttributes.h"
#include "platform/desktop/XdgDirs.h"
#include "platform/files/VolumeMng.h"
#include "platform/imaging/ImageEncoder.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtGui/QPainter>
#include <cerrno>
#include <cstring>

namespace kavio::CocoaLibMod {

namespace {
const QByteArray kCustomIconKey = QByteArrayLiteral("metadata::custom-icon");
const QString kWorkSpaceSender = QStringLiteral("NSWorkSpace");
} // namespace

NSWorkSpace& NSWorkSpace::sharedWorkspace() {
    // Built on the first call; C++ makes that initialisation happen once even when threads race to
    // it.
    static NSWorkSpace workspace;
    return workspace;
}

std::shared_ptr<desktop::FileManagerBridge> NSWorkSpace::Bridge() const {
    // Returned as a shared pointer by value, so a caller's bridge stays alive even if
    // SetFileManagerBridge replaces it meanwhile.
    return bridge_.Get(&desktop::SystemFileManagerBridge);
}

std::shared_ptr<desktop::FileMetadataStore> NSWorkSpace::Store() const {
    return store_.Get(&desktop::GioFileMetadataStore);
}

std::shared_ptr<desktop::DefaultApplications> NSWorkSpace::Apps() const {
    return apps_.Get(&desktop::GioDefaultApplications);
}

void NSWorkSpace::SetFileManagerBridge(std::shared_ptr<desktop::FileManagerBridge> bridge) {
    bridge_.Set(std::move(bridge));
}

void NSWorkSpace::SetMetadataStore(std::shared_ptr<desktop::FileMetadataStore> store) {
    store_.Set(std::move(store));
}

void NSWorkSpace::SetDefaultApplications(std::shared_ptr<desktop::DefaultApplications> apps) {
    apps_.Set(std::move(apps));
}

FolderItem NSWorkSpace::CustomIconFolder() {
    return FolderItem::FromNativeBytes(desktop::DataHome() + "/kavio/CustomIcons");
}

FolderItem NSWorkSpace::CustomIconFileFor(const FolderItem& item) {
    // The same path gives the same file name, so a new icon for an item replaces its earlier
    // picture. The 40 hex digits hold no slash and have a fixed length, however long the path is.
    QByteArray hash = QCryptographicHash::hash(item.PathBytes(), QCryptographicHash::Sha1).toHex();
    return CustomIconFolder().ChildBytes(hash + ".png");
}

QIcon NSWorkSpace::iconForFile(const FolderItem& item) const {
    if (item.IsNull()) return desktop::IconForFile(item);
    if (auto custom = Store()->GetString(item.PathBytes(), kCustomIconKey)) {
        FolderItem file = FolderItem::FromURLPath(*custom);
        if (!file.IsNull() && file.Exists()) {
            QIcon icon(file.NativePath());
            // A QIcon made from a file name is not null even when the file cannot be decoded; the
            // empty size list reveals that, and the desktop icon is used instead.
            if (!icon.isNull() && !icon.availableSizes().isEmpty()) return icon;
        }
    }
    return desktop::IconForFile(item);
}

QImage NSWorkSpace::iconImageForFile(const FolderItem& item, int edge) const {
    QImage out(edge, edge, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, and an icon need not cover the whole square.
    out.fill(Qt::transparent);
    QPainter p(&out);
    iconForFile(item).paint(&p, QRect(0, 0, edge, edge));
    p.end();
    return out;
}

// Reads the custom picture as a QImage, which unlike a QPixmap may be used outside the GUI thread.
// A picture that cannot be decoded stays null, which iconImageFromFacts takes as the sign to draw
// the theme icon, so the theme facts are gathered in either case.
NSWorkSpace::IconFacts NSWorkSpace::iconFactsForFile(const FolderItem& item) const {
    IconFacts facts;
    if (!item.IsNull()) {
        if (auto custom = Store()->GetString(item.PathBytes(), kCustomIconKey)) {
            const FolderItem file = FolderItem::FromURLPath(*custom);
            if (!file.IsNull() && file.Exists()) facts.custom = QImage(file.NativePath());
        }
    }
    facts.theme = desktop::IconFactsForFile(item);
    return facts;
}

QImage NSWorkSpace::iconImageFromFacts(const IconFacts& facts, int edge) const {
    QImage out(edge, edge, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter p(&out);
    const QIcon icon = facts.custom.isNull() ? desktop::IconFromFacts(facts.theme)
                                             : QIcon(QPixmap::fromImage(facts.custom));
    icon.paint(&p, QRect(0, 0, edge, edge));
    p.end();
    return out;
}

QUrl NSWorkSpace::URLForApplicationToOpenURL(const QUrl& url) const {
    try {
        FolderItem item = FolderItem::FromURL(url);
        if (item.IsNull()) return {};
        // An empty URL can mean no item or a caught exception; only the latter is logged here.
        return Apps()->DefaultApplicationFor(item.PathBytes());
    } catch (const std::exception&) {
        ErrMng::LogError(QStringLiteral("NSWorkSpace"), QStringLiteral("fail to call URLForApplicationToOpenURL"));
        return {};
    }
}

QList<FolderItem> NSWorkSpace::mountedLocalVolumePaths() const {
    QList<FolderItem> out;
    for (const desktop::MountEntry& e : VolumeMng::VisibleMountEntries())
        if (!desktop::IsNetworkFileSystem(e.fsType)) out.append(FolderItem::FromNativeBytes(e.mountPoint));
    return out;
}

QList<FolderItem> NSWorkSpace::mountedRemovableMedia() const {
    QList<FolderItem> out;
    for (const desktop::MountEntry& e : VolumeMng::VisibleMountEntries()) {
        FolderItem mp = FolderItem::FromNativeBytes(e.mountPoint);
        // Judged by where the volume is mounted, not by its device: one mounted at /mnt/usb is
        // left out.
        if (mp.IsInside(FolderItem(QStringLiteral("/media"))) || mp.IsInside(FolderItem(QStringLiteral("/run/media"))))
            out.append(mp);
    }
    return out;
}

void NSWorkSpace::noteFileSystemChanged(const FolderItem&) const {}

// A null image removes the custom icon, any other sets it. False need not come with an error
// number: a null or missing item returns with 0 and leaves why untouched.
bool NSWorkSpace::setIconForFileOptions(const QImage& image, const FolderItem& item, int* errnoValue,
                                        QString* why) const {
    if (errnoValue) *errnoValue = 0;
    if (item.IsNull() || !item.Exists()) return false;
    FolderItem iconFile = CustomIconFileFor(item);
    if (image.isNull()) {
        bool ok = Store()->SetString(item.PathBytes(), kCustomIconKey, QString());
        // The picture goes only after the store has accepted the change; if it refuses, the entry
        // still leads to an existing file.
        if (ok) iconFile.Delete();
        return ok;
    }
    const FolderItem folder = CustomIconFolder();
    // mkpath answers only true or false, so errno is cleared first to keep an older error from
    // being reported; EIO stands in when none was set.
    errno = 0;
    if (!QDir().mkpath(folder.NativePath())) {
        const int e = errno != 0 ? errno : EIO;
        if (errnoValue) *errnoValue = e;
        if (why) *why = QString::fromLocal8Bit(std::strerror(e));
        ErrMng::LogError(kWorkSpaceSender, QStringLiteral("fail to make the custom icon folder;F=") + folder.NativePath());
        return false;
    }
    // Through the checked write: the icon the file had stays whole until the
    // new one is all on the disk (a full disk keeps the old picture).
    QString failure;
    if (!imaging::WriteImageFile(image, iconFile, "png", -1, PictureSource(), &failure, errnoValue)) {
        ErrMng::LogError(kWorkSpaceSender, QStringLiteral("fail to keep the custom icon;F=") + iconFile.NativePath() +
                                               QStringLiteral(";") + failure);
        if (why) *why = failure;
        return false;
    }
    // The entry is written last, so it is not pointed at a picture that failed to be written.
    if (!Store()->SetString(item.PathBytes(), kCustomIconKey, iconFile.URLPath())) {
        iconFile.Delete();
        return false;
    }
    return true;
}

// With a path given, root is ignored. Each request falls back to opening a folder when the bridge
// answers false: the path's parent, or the path itself when it has no parent.
bool NSWorkSpace::selectFileInFileViewerRootedAtPath(const FolderItem& path, const FolderItem& root) const {
    if (path.IsNull() && root.IsNull()) return false;
    auto bridge = Bridge();
    if (!path.IsNull()) {
        if (bridge->ShowItems({path.URLPath()})) return true;
        FolderItem folder = path.Parent().IsNull() ? path : path.Parent();
        return bridge->OpenFolder(folder.URLPath());
    }
    if (bridge->ShowFolders({root.URLPath()})) return true;
    return bridge->OpenFolder(root.URLPath());
}

QStringList NSWorkSpace::fileLabels() const { return desktop::LabelNames(); }

QList<Color> NSWorkSpace::fileLabelColors() const {
    QList<Color> out;
    // The colour is packed as 0xRRGGBB and each cast keeps the low 8 bits: 0x3366CC gives 0x33,
    // 0x66 and 0xCC, with 255 for full opacity.
    for (unsigned rgb : desktop::LabelColors())
        out.append(Color{uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb), 255});
    return out;
}

} // namespace kavio::CocoaLibMod
