// OpenApp: opening files in other applications. Asks the application
// registry (AppRegistry) which applications open a file, keeps those that open
// every file of a selection, fills an open-with submenu with one
// OpenAppMenuItem per application, and offers the applications of files no
// viewer of ours opens in the chooser (WinOpenerSelecter).
//
// Nothing is kept between calls: every submenu and every prompt asks afresh.
// Applications are started with each file as one argument; no shell reads a
// name. Main thread only, but for PrepareOpenWithPrompt. Nothing is caught
// here: an error of the registry passes to the caller.
#pragma once

#include "core/lists/FList.h"
#include "platform/cocoa/Foundation.h"
#include "platform/corefoundation/LaunchServices.h"
#include "runtime/FolderItem.h"

#include <QtCore/QList>
#include <functional>
#include <optional>

class QMenu;
class QWidget;

namespace kavio::OpenApp {

using AppList = QList<CocoaLibMod::NSURL>;

// The roles asked for: viewer and editor.
constexpr uint32_t kRoles = 6;

// The applications of a file: its default application first (when there is
// one), then the others sorted by their shown names. Empty for a nil or
// missing file, or when the registry knows no application for it.
AppList AppsForFolderItem(const FolderItem& file);
// True when the application is among the file's applications.
bool IsOpenable(const FolderItem& file, const CocoaLibMod::NSURL& application);
// The entries of `first` that also occur in `second`, in first's order.
AppList FolderItemArrayAnd(const AppList& first, const AppList& second);
// Fills the submenu with one item per application that opens every file:
// the first marked default (followed by a separator when more follow) when
// the first extension group's default survives. With `clear` the submenu is
// emptied first; without it the items are appended. The registry is asked
// once per distinct name extension, not per file.
void SetAppOpenMenuItem(QMenu* menu, const QList<FolderItem>& files, bool clear);
// The same in two steps, so that the enabling pass never waits for a disk:
// ChooseOpenWithApps asks the registry (which reads the files' types) on any
// thread; FillAppOpenMenu adds the items on the main thread, reading no file.
struct OpenWithChoice {
    AppList apps;        // the applications that open every file
    bool marked = false; // the first is the first group's default
    // Each application's name and icon, learnt with them (nullopt where
    // its entry did not read).
    QList<std::optional<OSLib::LaunchServices::ApplicationInfo>> infos;
};
OpenWithChoice ChooseOpenWithApps(const QList<FolderItem>& files);
void FillAppOpenMenu(QMenu* menu, const QList<FolderItem>& files, const OpenWithChoice& choice);
// Shows the chooser with the first file's applications (modal over `window`,
// or over the application when nullptr) and starts the chosen one with those
// files it opens; `why`, when not empty, says above the list why the program
// does not show the file itself. When no application opens the first file,
// a message says so (after `why`) in place of an empty chooser. False for an
// empty list; True otherwise, also when the user cancelled or the
// application opens none of the files.
bool OpenFileWithPrompt(const FList& files, QWidget* window, const QString& why = QString());

// The same in two steps, so that a disk that answers slowly never holds the
// windows: PrepareOpenWithPrompt learns what the chooser offers (which files
// are there, the applications of each and the first file's type), which
// asks the file system; it runs on any thread. The answer shows the chooser
// (or the message) and starts the chosen application on the main thread,
// reading no file: (window, why) as for OpenFileWithPrompt, the same result.
using PreparedPrompt = std::function<bool(QWidget* window, const QString& why)>;
PreparedPrompt PrepareOpenWithPrompt(const QList<FolderItem>& files);

// The URL of a file as the registry reads it.
CocoaLibMod::NSURL ItemURL(const FolderItem& file);
// The files of `files` that the application opens, as URLs, in order.
QList<CocoaLibMod::NSURL> OpenableItems(const QList<FolderItem>& files, const CocoaLibMod::NSURL& application);
// Starts the application with those of the files it opens, learnt on a
// worker with the start itself (reading its entry and the files' types
// could wait on a disk): the main thread goes on at once.
void LaunchOpenableLater(const CocoaLibMod::NSURL& application, const QList<FolderItem>& files);
// Starts the application with the items on a worker, for the same reason.
void LaunchLater(const CocoaLibMod::NSURL& application, const QList<CocoaLibMod::NSURL>& items);

} // namespace kavio::OpenApp
