// ScriptYield: keeps the program alive while a script runs on the main
// thread. The runner calls HandleEvents about every 50 ms of the script's
// work (ScriptEngine::YieldToHost): the events that wait are handled there,
// so the windows redraw, timers and work handed to the main thread go on,
// and a quit (SIGTERM, the session's end) is taken.
//
// The user's input is held back meanwhile, as a modal dialog holds it back:
// clicks, keys, the wheel, drags and closing a window do nothing, so nothing
// the script relies on changes under it. But
// - Escape stops the script (ScriptRuns::StopMainThreadRuns);
// - the shortcut of File > Quit stops it and quits (QuitKeyWatch);
// - the mouse reaches a stop control (SetStopControl: the scripting window's
//   Stop button) and what is in it.
// A dialog that opens meanwhile (a question of the quit) takes its input as
// usual.
//
// While a run on the main thread lasts, a QuitKeyWatch makes the shortcut of
// File > Quit stop the scripts and quit, also in a dialog the script shows
// (its message box), which the menus' shortcuts do not reach.
//
// Main thread only; without a QApplication HandleEvents does nothing and a
// QuitKeyWatch watches nothing.
#pragma once

#include <functional>
#include <memory>

class QObject;
class QWidget;

namespace kavio::ScriptYield {

class QuitKeyWatch {
public:
    QuitKeyWatch();
    ~QuitKeyWatch();
    QuitKeyWatch(const QuitKeyWatch&) = delete;
    QuitKeyWatch& operator=(const QuitKeyWatch&) = delete;

private:
    std::unique_ptr<QObject> filter_;
};

// Handles the events that wait, holding back the user's input as above.
void HandleEvents();

// For a call the script waits in (a worker's answer: ScriptDiskCall): handles
// the events as they come, holding back the user's input as above, until
// `done` answers true. False when the wait ended first because the script
// was stopped (its stops, the watchdog's) or the program began to quit.
// Without a QApplication it only waits.
bool WaitUntil(const std::function<bool()>& done);

// Marks the widget as a stop control (or no longer).
void SetStopControl(QWidget* widget, bool stops);

} // namespace kavio::ScriptYield
