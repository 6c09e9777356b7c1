// FolderViewerMng: the open folder windows and their settings.
//
// The registry keeps the controllers of the open folder windows in the order
// they registered (oldest first), guarded by one re-entrant lock, and answers
// the lookups the rest of the program needs: the viewer at a position, the
// viewer showing a folder, owning a window, owning a tab status, and the
// viewer of the front folder window. It opens new folder windows, knows the
// home folder and the Computer folder, redraws every folder window on
// request and owns the one toolbar store every folder window shares.
//
// The settings of folder windows (previews of PDF files and folders, spring-
// loaded folders, what is saved) are kept in the application preferences as
// "Class:FolderViewerMng", the default window state as
// "FolderViewerMng:DefaultViewerStates" and the open windows at quit as
// "FolderViewerMng:SavedViewers". Start-up (InitFolderViewerMng) reads them
// and restores the saved windows, or opens one on the home folder.
//
// Threads. The registry operations may be called from any thread: a thread
// that finds the lock taken logs "Wait for lock" and waits. GetFrontViewer,
// the folder and toolbar operations, start-up, saving and quitting belong to
// the main thread. The settings are atomics: preview workers read them.
// A caller on a worker must not keep the last reference to a controller.
//
// Paths are compared exactly; the ".pickup" suffix ignores case.
#pragma once

#include "runtime/FolderItem.h"
#include "runtime/Variant.h"
#include "viewers/ToolBarStore.h"
#include "viewers/ViewerInterfaceIF.h"
#include "viewers/status/ItemStatus.h"

#include <QtCore/QString>
#include <cstdint>
#include <functional>

class QWidget;

namespace kavio::FolderViewerMng {

// ---- registry (lock held unless said otherwise)

// The number of registered viewers.
int64_t ViewerMng_CountViewer();
// The viewer at the 0-based position; nullptr outside 0 .. count - 1.
ViewerRef ViewerMng_GetViewerAtIndex(int64_t index);
// The first viewer whose current folder still exists and has exactly the
// item's path (the Computer folder is found by ViewerMng_Computerfolder's
// item); nullptr when none. On the main thread, the folders as last seen
// (no disk is asked). Never raises.
ViewerRef ViewerMng_GetViewerFromFolder(const FolderItem& item);
// The viewer whose window is this very window; nullptr when none.
ViewerRef ViewerMng_GetViewerFromWindow(const QWidget* window);
// The viewer one of whose tabs has this very status as its current one;
// nullptr when none. A failure of the search is logged.
ViewerRef GetViewerFromStatus(const ItemStatusRef& status);
// Makes the tab whose current status this is the viewer's current tab, shows
// the window and redraws it (status only); true then. False, logged, when no
// viewer's tab has it as its current status or a step fails.
bool ActivateViewerForStatus(const ItemStatusRef& status);
// The viewer of the front folder window (the program's window list, other
// kinds of window passed over); nullptr when no folder window is open. Main
// thread.
ViewerRef GetFrontViewer();
// Appends the viewer (nullptr ignored; a viewer may be registered twice).
void ViewerMng_ViewerRegisterSelf(const ViewerRef& viewer);
// Removes the first entry that is this very viewer; nothing when absent.
void ViewerMng_UnRegisterViewerSelf(const ViewerInterfaceIF* viewer);
// Logs "全ての一覧ビューアを強制的に再描画します" and rebuilds every viewer's
// window (Reflesh) in registry order.
void RefreshAllFolderViewer();

// ---- folders and new windows (main thread; lock not taken)

// Whether a folder window can show the item: a name ending in ".pickup" (any
// case, existing or not), the Computer folder's item, or an existing folder
// (a link to one included).
bool ViewerMng_IsFolderCanOpenViewer(const FolderItem& item);
// The same from the item's facts read already (StatLinks::Follow): nothing is
// asked of the disk. Any thread.
bool ViewerMng_IsFolderCanOpenViewer(const FolderItem& item, const FileStat& facts);
// A new folder window on the item (ViewerFactory::Make, then Open with the
// folder object of the right kind); nullptr for a null item, and when Open
// refuses (that viewer is closed again). The item is not asked on the main
// thread: the window shows it loading while its folder opens on a worker,
// and shows the home folder instead when that worker finds no folder there.
// Errors pass to the caller after the new viewer was closed.
ViewerRef OpenNewFolderViewer(const FolderItem& item);
// The home folder chosen by the user, else the user's home. Off the main
// thread a choice that no longer exists gives the user's home; the main
// thread asks no disk and takes the choice as given.
FolderItem ViewerMng_HomeFolder();
// Keeps the item as the home folder when it is an existing folder; anything
// else is ignored and the previous choice stays.
void SetHomeFolder(const FolderItem& item);
// The same from the item's facts read already (StatLinks::Follow): nothing
// is asked of the disk. Any thread.
void SetHomeFolder(const FolderItem& item, const FileStat& facts);
// The item that stands for the computer: the folder factory makes the
// Computer folder (the mounted volumes) of it, whether or not it exists.
FolderItem ViewerMng_Computerfolder();
// The toolbar store, made on the first call through ToolBarStoreMaker on the
// toolbar folder with the style package "app.folderView.tool"; a new, empty
// store is seeded with the home, Desktop and Pictures folders and the folder
// "Downloads" in the home folder (each when it exists). nullptr while no maker is registered (logged).
// Errors of the store pass to the caller; the store stays made.
ToolBarStoreRef ToolBarDB();
// The program has written the file at `written` (a picture saved over its
// file): every folder window's item that leads to that file, a link in
// another folder too, forgets its old pictures and is drawn again. A change
// in a folder window's own folder is seen by its listing; a file reached
// through a link in it is not. Main thread; where the items lead and what
// is there now are asked on a worker, and the windows drawn once it answers.
void FileWritten(const FolderItem& written);
// Opening a folder goes to a new window when this differs from the state of
// the Option key. False at start; nothing in the program changes it.
bool ViewerMng_ShouldOpenInNewWindow();
void SetViewerMng_ShouldOpenInNewWindow(bool on);

// ---- settings (any thread)

bool ShouldCreatePreviewResource();
void SetShouldCreatePreviewResource(bool on);
bool ShouldLoadPDF();
void SetShouldLoadPDF(bool on);
bool ShouldLoadPreviewFromDataFork();
void SetShouldLoadPreviewFromDataFork(bool on);
bool ShouldSaveViewerStates();
void SetShouldSaveViewerStates(bool on);
// 0 or 1, as the preferences window's check box sets it.
int64_t OpeningAnimationType();
void SetOpeningAnimationType(int64_t type);
bool ShouldUseSpringFolder();
void SetShouldUseSpringFolder(bool on);
bool ShouldSkipViewNonImgThumb();
void SetShouldSkipViewNonImgThumb(bool on);
bool ShouldUseSingleViewOnOpen();
void SetShouldUseSingleViewOnOpen(bool on);
int64_t PreviewLimitFileSizeByte();
void SetPreviewLimitFileSizeByte(int64_t bytes);
bool ShouldLoadPreviewFolder();
void SetShouldLoadPreviewFolder(bool on);
// The default window state kept for the next quit (main thread); nullptr
// when none.
DictionaryRef DefaultViewerStates();

// ---- life cycle (main thread)

// Reads the settings; empties the toolbar folder when the stored settings
// are of a known older version (below 102); applies the stored default
// window state; restores the saved folder windows. When no window was
// restored, opens one on the home folder unless told not to (the command line
// names folders of its own). Damaged stored values are logged and skipped;
// errors of the controllers pass to the caller.
//
// With a pacer set, each saved window is restored in a piece of work of its
// own that the pacer runs later (the program's runs each in a turn of the
// event loop, so that windows already shown are served in between); the
// home folder's window, when none was restored, opens after the last. Until
// the last has run, a save keeps the entries not restored yet after those of
// the open windows, and TerminateFolderViewerMng drops them.
void InitFolderViewerMng(bool openHomeWhenNoneRestored = true);
// Runs a piece of start-up work later; none (the default) restores every
// saved window before InitFolderViewerMng returns.
using Pacer = std::function<void(std::function<void()>)>;
void SetRestorePacer(Pacer pacer);
// Runs `then` once the saved windows are restored: at once when none waits;
// paced, in a piece of work of its own after the last window's.
void WhenSavedViewersRestored(std::function<void()> then);
// Stores the settings, the open windows (when ShouldSaveViewerStates) and the
// default window state in the preferences store, under the registry's lock.
// A failure is reported with ErrMng::Error("ViewerMng_ERROR@Terminate").
void SaveFolderViewerMng();
// Empties the registry (the viewers are not closed), drops the default state
// and lets go of the toolbar store, which first renumbers its item files
// (also while windows still hold it; a failure is logged).
void TerminateFolderViewerMng();
// Makes the viewer's window size, bars and current tab's look the defaults
// of new windows, and keeps them for the next quit. nullptr does nothing.
void ViewerMng_SetDefaultViewerStates(const ViewerRef& viewer);
// "FolderViewerMng:", the prefix of the module's further preference keys.
QString ViewerMng_PrefDirKey();

// Settings back to their values at load, no home folder, no default state,
// no toolbar store, an empty registry. For tests.
void ResetForTesting();

} // namespace kavio::FolderViewerMng
