// KavioViewersHooks: the services of later parts that the dispatcher and the
// viewer menus call: offering files to other applications, the history of
// visited folders, the menus of the menu bar by name, and the application's
// open-document entry. The parts that provide them register them at
// start-up; tests register fakes.
//
// Until a hook is registered: the chooser of other applications answers
// false (nothing offered), logged; the history is empty; a menu is looked
// for among the application's top-level widgets by object name (a menu
// itself, or a menu inside a menu bar or window); a document is not opened,
// logged.
//
// Main thread only, but for the chooser's look-up (OpenWithPromptHook).
// Errors of a hook pass to the caller.
#pragma once

#include "core/lists/FList.h"
#include "runtime/FolderItem.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>
#include <cstdint>
#include <functional>
#include <memory>

class QMenu;
class QWidget;

namespace kavio::KavioViewersHooks {

// The chooser of other applications, ready to be shown: it shows the
// chooser of the applications that can open the first item and opens the
// items with the chosen one; `why`, when not empty, tells above the list why
// the program does not show the item itself. False when it had nothing to
// offer (no item is there); true otherwise, also when the user cancelled or
// no application opens the item (the user is told so). Main thread; it
// reads no file.
using OpenWithOffer = std::function<bool(QWidget* parent, const QString& why)>;
// Learns what the chooser offers for the items (which are there, the
// applications of each), which asks the file system: the dispatcher calls it
// on a worker, so that a slow disk holds no window. Any thread.
using OpenWithPromptHook = std::function<OpenWithOffer(const QList<FolderItem>& items)>;
// An empty function removes the hook.
void SetOpenWithPromptHook(OpenWithPromptHook hook);
// The hook registered now, to be called on any thread; empty when none is
// registered (the caller tells, when it needs one). Main thread.
OpenWithPromptHook OpenWithPrompt();

// The visited folders, newest first.
class HistorySource {
public:
    virtual ~HistorySource() = default;
    virtual int64_t Count() = 0;
    // The path at the 0-based position, as the file system's bytes; empty
    // out of range.
    virtual QByteArray GetPathAtIndex(int64_t index) = 0;
};
// nullptr removes the source.
void SetHistorySource(std::shared_ptr<HistorySource> source);
int64_t HistoryCount();
QByteArray HistoryPathAtIndex(int64_t index);

// The menu of the menu bar with this name; nullptr when there is none.
using MenuFinder = std::function<QMenu*(const QString& name)>;
// An empty function restores the search among the top-level widgets.
void SetMenuFinder(MenuFinder finder);
QMenu* FindMenu(const QString& name);

// The application's open-document entry: opens the item as a document the
// desktop asks the program to open (the application's handler passes it to
// KavioViewersMng::OpenFolderItem). Main thread.
using OpenDocumentHook = std::function<void(const FolderItem& item)>;
// An empty function removes the hook.
void SetOpenDocumentHook(OpenDocumentHook hook);
// True when a hook took the item.
bool OpenDocument(const FolderItem& item);

} // namespace kavio::KavioViewersHooks
