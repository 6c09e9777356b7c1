/*
 * Keeps the registered script runner in one function-local slot and hands each run to it.
 */
#include "folderview/toolbar/KavioZBScriptRunner.h"

#include "viewers/HookSlot.h"

namespace kavio::KavioZBScriptRunner {

namespace {
HookSlot<Runner>& Slot() {
    static HookSlot<Runner> slot;
    return slot;
}
} // namespace

void SetRunner(Runner runner) { Slot().Set(std::move(runner)); }

bool Run(const QString& contextName, const QString& source) {
    // A copy, so the function being executed stays alive even if the script registers another
    // runner.
    const Runner runner =
        Slot().Get(QStringLiteral("KavioZBScript"), QStringLiteral("No script can be run: no script runner is registered"));
    if (!runner) return false;
    runner(contextName, source);
    return true;
}

} // namespace kavio::KavioZBScriptRunner
