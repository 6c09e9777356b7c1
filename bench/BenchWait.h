// Waiting for work a window hands to a worker: the main thread serves its
// events, asleep until one comes, until the object says it is done, so the
// time measured ends when the answer is shown (the hand-off back wakes the
// loop) and not at the next tick of a poll. A tick now and then wakes the
// wait whatever comes. Main thread only.
#pragma once

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QTimer>

namespace kavio::bench {

// True once `done` holds; false when it still does not after `limitMs` (the
// benchmark then stops with an error rather than wait for ever). A `done`
// that no event makes true (a worker's end) wants a short `tickMs`.
template <class Done>
bool ServeEventsUntil(Done done, int limitMs = 60000, int tickMs = 20) {
    QTimer tick;
    tick.start(tickMs);
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
        if (waited.elapsed() > limitMs) return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

} // namespace kavio::bench
