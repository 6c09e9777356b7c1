// ScriptStop: the stop a script on the main thread offers in every window it
// opens and waits in: its message boxes (KS_MsgBox, KS_YesNoBox), its
// choosers (KS_SelectFolder, KS_GetOpenFolderItem) and the error boxes of a
// run nested in it (KS_RunScript). Each has a "Stop Script" button besides
// its own; pressing it stops the runs on the main thread
// (ScriptRuns::StopMainThreadRuns), so a script that opens such a window in
// a loop can be ended from the window. The time a script waits in them is
// not counted by its watchdog.
//
// Main thread only.
#pragma once

#include "core/errors/Prompter.h"
#include "runtime/ChooserStop.h"

namespace kavio::ScriptStop {

// Shows the box with the stop button as its alternate button (what Escape
// and the close button answer is the box's `escape`). The button pressed;
// Alternate when it was the stop, and the runs have been stopped.
MessageButton ShowBox(MessageRequest box);

// The stop button of a chooser; `stopped` becomes true when it is pressed,
// and the runs have been stopped then.
ChooserStop ChooserButton(bool& stopped);

// Ends the run under way at once, as a stop does (the engine's interrupt).
[[noreturn]] void EndRun();

} // namespace kavio::ScriptStop
