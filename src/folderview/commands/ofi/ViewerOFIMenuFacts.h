// ViewerOFIMenuFacts: what the folder window's menu pass reads of its
// controller, computed once at the start of each pass: the window and tab
// status, the clipboard, the selection, the folder's presence, emptiness and
// kind, whether the system lets the user make items in it, and what the
// selected items are (an alias in view, pictures, pictures of the seven
// editable types, whether one may go to the trash or take a label).
//
// What the system allows is weighed by ItemPermissions on the facts the
// model holds (the folder's and each item's as last seen by a listing or an
// update): the pass asks the file system nothing for it.
//
// The selection is read as the positions of the selected items in the
// folder's current contents (no list of items is built on every pass). The
// facts that need a walk over the selected items (show root, the two image
// facts, whether any of them can go to the trash or take a label) are kept between passes
// and walked again only when the selection changed (another folder, new
// contents after a reload, or other positions); the pass runs before every
// menu and shortcut, and a selection can hold tens of thousands of items.
// The open-with submenu is refilled only then as well (OpenWithIsCurrent).
//
// Main thread only (the clipboard, and the one cache). Read raises
// NilObjectException for a controller without status, tab status or folder;
// errors of the model pass to the caller.
#pragma once

#include "folderview/commands/ViewerInterface.h"
#include "model/KavioFolder.h"
#include "platform/files/ItemPermissions.h"
#include "viewers/status/ViewerStatus.h"
#include "viewers/status/ViewerWindowStatus.h"

#include <QtCore/QList>
#include <cstdint>
#include <vector>

class QMenu;

namespace kavio::ViewerOFIMenuFacts {

struct Facts {
    ViewerWindowStatusRef window;
    ViewerStatusRef tab;
    KavioFolderRef folder;
    KavioFolder::ContentsRef contents;   // the folder's items as this pass saw them
    std::vector<uint32_t> selectedAt;    // positions of the selected ones in `contents`
    bool clipboardPicture = false;
    bool selected = false;
    bool present = false;
    bool notEmpty = true;      // also for a folder that is not there
    bool mayMakeItems = false; // the system lets the user make items in the folder (not when it is not there)
    bool pickup = false;
    bool trash = false;        // the folder is the Trash (KavioTrashFolder::IsTrash)
    bool showRoot = false;     // an item can be shown in its own folder
    bool anyImage = false;     // a picture of any known type is selected
    bool editableImage = false; // one of the seven editable types (implies anyImage)
    bool trashable = false;    // a selected item lies outside every trash, and may leave its folder
    bool labelable = false;    // a selected item may take a label
    bool back = false;
    bool forward = false;
};

// The facts of this pass, in the order the pass needs them; what the system
// allows, for `who` (the user who runs the program).
Facts Read(ViewerInterface& viewer, const ItemPermissions::Who& who = PermissionBits::Current());
// The selected items, in folder order.
std::vector<KavioFileRef> SelectedFiles(const Facts& facts);
// Their file items as the folder's last listing found them (an alias shown
// as its target: the target), without asking the file system per item: the
// listing holds only items that were there, and a reload follows changes.
QList<FolderItem> SelectedItems(const Facts& facts);

// Whether the open-with submenu still shows the applications of this
// selection (as of the last Read); MarkOpenWithFilled records a refill.
bool OpenWithIsCurrent(const QMenu* menu);
void MarkOpenWithFilled(QMenu* menu);
// The same submenu filled by another window (a picture window) for the
// item named by `key`: the folder windows then fill it again, and a fill of
// theirs forgets the key.
bool OpenWithIsFilledFor(const QMenu* menu, const QString& key);
void MarkOpenWithFilledFor(QMenu* menu, const QString& key);

// Forgets the kept selection facts (tests).
void Forget();

} // namespace kavio::ViewerOFIMenuFacts
