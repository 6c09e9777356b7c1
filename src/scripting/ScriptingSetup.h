// ScriptingSetup: what the scripting part registers at start-up: the script
// context classes with the engine's registry, the program's statistics for
// the Runtime context, and the toolbar's script runner. Called from the application object's constructor, before the menu
// handlers are bound. Idempotent. Main thread.
#pragma once

namespace kavio::ScriptingSetup {

// The context classes in HostRegistry::Global(). Any thread; runners call it
// too, so a script run before start-up (a test) finds its context's members.
void RegisterClasses();

// The classes, the Runtime context's statistics, and the runner of toolbar
// script items.
void Install();

} // namespace kavio::ScriptingSetup
