// KavioZBScriptRunner: how the toolbar runs a user script: the scripting
// subsystem registers a runner at start-up that makes the context object of
// the given name, compiles and runs the source against it and reports the
// script's own errors. Until one is registered a run is logged and answers
// false (not done). Tests register fakes. Main thread only; the run returns
// when the script has finished.
#pragma once

#include <QtCore/QString>
#include <functional>

namespace kavio::KavioZBScriptRunner {

using Runner = std::function<void(const QString& contextName, const QString& source)>;

// An empty function removes the runner.
void SetRunner(Runner runner);
// Runs the source against the named context; false when no runner is
// registered.
bool Run(const QString& contextName, const QString& source);

} // namespace kavio::KavioZBScriptRunner
