// QuitSignals: SIGTERM and SIGINT (a session ending, kill, Ctrl+C in a
// terminal) turned into a call on the main thread, so they quit the program
// the normal way and its settings are saved. The signal handler only writes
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
