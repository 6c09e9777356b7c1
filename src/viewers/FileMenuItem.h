// FileMenuItem: a menu item bound to one file-system item (a folder or a
// file), as the Favourites, Place and Recent Folders menus list them; an
// empty one is the placeholder of the Place menu. Choosing it shows a folder
// in the front folder window's current tab (a picture window in front is
// passed over), or else hands the item to KavioViewersMng::OpenFolderItem: a
// folder then opens in a new window, a picture in the picture viewer, a
// missing item nowhere (no dialog).
//
// Whether the item is there and a folder is asked on a worker (the item's
// disk may not answer); the choice is carried out on the main thread once
// known.
//
// When the front window's Open answers false because it opened the folder
// in a window of its own (the Alt key asks for a new window), that window is
// the one the choice opens: the item is not opened a second time.
//
// The item holds its bound item strongly; it is enabled exactly when it has
// one (whether the item still exists is not asked here). An item made on nil
// or on a missing item is invisible, without text, and disabled. The
// Computer item (FolderViewerMng::ViewerMng_Computerfolder) counts as
// present whether or not a folder stands at its path.
//
// Main thread only. The look's errors are logged; the opening's reach the
// main thread's executor, which logs them.
#pragma once

#include "runtime/FolderItem.h"
#include "runtime/menus/MenuItem.h"

#include <QtCore/QByteArray>

namespace kavio {

class FileMenuItem : public MenuItem {
    Q_OBJECT
public:
    // An empty item: no text, no bound item.
    explicit FileMenuItem(QObject* parent = nullptr);
    // An item bound to the item, showing its name; invisible when the item
    // is nil or missing.
    explicit FileMenuItem(const FolderItem& item, QObject* parent = nullptr);
    // An item bound to a non-nil item known to be there (asked elsewhere, off
    // the main thread): shown, nothing asked of the disk.
    struct KnownPresent {};
    FileMenuItem(const FolderItem& item, KnownPresent, QObject* parent = nullptr);

    // The bound item; nil when there is none.
    const FolderItem& Tag() const { return tag_; }

    // Bookmark data (AliasMng) that finds the item again when the bound item
    // is gone; empty by default.
    QByteArray AR;

    // Runs when the item is chosen: the look starts, the choice follows.
    // Always true.
    bool Event_Action();
    // The choices whose look has not answered yet (tests).
    static int ChoicesUnderWay();
    // Enabled exactly when an item is bound.
    void Event_EnableMenu();

    void EnableMenu() override { Event_EnableMenu(); }
    bool Action() override { return Event_Action(); }

    // Whether an item may be bound or shown: not nil, and existing or the
    // Computer item.
    static bool IsPresent(const FolderItem& item);

private:
    FolderItem tag_;
};

} // namespace kavio
