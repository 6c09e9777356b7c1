// The desktop services behind the workspace: the file manager (reveal an
// item, open a folder) and GIO's per-file metadata (custom icons). Each sits
// behind a small interface so that tests can put fakes in their place.
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUrl>
#include <memory>
#include <optional>

namespace kavio::desktop {

// The desktop's file manager.
class FileManagerBridge {
public:
    virtual ~FileManagerBridge() = default;
    // org.freedesktop.FileManager1.ShowItems: opens the items' folders with
    // the items selected. False when no file manager answered.
    virtual bool ShowItems(const QStringList& uris) = 0;
    // org.freedesktop.FileManager1.ShowFolders: opens the folders themselves.
    virtual bool ShowFolders(const QStringList& uris) = 0;
    // Opens a folder with the desktop's default application for folders.
    virtual bool OpenFolder(const QString& uri) = 0;
};

// GIO's metadata of files ("metadata::" attributes), kept by the desktop.
class FileMetadataStore {
public:
    virtual ~FileMetadataStore() = default;
    // Sets a string attribute; an empty value removes it. False when the
    // desktop keeps no metadata for that file.
    virtual bool SetString(const QByteArray& path, const QByteArray& key, const QString& value) = 0;
    // The attribute, or nullopt when it is not set or cannot be read.
    virtual std::optional<QString> GetString(const QByteArray& path, const QByteArray& key) = 0;
};

// The default application for a file, as the desktop chooses it.
class DefaultApplications {
public:
    virtual ~DefaultApplications() = default;
    // The desktop file of the default application for the file, or an empty URL.
    virtual QUrl DefaultApplicationFor(const QByteArray& path) = 0;
};

// The real services: D-Bus with a GIO fallback, and GIO.
std::shared_ptr<FileManagerBridge> SystemFileManagerBridge();
std::shared_ptr<FileMetadataStore> GioFileMetadataStore();
std::shared_ptr<DefaultApplications> GioDefaultApplications();

} // namespace kavio::desktop
