// ViewerCommandHooks: the folder-window commands that the viewer side, the
// folder panels and the item context menu call (opening the selection, the
// in-place name editor, the view type, Quick Look, the file commands, new
// items, the clipboard, printing). The folder-window commands register them
// at start-up; until then a call is logged ("<command>: not available,
// nothing done" under "ViewerOptionalFuncsInterface") and answers false
// (not done). Tests register fakes. Main thread only; errors of a command
// pass to the caller.
#pragma once

#include "model/KavioFile.h"
#include "model/KavioFolderSortKey.h"
#include "runtime/Picture.h"
#include "viewers/ViewerInterfaceIF.h"

#include <QtCore/QString>
#include <functional>

namespace kavio::ViewerCommandHooks {

// Opens the viewer's selection as a double click does: folders in the viewer
// (in a new tab when asked), pictures in the picture viewer, other files in
// their application.
using OpenHook = std::function<void(const ViewerRef& viewer, bool inNewTab)>;
// Opens the in-place name editor in the viewer's window for the item,
// starting with the text.
using EditNameHook = std::function<void(const ViewerRef& viewer, const KavioFileRef& file, const QString& text)>;
// A command on the viewer's selection or folder; true when it acted.
using ViewerHook = std::function<bool(const ViewerRef& viewer)>;
// "single" asks for the single-picture view, "" for the grid; true when the
// view changed.
using SetViewTypeHook = std::function<bool(const ViewerRef& viewer, const QString& viewType)>;
// Writes a dropped picture as a new picture file in the current folder.
using CreateImgFileHook = std::function<bool(const ViewerRef& viewer, const Picture& picture)>;
// A new subfolder under a free form of the name.
using CreateFolderHook = std::function<bool(const ViewerRef& viewer, const QString& name)>;
// Converts the selected image files to the format of a Mac type code.
using ExchangeToHook = std::function<bool(const ViewerRef& viewer, const QString& format)>;
// Saves the clipboard's picture as a new file (special: after a settings
// dialog).
using PasteImgHook = std::function<bool(const ViewerRef& viewer, bool special)>;
// Puts a text about the selection on the clipboard (1 names, 9 paths).
using CopyInfoHook = std::function<void(const ViewerRef& viewer, KavioFolderMng::KavioFolderSortKey key)>;

// The commands on the viewer alone, by name.
enum class ViewerCommand {
    QuickLook,                // toggles Quick Look for the first selected item
    TrashAll,                 // moves the existing selected items to the Trash
    DelFromPickup,            // removes the selected entries of a pick-up folder
    Duplicate,                // copies each selected item beside itself
    CopyFirstImgToClipboard,  // the first selected picture onto the clipboard
    ShowInFinder,             // reveals the selected items in the file manager
    ShowRoot,                 // opens the folders of the items behind aliases
    PrintKavioFolder,         // prints the folder as a grid
    PrintSelection,           // prints the selected pictures
};

// An empty function removes the hook.
void SetOpenHook(OpenHook hook);
void SetEditNameHook(EditNameHook hook);
void SetViewerHook(ViewerCommand command, ViewerHook hook);
void SetSetViewTypeHook(SetViewTypeHook hook);
void SetCreateImgFileHook(CreateImgFileHook hook);
void SetCreateFolderHook(CreateFolderHook hook);
void SetExchangeToHook(ExchangeToHook hook);
void SetPasteImgHook(PasteImgHook hook);
void SetCopyInfoHook(CopyInfoHook hook);

// Call through the hooks. Open, EditName, CopyInfo and the viewer commands
// that answer nothing of their own answer true when a hook ran; the others
// answer what the command answered, false when no hook is registered.
bool ViewerOFI_Open(const ViewerRef& viewer, bool inNewTab);
bool ViewerOFI_EditName(const ViewerRef& viewer, const KavioFileRef& file, const QString& text);
bool RunCommand(ViewerCommand command, const ViewerRef& viewer);
bool ViewerOFI_SetViewType(const ViewerRef& viewer, const QString& viewType);
bool ViewerOFI_CreateImgFile(const ViewerRef& viewer, const Picture& picture);
bool ViewerOFI_CreateFolder(const ViewerRef& viewer, const QString& name);
bool ViewerOFI_ExchangeTo(const ViewerRef& viewer, const QString& format);
bool ViewerOFI_PasteImg(const ViewerRef& viewer, bool special);
bool ViewerOFI_CopyInfoToClipboard(const ViewerRef& viewer, KavioFolderMng::KavioFolderSortKey key);

} // namespace kavio::ViewerCommandHooks
