// KavioQuickLookMng: the quick preview of one file or folder in a window of
// our own (QuickLookWindow): the picture fitted into the window, or, for an
// item that is not a picture, its icon and name. At most one preview is
// shown: showing another item replaces it. Escape or the window's close
// button ends it, and IsShown turns false; the application ends it at quit.
//
// The preview opens at once, loading, and reads its item on a worker of its
// own (QuickLookWindow): nothing here asks the item's disk, so a disk that
// does not answer leaves the keys and menus working; a missing item closes
// the preview when its read finds it gone.
//
// Main thread only. Nothing here raises: a file that cannot be read shows as
// its icon.
#pragma once

#include "model/KavioFile.h"
#include "runtime/FolderItem.h"

#include <QtCore/QString>

namespace kavio::KavioQuickLookMng {

// Drops any preview window (a shown one is closed first).
void Init();
// Shows the item; a nil item is ignored, a missing one closes the preview
// once its read finds it gone.
void Show(const FolderItem& item);
// The same for a file of the model (its item found on the worker).
void Show(const KavioFileRef& file);
// Shows the item at a native path; an empty path hides the preview instead.
void Show(const QString& path);
// Ends the shown preview, if any.
void Hide();
bool IsShown();
// The item shown now; the nil item when no preview is shown.
FolderItem ShownItem();
// At quit: ends the preview.
void TerminateKavioQuickLookMng();

} // namespace kavio::KavioQuickLookMng
