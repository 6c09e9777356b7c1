// LaunchServices: which applications can open an item, which one opens it by
// default, and opening items with a chosen application, through GIO.
//
// An application is named by the URL of its desktop entry file
// ("file:///usr/share/applications/org.example.Viewer.desktop"): the lists
// and the default come from the desktop entries' MIME types, the
// "mimeinfo.cache" files that update-desktop-database builds and the
// "mimeapps.list" files of the XDG configuration and data folders. GIO reads
// those folders once per process and follows later changes itself.
//
// Applications are started by GIO from their desktop entries with the items
// as separate arguments: no shell ever reads an item's name.
#pragma once

#include "platform/cocoa/Foundation.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <cstdint>
#include <optional>

namespace kavio::OSLib::LaunchServices {

using CocoaLibMod::NSURL;

// Launch Services' role bits, passed on as they are. Desktop entries know no
// roles: a mask that asks for viewers or editors (kLSRolesAll does) gets the
// item's applications; a mask asking neither gets none.
enum LSRolesMask : uint32_t {
    kLSRolesNone = 1,
    kLSRolesViewer = 2,
    kLSRolesEditor = 4,
    kLSRolesShell = 8,
    kLSRolesAll = 0xFFFFFFFFu,
};

// The content type GIO gives the item: the MIME type of a file (read from
// its name and, for a file that exists, its first bytes), "inode/directory"
// for a folder, "x-scheme-handler/<scheme>" for a URL of another scheme.
// Raises NilObjectException for the empty URL.
QString ContentTypeForURL(const NSURL& url);

// The URLs of every application that can open the item, in GIO's order (the
// default first, then the other associations, then the fallbacks for parent
// types). nullopt when there is none or the roles ask for none. Raises
// NilObjectException for the empty URL.
std::optional<QList<NSURL>> LSCopyApplicationURLsForURL(const NSURL& url, uint32_t roles);

// The URL of the application that opens the item by default: the one
// "mimeapps.list" names, else the first that declares the type. nullopt when
// there is none or the roles ask for none. Raises NilObjectException for the
// empty URL.
std::optional<NSURL> LSGetApplicationForURL(const NSURL& url, uint32_t roles);

// What a menu shows of an application.
struct ApplicationInfo {
    NSURL url;        // its desktop entry file
    QString id;       // the desktop file ID ("org.example.Viewer.desktop"); empty outside the XDG folders
    QString name;     // the entry's Name, in the user's language
    QString iconName; // a theme icon name or an icon file path; empty when it has none
};

// The facts of an application; nullopt when the URL names no readable
// desktop entry of an application.
std::optional<ApplicationInfo> LSCopyApplicationInfo(const NSURL& application);

// Starts the application with the items (in that order) as its arguments:
// paths for an entry whose Exec takes files, URLs for one that takes URLs.
// An entry that takes one item at a time is started once per item. True when
// GIO started it; false when the URL names no application or it could not be
// started: the reason goes to `error` (when given) and to the log under
// "LaunchServices". Whether the application then accepts the items is not
// known here. Raises NilObjectException for the empty application URL.
bool LSOpenItemsWithApplication(const NSURL& application, const QList<NSURL>& items, QString* error = nullptr);

} // namespace kavio::OSLib::LaunchServices
