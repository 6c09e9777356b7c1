// FileInfoViewerMng: the owner of the one file-information window
// (WinInfoViewer) and the only way to it. It keeps the target, the file last
// set by a folder window or a picture viewer, also while the window is
// closed, so that a window opened later shows it at once; it opens, closes,
// shows and hides the window, and keeps two texts in the application
// preferences: "FInfoViewer:Visible" ("True" or "False", written by every
// FInfoViewer_SetVisible) and "FInfoViewer:Prefs" (the window's
// "left/top/height/width").
//
// The window counts as closed when there is none or it has closed; a hidden
// window counts as open. Log lines go under "FInfoV".
//
// Main thread only; nothing is caught: errors of the window, the preference
// store or the log pass to the caller.
#pragma once

#include "model/KavioFile.h"

#include <QtCore/QString>

namespace kavio {
class WinInfoViewer;
}

namespace kavio::FileInfoViewerMng {

// Start-up: a window (hidden, without target) when "FInfoViewer:Visible"
// reads true.
void InitFInfoViewer();
// true: opens the window when closed and shows the target in it (hidden when
// there is none or it is gone); false: closes it. Stores the state. A window
// shown here, as by a folder or picture window's refresh, leaves the keys
// where they are.
void FInfoViewer_SetVisible(bool visible);
// The user's command to show the window (File > Show Info): as
// FInfoViewer_SetVisible(true), and the window shown becomes the active one,
// as a properties window does, so that the keys typed next (Ctrl+W, Escape)
// go to it; it still follows the target the other windows set.
void FInfoViewer_ShowFromCommand();
// The window is open (also while hidden).
bool FInfoViewer_GetVisible();
// Keeps the file; with the window open, shows it there (at once, its fields
// loading until the window's read answers), or hides the window when the
// file is none, or once that read finds it gone (it stays open). Asks
// nothing of the file's disk itself.
void FInfoViewer_SetTarget(const KavioFileRef& file);
KavioFileRef FInfoViewer_GetTarget();
// Creates the window, hidden and placed from "FInfoViewer:Prefs", unless one
// is open.
void FInfoViewer_OpenNewViewer();
// Closes the window when one is open and forgets it; the target is kept.
void FinfoViewer_CloseViewer();
void FInfoViewer_SavePrefs(const QString& geometry);
bool IsViewerClosed();

// The open window; nullptr when closed.
WinInfoViewer* Viewer();
// Forgets the window (deleted) and the target without storing anything
// (tests).
void Reset();

} // namespace kavio::FileInfoViewerMng
