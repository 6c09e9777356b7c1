/*
 * Finds applications by reducing an item's URL to a content type and asking GIO which desktop
 * entries handle that type. The lookups return URLs of desktop entry files, and the info and
 * launch functions take such a URL and load the entry again from its file. Nothing is kept here
 * between calls, so an entry that can no longer be loaded is reported by those functions as no
 * application. Single GLib objects are released at the end of their scope, while each GList is
 * freed by hand after its last use.
 */
#include "platform/corefoundation/LaunchServices.h"

#include "core/errors/ErrMng.h"
#include "runtime/RuntimeException.h"

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

namespace kavio::OSLib::LaunchServices {

namespace {

void RequireURL(const NSURL& url, const char* operation) {
    if (url.IsEmpty())
        throw NilObjectException(QStringLiteral("LaunchServices.%1: no URL").arg(QLatin1String(operation)));
}

// A mask of 9 (kLSRolesNone with kLSRolesShell) shares no bit with 2 | 4 and gives false; a single
// one of the two bits is enough for true.
bool AsksForApplications(uint32_t roles) {
    return (roles & (kLSRolesViewer | kLSRolesEditor)) != 0;
}

// The URL of an application's desktop entry file; the empty URL for an
// application GIO did not read from a file.
NSURL DesktopFileURL(GAppInfo* info) {
    // The type check must come before the cast below, because GAppInfo is an interface that other
    // classes can implement too.
    if (!info || !G_IS_DESKTOP_APP_INFO(info)) return {};
    const char* filename = g_desktop_app_info_get_filename(G_DESKTOP_APP_INFO(info));
    if (!filename || !*filename) return {};
    return NSURL::FileURLWithPathBytes(QByteArray(filename));
}

// The caller owns the returned reference and must release it.
GFile* NewGFile(const NSURL& url) {
    if (url.isFileURL()) return g_file_new_for_path(url.FileSystemPathBytes().constData());
    return g_file_new_for_uri(url.absoluteString().toUtf8().constData());
}

QString Utf8(const char* text) {
    return text ? QString::fromUtf8(text) : QString();
}

} // namespace

QString ContentTypeForURL(const NSURL& url) {
    RequireURL(url, "ContentTypeForURL");
    if (!url.isFileURL())
        return QStringLiteral("x-scheme-handler/") + url.ToQUrl().scheme().toLower();
    const QByteArray path = url.FileSystemPathBytes();
    g_autoptr(GFile) file = g_file_new_for_path(path.constData());
    // No GError is asked for: a failed query shows as a null info and leads to the guess by name
    // below.
    g_autoptr(GFileInfo) info =
        g_file_query_info(file, G_FILE_ATTRIBUTE_STANDARD_CONTENT_TYPE, G_FILE_QUERY_INFO_NONE, nullptr, nullptr);
    if (info) {
        const char* type = g_file_info_get_content_type(info);
        if (type && *type) return Utf8(type);
    }
    // A file that cannot be read (or does not exist): by its name alone.
    g_autofree char* basename = g_file_get_basename(file);
    g_autofree char* guessed = g_content_type_guess(basename, nullptr, 0, nullptr);
    return Utf8(guessed);
}

std::optional<QList<NSURL>> LSCopyApplicationURLsForURL(const NSURL& url, uint32_t roles) {
    RequireURL(url, "LSCopyApplicationURLsForURL");
    if (!AsksForApplications(roles)) return std::nullopt;
    const QByteArray type = ContentTypeForURL(url).toUtf8();
    if (type.isEmpty()) return std::nullopt;
    // GIO lists the associations in the order of its folders; the default
    // goes first here.
    QList<NSURL> result;
    {
        g_autoptr(GAppInfo) preferred = g_app_info_get_default_for_type(type.constData(), FALSE);
        const NSURL app = DesktopFileURL(preferred);
        if (!app.IsEmpty()) result.append(app);
    }
    GList* apps = g_app_info_get_all_for_type(type.constData());
    for (GList* l = apps; l; l = l->next) {
        const NSURL app = DesktopFileURL(G_APP_INFO(l->data));
        // The default usually turns up again among all applications of the type, so an entry
        // already in the result is skipped and keeps its first place.
        if (!app.IsEmpty() && !result.contains(app)) result.append(app);
    }
    // The list and a reference to each application belong to this function, so both are released,
    // after the loop has finished with them.
    g_list_free_full(apps, g_object_unref);
    if (result.isEmpty()) return std::nullopt;
    return result;
}

std::optional<NSURL> LSGetApplicationForURL(const NSURL& url, uint32_t roles) {
    RequireURL(url, "LSGetApplicationForURL");
    if (!AsksForApplications(roles)) return std::nullopt;
    const QByteArray type = ContentTypeForURL(url).toUtf8();
    if (type.isEmpty()) return std::nullopt;
    g_autoptr(GAppInfo) app = g_app_info_get_default_for_type(type.constData(), FALSE);
    const NSURL result = DesktopFileURL(app);
    // A default without a desktop file counts as none here, while the list function may still find
    // other applications for the same type.
    if (result.IsEmpty()) return std::nullopt;
    return result;
}

std::optional<ApplicationInfo> LSCopyApplicationInfo(const NSURL& application) {
    if (!application.isFileURL()) return std::nullopt;
    const QByteArray path = application.FileSystemPathBytes();
    g_autoptr(GDesktopAppInfo) app = g_desktop_app_info_new_from_filename(path.constData());
    if (!app) return std::nullopt;
    ApplicationInfo info;
    info.url = application;
    info.id = Utf8(g_app_info_get_id(G_APP_INFO(app)));
    info.name = Utf8(g_app_info_get_name(G_APP_INFO(app)));
    // The icon is borrowed from the application and must not be released; the text made from it is
    // owned and is freed here.
    if (GIcon* icon = g_app_info_get_icon(G_APP_INFO(app))) {
        g_autofree char* text = g_icon_to_string(icon);
        info.iconName = Utf8(text);
    }
    return info;
}

bool LSOpenItemsWithApplication(const NSURL& application, const QList<NSURL>& items, QString* error) {
    RequireURL(application, "LSOpenItemsWithApplication");
    // Logs the reason, hands it to the caller if wanted and gives false, so that each failure
    // below is a single return.
    auto fail = [&](const QString& why) {
        ErrMng::LogError(QStringLiteral("LaunchServices"), why);
        if (error) *error = why;
        return false;
    };
    if (!application.isFileURL())
        return fail(QStringLiteral("Not an application: ") + application.absoluteString());
    const QByteArray path = application.FileSystemPathBytes();
    g_autoptr(GDesktopAppInfo) app = g_desktop_app_info_new_from_filename(path.constData());
    if (!app) return fail(QStringLiteral("Not an application: ") + application.absoluteString());

    GList* files = nullptr;
    for (const NSURL& item : items) {
        if (item.IsEmpty()) continue;
        // Appending keeps the items' order and may change the head of the list, hence the
        // assignment. With no usable item the list stays null, which is GLib's empty list, and the
        // application starts without arguments.
        files = g_list_append(files, NewGFile(item));
    }
    g_autoptr(GAppLaunchContext) context = g_app_launch_context_new();
    g_autoptr(GError) launchError = nullptr;
    const gboolean launched = g_app_info_launch(G_APP_INFO(app), files, context, &launchError);
    // The launch does not take over the files, so they are released before the result is checked,
    // on success and failure alike.
    g_list_free_full(files, g_object_unref);
    if (!launched)
        return fail(QStringLiteral("Cannot start %1: %2")
                        .arg(application.absoluteString(),
                             launchError ? Utf8(launchError->message) : QStringLiteral("unknown error")));
    if (error) error->clear();
    return true;
}

} // namespace kavio::OSLib::LaunchServices
