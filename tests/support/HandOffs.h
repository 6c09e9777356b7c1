// WaitForHandOffs: runs the hand-offs of workers to the main thread
// (MainThreadCallbackExecutor) and nothing else until pred() is true or the
// timeout (ms) passes: for tests of code whose workers answer there, where
// the other events a wider wait would process (a window's activation, a
// focus change) would change what the test looks at. True when pred() held.
//
// Header-only; main thread only.
#pragma once

#include "core/threads/MainThreadCallbackExecutor.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QThread>
#include <functional>

namespace kavio::test {

inline bool WaitForHandOffs(const std::function<bool()>& pred, int timeoutMs = 20000) {
    QElapsedTimer t;
    t.start();
    while (!pred()) {
        if (t.elapsed() > timeoutMs) return false;
        MainThreadCallbackExecutor::ProcessPending();
        if (!pred()) QThread::msleep(1);
    }
    return true;
}

} // namespace kavio::test
