#include "app/shell/QuitSignals.h"
#include "support/TestSupport.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QList>
#include <QtCore/QThread>
#include <csignal>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>

namespace kavio {
namespace {

// SIGHUP too: the terminal the program was started from closing quits it
// the normal way, with the quit's questions, as SIGTERM does.
TEST(QuitSignals, TermIntAndHupReachTheMainThreadThroughTheEventLoop) {
    QList<int> seen;
    QList<bool> onMainThread;
    ASSERT_TRUE(QuitSignals::Install([&](int signal) {
        seen << signal;
        onMainThread << (QThread::currentThread() == QCoreApplication::instance()->thread());
    }));
    // Taken by another thread (a signal sent to the process may land on any
    // thread that does not block it): the handler runs there, the call on the
    // main thread. Raised there, so that it is handled at once also under
    // ThreadSanitizer, which holds a signal sent from outside back until the
    // thread that took it makes a call the sanitizer sees.
    std::thread([] { ::raise(SIGTERM); }).join();
    ASSERT_TRUE(test::WaitUntil([&] { return seen.size() == 1; }));
    ::raise(SIGINT);
    ASSERT_TRUE(test::WaitUntil([&] { return seen.size() == 2; }));
    std::thread([] { ::raise(SIGHUP); }).join();
    ASSERT_TRUE(test::WaitUntil([&] { return seen.size() == 3; }));
    EXPECT_EQ(seen, (QList<int>{SIGTERM, SIGINT, SIGHUP}));
    EXPECT_EQ(onMainThread, (QList<bool>{true, true, true}));
    // Nothing runs inside the signal handler itself: the call waits for the
    // event loop.
    ::raise(SIGTERM);
    EXPECT_EQ(seen.size(), 3);
    ASSERT_TRUE(test::WaitUntil([&] { return seen.size() == 4; }));
    QuitSignals::Install([](int) {});
}

} // namespace
} // namespace kavio
