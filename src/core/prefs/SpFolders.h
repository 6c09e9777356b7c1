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
// The working pick-ups folder (named by MC::WorkingPickup in the user's
// language) in the settings folder.
QString Pickups();
// The favourites list object (a pick-up folder on MC::Favorite + ".pickup" in
// the settings folder): made on the first call, the same object afterwards.
ObjectRef Favorite();
// The user's home folder ("/" when it is missing).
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
    // and writes at once).
    virtual ObjectRef MakePickUpFolder(const QString& file) = 0;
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
