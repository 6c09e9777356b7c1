// ModalWindows: no modal window stays minimized while it holds the program.
// A modal window blocks every window it holds; minimized, it leaves them
// taking no click, menu or key, and the user has no way on but to find it
// among the window manager's hidden windows. So, once installed, whenever a
// window is minimized or restored:
//
// - an application-modal window (a message box, a question, a dialog run
//   with exec) holds every window: when it, or a window it belongs to (its
//   transient parents up the chain: a filter dialog belongs to its preview
//   window, which belongs to the dialog's own window), is minimized, the
//   whole chain comes back, each one restored, the modal window on top in
//   front and active;
// - a window-modal window (a sheet) holds only the windows it belongs to: it
//   is brought back so, with its chain, when it is minimized while one of
//   them is still shown. Its window minimized with it (as a window manager
//   minimizes a window with its transients) is the user putting that window
//   away: both stay minimized, and come back together.
//
// The window put in front is the modal window opened last where it holds the
// whole program or is one of those brought back; else (a sheet over another
// window) one of those brought back.
//
// A window neither modal nor in a visible modal window's chain is left as
// the user put it. The pass runs once the events waiting now are handled
// (a window manager minimizes a window with its transients in one go), and
// once however many windows changed meanwhile.
//
// Installed once on the application at start-up (Install); one way for
// every window of the program, none looks after its own.
//
// Main thread only; needs the QApplication. Nothing here raises.
#pragma once

namespace kavio::ModalWindows {

// Installs the application's filter; idempotent.
void Install();

} // namespace kavio::ModalWindows
