// QuitSignals: SIGTERM, SIGINT and SIGHUP (a session ending, kill, Ctrl+C in
// a terminal, the terminal the program was started from closing) turned into
// a call on the main thread, so they quit the program the normal way: the
// windows with unsaved work ask, and the settings are saved. A hang-up that
// was ignored when the program started (nohup) stays ignored. The signal handler only writes
// one byte to a pipe; a socket notifier on the main thread reads it and runs
// the handler. A signal that comes while the handler runs is taken once it
// returns.
//
// Main thread; needs the QCoreApplication.
#pragma once

#include <functional>

namespace kavio::QuitSignals {

// Installs the handlers (once; a second call replaces onSignal). False, logged,
// when the pipe or a handler cannot be made.
bool Install(std::function<void(int signal)> onSignal);

} // namespace kavio::QuitSignals
