/*
 * Implements the three desktop interfaces with blocking calls: reveal requests go over the session
 * bus to the file manager, while opening folders, file metadata and default applications go
 * through GIO. The implementing classes hold no state, and the factory functions at the end make a
 * new object on each call. Failures come back as false, nullopt or an empty URL; the GLib error
 * text is freed without being passed on.
 */
#include "platform/desktop/DesktopBridges.h"

#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusMessage>

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

namespace kavio::desktop {

namespace {

// Owns one GObject reference.
template <class T>
struct GRef {
    T* p = nullptr;
    // Takes over the caller's reference without adding one, so it fits GLib functions that return
    // a new reference. Null is allowed, as from a failed query.
    explicit GRef(T* ptr) : p(ptr) {}
    ~GRef() {
        if (p) g_object_unref(p);
    }
    // A copy would release the same reference a second time.
    GRef(const GRef&) = delete;
    GRef& operator=(const GRef&) = delete;
};

struct GErr {
    // Must be null when its address goes to a GLib call, so use a fresh one for each call that may
    // fail.
    GError* e = nullptr;
    ~GErr() {
        if (e) g_error_free(e);
    }
};

class DBusFileManager : public FileManagerBridge {
public:
    bool ShowItems(const QStringList& uris) override { return Call("ShowItems", uris); }
    bool ShowFolders(const QStringList& uris) override { return Call("ShowFolders", uris); }

    bool OpenFolder(const QString& uri) override {
        // GIO starts the application with an argument list; no shell is involved.
        GErr err;
        return g_app_info_launch_default_for_uri(uri.toUtf8().constData(), nullptr, &err.e) != FALSE;
    }

private:
    // Both reveal methods take the same arguments, so only the method name differs.
    static bool Call(const char* method, const QStringList& uris) {
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected()) return false;
        QDBusMessage msg = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
            QStringLiteral("org.freedesktop.FileManager1"), QString::fromLatin1(method));
        // The D-Bus method expects two arguments, the list of URIs and a startup ID; the second is
        // sent empty but cannot be left out.
        msg << uris << QString();
        // Blocks the calling thread for up to 5000 ms. A timeout or a missing service gives an
        // error message instead of a reply, and so false.
        QDBusMessage reply = bus.call(msg, QDBus::Block, 5000);
        return reply.type() == QDBusMessage::ReplyMessage;
    }
};

class GioMetadata : public FileMetadataStore {
public:
    bool SetString(const QByteArray& path, const QByteArray& key, const QString& value) override {
        GRef<GFile> file(g_file_new_for_path(path.constData()));
        GErr err;
        gboolean ok;
        if (value.isEmpty()) {
            // Setting the invalid type with no value is GIO's way to unset an attribute; storing
            // an empty text would leave it present.
            ok = g_file_set_attribute(file.p, key.constData(), G_FILE_ATTRIBUTE_TYPE_INVALID, nullptr,
                                      G_FILE_QUERY_INFO_NOFOLLOW_SYMLINKS, nullptr, &err.e);
        } else {
            ok = g_file_set_attribute_string(file.p, key.constData(), value.toUtf8().constData(),
                                             G_FILE_QUERY_INFO_NOFOLLOW_SYMLINKS, nullptr, &err.e);
        }
        return ok != FALSE;
    }

    std::optional<QString> GetString(const QByteArray& path, const QByteArray& key) override {
        GRef<GFile> file(g_file_new_for_path(path.constData()));
        GErr err;
        GRef<GFileInfo> info(
            g_file_query_info(file.p, key.constData(), G_FILE_QUERY_INFO_NOFOLLOW_SYMLINKS, nullptr, &err.e));
        // The query can succeed for a file that lacks the attribute, so its presence is checked
        // separately.
        if (!info.p || !g_file_info_has_attribute(info.p, key.constData())) return std::nullopt;
        const char* v = g_file_info_get_attribute_string(info.p, key.constData());
        if (!v) return std::nullopt;
        // The text belongs to the info object, so it is copied before that is released on return.
        return QString::fromUtf8(v);
    }
};

class GioApplications : public DefaultApplications {
public:
    QUrl DefaultApplicationFor(const QByteArray& path) override {
        GRef<GFile> file(g_file_new_for_path(path.constData()));
        GErr err;
        // Links are followed here, unlike in the metadata calls, so a link gets the application of
        // its target.
        GRef<GFileInfo> info(g_file_query_info(file.p, G_FILE_ATTRIBUTE_STANDARD_CONTENT_TYPE,
                                               G_FILE_QUERY_INFO_NONE, nullptr, &err.e));
        if (!info.p) return {};
        const char* type = g_file_info_get_content_type(info.p);
        if (!type) return {};
        GRef<GAppInfo> app(g_app_info_get_default_for_type(type, FALSE));
        // Only a desktop application has a desktop file to name; any other kind counts as none.
        if (!app.p || !G_IS_DESKTOP_APP_INFO(app.p)) return {};
        const char* desktopFile = g_desktop_app_info_get_filename(G_DESKTOP_APP_INFO(app.p));
        if (!desktopFile) return {};
        return QUrl::fromLocalFile(QString::fromUtf8(desktopFile));
    }
};

} // namespace

std::shared_ptr<FileManagerBridge> SystemFileManagerBridge() { return std::make_shared<DBusFileManager>(); }
std::shared_ptr<FileMetadataStore> GioFileMetadataStore() { return std::make_shared<GioMetadata>(); }
std::shared_ptr<DefaultApplications> GioDefaultApplications() { return std::make_shared<GioApplications>(); }

} // namespace kavio::desktop
