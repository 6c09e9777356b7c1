// KavioQuickLookMng: the quick preview of one file or folder in a window of
// our own (QuickLookWindow): the picture fitted into the window, or, for an
// item that is not a picture, its icon and name. At most one preview is
// shown: showing another item replaces it. Escape or the window's close
// button ends it, and IsShown turns false; the application ends it at quit.
//
// Main thread only. Nothing here raises: a file that cannot be read shows as
// its icon.
#pragma once

#include "runtime/FolderItem.h"

#include <QtCore/QString>

namespace kavio::KavioQuickLookMng {

// Drops any preview window (a shown one is closed first).
void Init();
// Shows the item; a nil or missing item is ignored.
void Show(const FolderItem& item);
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
