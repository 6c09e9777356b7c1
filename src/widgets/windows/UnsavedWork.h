// UnsavedWork: a window that holds work its user has not saved and would
// lose by closing it: a typed script, an edited plug-in script, a plug-in's
// edited settings. Such a window derives from UnsavedWork besides QWidget.
//
// Quitting asks each of them before anything closes (AskAllBeforeQuit): the
// question the window's own close asks, with the window brought forward so
// the user sees what the question is about. An answer that lets the work go
// (saved, or given up) lets the quit go on; Cancel stops the quit with the
// window and its work as they were, the window in front. Asking closes no window: a quit
// cancelled by a later window leaves the earlier ones open as well.
//
// Main thread only. Nothing here raises; what a window's question raises
// goes to the caller.
#pragma once

class QWidget;

namespace kavio {

class UnsavedWork {
public:
    virtual ~UnsavedWork() = default;
    // Whether the window holds work its close would ask about.
    virtual bool HoldsUnsavedWork() const = 0;
    // The window's close question, for a quit; the window stays open. True
    // when the quit may go on (the work saved, or given up by the user),
    // false for Cancel and for a save that failed (the work is kept).
    virtual bool AskBeforeQuit() = 0;
};

namespace UnsavedWorkWindows {

// Asks every open window that holds unsaved work, the front one first;
// false as soon as one answers Cancel (the later ones are not asked).
bool AskAllBeforeQuit();

} // namespace UnsavedWorkWindows
} // namespace kavio
