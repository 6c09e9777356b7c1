// KavioViewersMng: opens any file-system item in the viewer that suits it,
// and rebuilds the four menus of the menu bar whose items change while the
// program runs (Window, Favourites, Place, Recent Folders).
//
// Opening. Folders and ".pickup" files get a new folder window each (never a
// tab of an open one), pictures go to the picture viewers, ".ppref"
// documents (extension in any case) open the settings-document viewer, and
// every other file is offered to other applications. Where an item goes is
// learnt on a thread of its own from the item's facts, read once (its kind,
// whether a reader here takes its content, a settings document's settings,
// what the chooser offers): the call returns at once, and the window, the
// message or the chooser comes when the answer does, so that a disk that
// answers slowly, or not at all, holds no window. `done` learns the result
// then, on the main thread. Result codes: 0 handed over (a cancelled
// chooser included); 1 (several items) or 100 (one item) the chooser had
// nothing to offer, which is how a missing plain file ends, without a
// dialog; 2 nothing to open (told at once); 1000 a viewer did not open or an
// error was caught and logged. OpenFolderItems walks every item even when
// one fails: the failure is logged and the result is 1000.
//
// Menus. The builders work on the menus found by name
// (KavioViewersHooks::FindMenu: "WindowMenu", "ViewFavorite", "ViewPlace",
// "ViewRecentFolder"); each also takes the menu itself. They keep the fixed
// items the menu bar puts there: the first two of the Window menu, the last
// two of the Favourites menu. The Window and Recent menus are rebuilt on
// every call; the Favourites menu only when the favourites list's file
// changed (modification time to the nanosecond, size, file identity), the
// Place menu only when asked for another item (paths compared exactly). A
// rebuild is remembered only once it succeeded, so a failed one is tried
// again. The Favourites builder logs its errors ("EVM",
// "CreateFavoriteMenu:Err"); the other builders pass them to the caller.
//
// Main thread only (the look at an item aside). The module keeps no other
// state.
#pragma once

#include "core/lists/FList.h"
#include "runtime/FolderItem.h"

#include <QtCore/QList>
#include <cstdint>
#include <functional>

class QMenu;

namespace kavio::KavioViewersMng {

using OpenDone = std::function<void(int64_t result)>;
void OpenFolderItem(const FolderItem& item, OpenDone done = {});
void OpenFolderItems(const QList<FolderItem>& items, OpenDone done = {});
// How many opens wait for their answer.
int OpensUnderWay();
// Logs "全てのビューアを強制的に再描画します" and rebuilds every folder window on
// its current status. Errors pass to the caller.
void RefreshAllViewers();

void CreateWindowMenu();
void CreateWindowMenu(QMenu* menu);
void CreateFavoriteMenu();
void CreateFavoriteMenu(QMenu* menu);
// The path of the item (a folder or a file), the folders beside it and the
// computer item; nil or a missing item empties the menu. The Computer folder
// is asked for by its item, FolderViewerMng::ViewerMng_Computerfolder.
void CreateDirMenu(const FolderItem& item);
void CreateDirMenu(QMenu* menu, const FolderItem& item);
// What the Place menu of an item shows, read from the disk (any thread):
// CreateDirMenu is FillDirMenu of PlanDirMenu.
struct PlaceMenuPlan {
    enum class Kind { Path, Computer, Trash };
    bool present = false;
    Kind kind = Kind::Path;
    FolderItem trashOwn;   // the trash's own item, and its name
    QString trashName;
    QList<std::pair<FolderItem, bool>> ancestors; // nearest first: each and whether it is there
    QList<std::pair<FolderItem, QString>> beside; // the folders beside it, with their names
};
PlaceMenuPlan PlanDirMenu(const FolderItem& item);
// Builds the menu from the plan, asking the disk nothing. Main thread.
void FillDirMenu(QMenu* menu, const FolderItem& item, const PlaceMenuPlan& plan);
// The enabling pass's form: the plan is read on a worker and the menu built
// when it comes (a disk that does not answer must not hold the windows);
// nothing is done while the menu shows the item already or is being planned
// for it. Main thread.
void CreateDirMenuLater(QMenu* menu, const FolderItem& item);
// The folder history's newest folders, but top folders and the program's
// own. Whether each is still there is asked on a worker, never here: a
// folder not asked yet shows, one found gone is left out, and an answer that
// changes what the menu shows builds it again.
void CreateRecentMenu();
void CreateRecentMenu(QMenu* menu);

// The item the Place menu was last built for; nil when none or emptied.
FolderItem LastDir();
// The most items the Recent menu shows; 0 until the first rebuild sets 15.
int64_t MaxRecentMenuCount();
void SetMaxRecentMenuCount(int64_t count);

// Forgets the remembered Place item and favourites file, and the Recent
// count. For tests.
void ResetForTesting();

} // namespace kavio::KavioViewersMng
