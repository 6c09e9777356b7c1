// ViewerOptionalFuncsInterface: the folder-window commands. Each is one
// operation taking the window's controller first; menus, the item context
// menu, panel events and scripts call the same operation. A nil controller
// makes each return at once (false, nullptr or the nil item where there is a
// result); the Quick Look toggle still hides a shown preview.
//
// Main thread only: the commands ask questions, open windows and touch the
// clipboard. Errors: ViewerOFI_Open catches every error and tells the user
// with a stop message; the others catch nothing, so errors of the file
// system, the model, the exporter and the hooks reach the caller. Services of
// later parts come through ViewerOFIHooks.
//
// In the Trash (KavioTrashFolder::IsTrash) every item keeps its own trash
// entry: the commands that would make an item there without one (new
// folder, paste, a dropped picture, duplicate, conversion, batch edit) do
// nothing and answer false; the menu pass does not offer them.
//
// New items show up in a folder when it next reloads: the new-folder and
// paste commands leave a one-shot listener (ViewerOFICallbacks) on the
// folder's "ContentsChanged" that selects the item by name then.
#pragma once

#include "folderview/commands/ViewerInterface.h"
#include "model/KavioFolderSortKey.h"
#include "runtime/FolderItem.h"
#include "runtime/Picture.h"
#include "runtime/PictureLater.h"

#include <QtCore/QString>
#include <cstdint>
#include <memory>

namespace kavio {
class PicEditTask;
}

namespace kavio::ViewerOptionalFuncsInterface {

// Registers the commands the viewer side, the panels and the item menu call
// with the viewer side's command hooks (start-up).
void RegisterHooks();

// --- open
// Opens the selection: folders and pick-up lists in this window (the current
// tab, then new tabs), pictures in the single-picture view or the picture
// viewer, everything else through the viewer dispatcher; missing items are
// reported together at the end. 10 items or more are asked about first.
// Whether the single view can show a picture is asked of a worker: such a
// picture and the items after it open when the answer comes (dropped when
// the window closed or shows another folder meanwhile).
void ViewerOFI_Open(const ViewerInterfaceRef& viewer, bool inNewTabs);
// Opens waiting for that answer (main thread).
int OpensUnderWay();
// The first selected item that exists, is an image file and opens as a
// picture; nullptr when none does. Reads the disk on the calling thread.
Picture OpenFirstPicture(const ViewerInterfaceRef& viewer);
// The same picture read on a worker of its own, for a dialog that shows at
// once and its sample when it comes (nil when none). Main thread; the
// selection is the one of now.
PictureLaterRef OpenFirstPictureLater(const ViewerInterfaceRef& viewer);

// --- view
// "single" asks for the single-picture view, anything else for the grid.
// True when the view changed. No redraw.
bool ViewerOFI_SetViewType(const ViewerInterfaceRef& viewer, const QString& viewType);
// Asks, then makes the window's look the default for new folder windows.
void ViewerOFI_SetViewerAsDefault(const ViewerInterfaceRef& viewer);
void ViewerOFI_Info_Open();
void ViewerOFI_Info_Close();
// Hides a shown preview, else previews the first selected item.
void ViewerOFI_QuickLook(const ViewerInterfaceRef& viewer);
void ViewerOFI_SlideShow(const ViewerInterfaceRef& viewer);
// The folder the user chose; the nil item when cancelled.
FolderItem ViewerOFI_GoFolder(const ViewerInterfaceRef& viewer);

// --- new items
// A new subfolder under a free form of the name (MC::DefautlFolderName() when
// none is given), selected and offered for renaming after the next reload.
// A name holding "/" or NUL, and "." and "..", are refused (false).
bool ViewerOFI_CreateFolder(const ViewerInterfaceRef& viewer, const QString& name);
bool ViewerOFI_CreateFolder(const ViewerInterfaceRef& viewer);
// Writes the clipboard's picture as NewImg (PNG; with settings, in the
// format last confirmed for Paste Special), selected after the next reload.
bool ViewerOFI_PasteImg(const ViewerInterfaceRef& viewer, bool withSettings);
// Writes a dropped picture as NewImg.TIFF.
bool ViewerOFI_CreateImgFile(const ViewerInterfaceRef& viewer, const Picture& picture);

// --- menu state
// The folder window's share of every menu enabling pass while it is the
// front window: enabled states, sort check marks, the captions of the side
// bar, toolbar and repeat-last-edit items, and the Location and Open With
// submenus, from the controller's folder, selection, history, sort and view
// and the clipboard. Items whose command or service is not there stay
// disabled (MenuLookup). A nil controller returns at once. Catches
// everything: an error is logged ("SetMenuEnable" under "ViewerOFI") and the
// items after it keep their state. The folder window runs it as its
// MenuWindow::Enabler, with its controller.
void ViewerOFI_SetMenu(const ViewerInterfaceRef& viewer);

// --- file commands
// Moves the selection to the trash on a worker and returns at once: true when
// there was something to move (the selection as last seen, without the
// special folder objects, volume roots and items in a trash already). The
// items that stayed are told on the main thread once the worker is done.
bool ViewerOFI_TrashAll(const ViewerInterfaceRef& viewer);
// Trash commands whose worker has not answered yet (main thread).
int TrashesUnderWay();
// Copies the selection beside itself under free copy names on a worker and
// returns at once (false when there is nothing to copy); the copies appear
// at the folder's next listing, a refusal is told on the main thread.
bool ViewerOFI_Duplicate(const ViewerInterfaceRef& viewer);
// Duplicate commands whose worker has not answered yet (main thread).
int DuplicatesUnderWay();
// Sets the label of the selected files: the cells show it at once, a worker
// writes it; the items that kept theirs are shown so again and told, with
// why, once it is done.
void ViewerOFI_SetLabel(const ViewerInterfaceRef& viewer, int64_t labelNumber);
// Label commands whose worker has not answered yet (any thread).
int LabelsUnderWay();
void ViewerOFI_ShowInFinder(const ViewerInterfaceRef& viewer);
void ViewerOFI_ShowRoot(const ViewerInterfaceRef& viewer);
bool ViewerOFI_DelFromPickup(const ViewerInterfaceRef& viewer);
void ViewerOFI_AddtoFavorite(const ViewerInterfaceRef& viewer);
void ViewerOFI_EditName(const ViewerInterfaceRef& viewer, const KavioFileRef& file, const QString& text);
bool ViewerOFI_CreateIcon(const ViewerInterfaceRef& viewer);

// --- format conversion and export
// Converts the selected pictures in place to the format of a Mac type code
// ("JPEG", "TIFF", "PNGf"): the writer's settings dialog (with the first
// picture as sample; it says that the originals go to the Trash), then one
// batch on the background manager. The batch looks at the files on its
// worker (the main thread asks them nothing), asks about the items that
// cannot be converted, then, once, about files whose other pages would be
// lost and originals that have no trash (a cancel there stops it whole);
// then each file is converted under its own name's bytes with the new
// extension, its original moved to the Trash; it goes on past a file it
// cannot convert and ends with one message naming each file left out with
// why. True when the batch was queued; false for no controller, an empty
// selection, a cancelled dialog, and a code no writer knows (told to the
// user).
bool ViewerOFI_ExchangeTo(const ViewerInterfaceRef& viewer, const QString& format);
// Copies the selected pictures in another format into a folder: the
// conversion window (application-modal), then one task on the background
// manager when the user chose to execute.
void ViewerOFI_ExportPicture(const ViewerInterfaceRef& viewer);
// Asks for a new folder ("website_" + the folder's name proposed) and
// queues the gallery export of the shown folder into it.
void ViewerOFI_CreateHTML(const ViewerInterfaceRef& viewer);

// --- batch picture edit
// Applies the edit to every selected picture file of a kind the viewer opens
// and saves each over its file in its own format. The files are looked at
// first on a worker (the window goes on answering meanwhile). Asked then, on
// the main thread: the edit's settings dialog with the first such picture (only when
// settingFirst; a repeat or an edit without settings skips it), the
// question whether to copy each file beside itself first ("_old") or
// overwrite it (Escape and the close box cancel), then one writer settings
// dialog per distinct file type. Then one batch on the background manager,
// a group per file (backup, open, the edit's own copy, save while the file
// is still the one read), each file editing its own picture; overwriting
// asks first about files whose other pages would be lost. Files that cannot
// be read or written over take no part (no dialog for them); the batch goes
// on past a file it cannot edit and ends with one message naming each file
// left out with why. The repeat item keeps a copy of the edit. True
// when the batch was queued; false for no controller or edit, an edit that
// cannot be copied, an empty selection, any cancel, and a picture type no
// writer can write back (told to the user; nothing queued).
bool ViewerOFI_PostPicEditTask(const ViewerInterfaceRef& viewer, const std::shared_ptr<PicEditTask>& task,
                               bool settingFirst);

// --- clipboard and previews
// The first selected picture that opens onto the clipboard; false (the
// clipboard unchanged) when none does.
bool ViewerOFI_CopyFirstImgToClipboard(const ViewerInterfaceRef& viewer);
// One field of each existing selected item (the shown folder when nothing is
// selected) as the clipboard's text, joined by tabs: the extension (4), the
// length in bytes (5), the creation (7) or modification (8) date and time in
// the system's long forms, the path with what a shell interprets escaped by
// a backslash (9), else the display name.
void ViewerOFI_CopyInfoToClipboard(const ViewerInterfaceRef& viewer, KavioFolderMng::KavioFolderSortKey key);
// Asks every selected file to renew its stored preview (which the files do
// not keep on this platform: each only logs that). False for an empty
// selection.
bool ViewerOFI_CreatePreview(const ViewerInterfaceRef& viewer);

// --- printing
// The print-setting window for the existing selected items (nothing for an
// empty selection).
void ViewerOFI_PrintSelection(const ViewerInterfaceRef& viewer);
// Prints the shown folder as a sheet of thumbnail cells.
void ViewerOFI_PrintKavioFolder(const ViewerInterfaceRef& viewer);

} // namespace kavio::ViewerOptionalFuncsInterface
