// CocoaLibMod::NSWorkSpace: the desktop services the program asks of the
// shared workspace: the icon of a file, the default application for a file,
// the mounted volumes, custom icons, revealing an item in the file manager,
// and the names and colours of the file labels.
//
// On Linux: icons come from the desktop's icon theme (or a custom icon kept
// in GIO's metadata), revealing goes to the file manager over D-Bus, custom
// icons are GIO's "metadata::custom-icon" where the desktop keeps metadata.
// The desktop services sit behind small interfaces that tests replace.
#pragma once

#include "platform/desktop/DesktopBridges.h"
#include "platform/desktop/FileIcons.h"
#include "runtime/FolderItem.h"
#include "runtime/LazyShared.h"
#include "runtime/Variant.h"

#include <QtCore/QList>
#include <QtCore/QStringList>
#include <QtCore/QUrl>
#include <QtGui/QIcon>
#include <QtGui/QImage>
#include <memory>

namespace kavio::CocoaLibMod {

class NSWorkSpace {
public:
    // The one workspace of the process.
    static NSWorkSpace& sharedWorkspace();

    // The item's icon: its custom icon when it has one, else the theme's icon
    // for its type. Main thread only (QIcon).
    QIcon iconForFile(const FolderItem& item) const;
    // The same drawn into a square image of `edge` pixels. Main thread only.
    QImage iconImageForFile(const FolderItem& item, int edge) const;

    // The same in two steps, for a window that must not wait on the item's
    // disk: what the icon is made of, read from the file system on any
    // thread (the custom icon's picture read there too), then the icon
    // drawn from it on the main thread, asking no file of the user's.
    struct IconFacts {
        QImage custom; // the custom icon's picture; null when there is none
        desktop::IconFacts theme;
    };
    IconFacts iconFactsForFile(const FolderItem& item) const;
    QImage iconImageFromFacts(const IconFacts& facts, int edge) const;
    // The desktop file of the application that opens the file, or an empty URL.
    QUrl URLForApplicationToOpenURL(const QUrl& url) const;
    // The mount points of the visible volumes on local file systems.
    QList<FolderItem> mountedLocalVolumePaths() const;
    // The mount points of removable media (mounted under /media or /run/media).
    QList<FolderItem> mountedRemovableMedia() const;
    // File managers here watch folders themselves: nothing needs telling.
    void noteFileSystemChanged(const FolderItem& item) const;
    // Makes `image` the item's custom icon (a null image removes it). The
    // picture is kept as a PNG in our data folder and named in the item's
    // "metadata::custom-icon". False when the desktop keeps no metadata for
    // the item, the item is missing, or the picture could not be written:
    // then the icon the item had is kept whole, `errnoValue` (when given)
    // holds the errno value of the call that failed (ENOSPC for a full
    // disk; 0 when none did) and `why` the writer's words.
    bool setIconForFileOptions(const QImage& image, const FolderItem& item, int* errnoValue = nullptr,
                               QString* why = nullptr) const;
    // Shows the item selected in a file manager window; with only a root,
    // shows that folder. Nil items stand for "none": both nil gives False and
    // sends nothing. Without a file manager on D-Bus the item's folder (or the
    // root) is opened with the desktop's default application.
    bool selectFileInFileViewerRootedAtPath(const FolderItem& path, const FolderItem& root) const;
    // The label names by number (index 0 "None"), and their colours.
    QStringList fileLabels() const;
    QList<Color> fileLabelColors() const;

    // The folder that keeps the pictures of custom icons.
    static FolderItem CustomIconFolder();
    // The file in it that keeps the custom icon of `item`.
    static FolderItem CustomIconFileFor(const FolderItem& item);

    // Replace the desktop services (nullptr: the real ones). For tests.
    void SetFileManagerBridge(std::shared_ptr<desktop::FileManagerBridge> bridge);
    void SetMetadataStore(std::shared_ptr<desktop::FileMetadataStore> store);
    void SetDefaultApplications(std::shared_ptr<desktop::DefaultApplications> apps);

private:
    NSWorkSpace() = default;
    std::shared_ptr<desktop::FileManagerBridge> Bridge() const;
    std::shared_ptr<desktop::FileMetadataStore> Store() const;
    std::shared_ptr<desktop::DefaultApplications> Apps() const;

    mutable LazyShared<desktop::FileManagerBridge> bridge_;
    mutable LazyShared<desktop::FileMetadataStore> store_;
    mutable LazyShared<desktop::DefaultApplications> apps_;
};

} // namespace kavio::CocoaLibMod
