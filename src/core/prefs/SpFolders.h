// SpFolders: where the program keeps its own things. Every other part asks
// here instead of building paths. Locations are absolute paths; an empty text
// stands for none.
//
// On Linux the settings folder is $XDG_CONFIG_HOME/kavio (~/.config/kavio),
// the user's library "KavioLibrary" lives in $XDG_DATA_HOME/kavio
// (~/.local/share/kavio), and shipped data is found through DataPaths.
// Folders are created lazily, by the first call that needs them, and again
// if they were removed meanwhile.
#pragma once

#include "runtime/FolderItem.h"
#include "runtime/Object.h"

#include <QtCore/QString>
#include <functional>
#include <memory>

namespace kavio::SpFolders {

// The settings folder. When it cannot be created, a private folder of this
// user stands in for the rest of the run ($XDG_RUNTIME_DIR/kavio-settings, or
// a folder of the temporary folder made with a random name and mode 0700);
// when neither can be had the user is told and the answer is empty.
QString AppPrefFolder();
// "kavio5.pref" in the settings folder (not created here). Raises
// NilObjectException when there is no settings folder; so do Pickups,
// Favorite and Search.
QString AppPrefFile();
// The working pick-ups folder "Working Pick-ups" in the settings folder. The
// names on disk of this folder and of the favourites list are the same in
// every language (ShownName gives the names shown). The first call of a run
// takes over the folders an earlier run made under the name of another
// language (MC::WorkingPickup of that language): renamed when there is none
// yet, else their items moved in (a name taken gets " 2", " 3", ...) and the
// emptied folder removed. Nothing is ever replaced.
QString Pickups();
// The favourites list object (a pick-up folder on "Favorites.pickup" in the
// settings folder): made on the first call, the same object afterwards. That
// call takes over the lists an earlier run kept under the name of another
// language (MC::Favorite of that language + ".pickup"): the first is renamed
// when there is no list yet; the entries of the others join the list after
// its own (FolderObjectMaker::TakeOverPickUpFile).
ObjectRef Favorite();
// The name shown, in the user's language, for the favourites list
// (MC::Favorite) and the working pick-ups folder (MC::WorkingPickup) of the
// settings folder; empty for any other item. No file-system call.
QString ShownName(const FolderItem& item);
// The name an item shows: ShownName where it has one, else its own name.
// No file-system call.
QString DisplayNameOf(const FolderItem& item);
// The user's home folder ("/" when it is missing). Asked of the disk on a
// worker every time; on the main thread once for a home path (at start-up),
// then the last answer for it.
QString HomeFolder();
// The user's library folder "KavioLibrary".
QString AppDataFolder();
// "Theme" in the library; empty when there is no library.
QString Theme();
// The toolbar folder object on "FolderViewerToolBar" in the settings folder:
// made on the first call that has a settings folder and refreshed on every
// later call. Without a settings folder, a folder object on no item that is
// not kept.
ObjectRef ToolBar();
// "ToolBarItems" in the library; empty when there is no library.
QString ToolBarScripts();
// "Search" in the settings folder; the settings folder itself when it is
// missing.
QString Search();
// An application package has no meaning on Linux: always empty. (The report
// and version windows use it to draw the program's icon; they take the icon
// from the program's own resources instead.)
QString AppPackage();

// The file and folder model makes the folder objects of Favorite and ToolBar;
// it registers this maker at start-up.
class FolderObjectMaker {
public:
    virtual ~FolderObjectMaker() = default;
    // A pick-up list object on the ".pickup" file (which it reads when present
    // and writes at once, on a worker when made on the main thread).
    virtual ObjectRef MakePickUpFolder(const QString& file) = 0;
    // Adds to the list (made by MakePickUpFolder) the entries of the earlier
    // ".pickup" file that it does not hold yet, after its own, writes the
    // list and then deletes the earlier file. False, with the earlier file
    // kept, when it could not be read or the list could not be written.
    virtual bool TakeOverPickUpFile(const ObjectRef& list, const QString& earlier) = 0;
    // A folder object on the folder; an empty path gives one on no item.
    virtual ObjectRef MakeFolder(const QString& folder) = 0;
    // Asks a folder object to notice changes of its item.
    virtual void Refresh(const ObjectRef& folder) = 0;
};
void SetFolderObjectMaker(std::shared_ptr<FolderObjectMaker> maker);

// Where the one user-visible failure (no settings folder at all) goes;
// ErrMng::Error (the quit-or-continue question) unless replaced. Tests
// replace it; an empty function restores the default.
void SetFailureReporter(std::function<void(const QString& message)> reporter);

// Forgets the kept objects and the stand-in settings folder. For tests.
void ResetForTesting();

} // namespace kavio::SpFolders
